#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CTempDir;
using test::ReadAll;
using test::RunCli;

std::string WriteText(const fs::path& path, const std::string& strText)
{
    return test::WriteFile(path.string(), std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

// Two folders side by side: "work", where the CLI runs, and "other" beside it. Both hold the same
// row files and fastboot file, so that each path shape names a file with the same bytes.
struct CPathWorld {
    CTempDir dir;
    fs::path work = dir.Path() / "work";
    fs::path other = dir.Path() / "other";
    std::vector<std::uint8_t> reference;

    CPathWorld()
    {
        for (const fs::path& folder : {work, other}) {
            fs::create_directories(folder);
            test::MakeFile((folder / "a.bin").string(), 0x3000, 0x11111111, 1);
            test::MakeFile((folder / "b.bin").string(), 0x200, 0x22222222, 2);
            test::MakeFile((folder / "fb.bin").string(), 0x100, 0x33333333, 3);
        }
        // R260 with a fastboot file reaches every kind of path the build takes.
        std::vector<std::uint8_t> a = ReadAll((work / "a.bin").string());
        std::copy_n(a.begin(), 32, a.begin() + 4096);
        test::WriteFile((work / "a.bin").string(), a);
        test::WriteFile((other / "a.bin").string(), a);
        const CliRun run = RunCli(Args((work / "a.bin").string(), (work / "b.bin").string(), (work / "fb.bin").string(),
                                       (dir.Path() / "reference.bin").string()));
        EXPECT_EQ(run.nExitCode, 0) << run.strErr;
        reference = ReadAll((dir.Path() / "reference.bin").string());
    }

    static std::vector<std::string> Args(const std::string& strA, const std::string& strB, const std::string& strFastboot,
                                         const std::string& strOut)
    {
        return {"build", strA, strB, "--fastboot", strFastboot, "-p", "r260", "-m", "mcu-only", "-o", strOut};
    }
};

TEST(CliPaths, EveryRelativeShapeNamesTheFileTheSystemWouldOpen)
{
    struct Shape {
        const char* pszName;
        const char* pszPrefix;   // put before a file name
        const char* pszOutFolder;  // where the output lands, relative to the temporary folder
    };
    const Shape kShapes[] = {
        {"bare name", "", "work"},
        {"./name", "./", "work"},
        {"../other/name", "../other/", "other"},
        {"sub/../name", "../work/./", "work"},
    };
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.pszName);
        CPathWorld w;
        const std::string strPrefix = shape.pszPrefix;
        const CliRun run =
            RunCli(CPathWorld::Args(strPrefix + "a.bin", strPrefix + "b.bin", strPrefix + "fb.bin", strPrefix + "out.bin"),
                   w.work);
        EXPECT_EQ(run.nExitCode, 0) << run.strErr;
        EXPECT_TRUE(ReadAll((w.dir.Path() / shape.pszOutFolder / "out.bin").string()) == w.reference);

        // The same paths from a project file named in each shape, the paths inside it taken from
        // its own folder.
        const std::string strProject = std::string(R"({"platform": "r260", "mode": "mcu-only", "fastboot": ")") +
                                       strPrefix + R"(fb.bin", "output": ")" + strPrefix + R"(project.bin", "rows": [{"file": ")" +
                                       strPrefix + R"(a.bin"}, {"file": ")" + strPrefix + R"(b.bin"}]})";
        WriteText(w.dir.Path() / shape.pszOutFolder / "p.json", strProject);
        const CliRun project = RunCli({"build", "--project", strPrefix + "p.json"}, w.work);
        EXPECT_EQ(project.nExitCode, 0) << project.strErr;
        const fs::path projectFolder = w.dir.Path() / shape.pszOutFolder;
        // Paths in the project are relative to its folder, which is a second step of the same shape.
        const fs::path projectOut = projectFolder / shape.pszPrefix / "project.bin";
        EXPECT_TRUE(ReadAll(projectOut.string()) == w.reference) << projectOut;
    }
}

// "link/.." is the folder above the link's target, as the system resolves it, not the folder
// holding the link.
TEST(CliPaths, DotDotAfterASymbolicLinkIsResolvedByTheSystem)
{
    CPathWorld w;
    const fs::path deep = w.other / "deep";
    fs::create_directories(deep);
    fs::create_directory_symlink(deep, w.work / "link");

    const CliRun run = RunCli(CPathWorld::Args("link/../a.bin", "link/../b.bin", "link/../fb.bin", "link/../out.bin"), w.work);
    EXPECT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_TRUE(ReadAll((w.other / "out.bin").string()) == w.reference);
    EXPECT_FALSE(fs::exists(w.work / "out.bin"));
}

TEST(CliPaths, AnEmptyPathIsBadInput)
{
    // The English texts of bad input.
    const test::CCliLocale english(test::kEnglishLocale);
    CPathWorld w;
    const std::string strA = (w.work / "a.bin").string();
    const std::string strOut = (w.work / "out.bin").string();
    WriteText(w.work / "empty-output.json", R"({"rows": [{"file": "a.bin"}], "output": ""})");
    WriteText(w.work / "empty-row.json", R"({"rows": [{"file": ""}]})");
    struct Case {
        std::vector<std::string> args;
        const char* pszWhere;
    };
    const Case kCases[] = {
        {{"build", strA, "-o", ""}, "--output"},
        {{"build", "", "-o", strOut}, "FILE"},
        {{"build", strA, "--fastboot", "", "-o", strOut}, "--fastboot"},
        {{"build", "--project", "empty-output.json"}, "output"},
        {{"build", "--project", "empty-row.json", "-o", strOut}, "rows[0].file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszWhere);
        const CliRun run = RunCli(c.args, w.work);
        EXPECT_EQ(run.nExitCode, 2) << run.strErr;
        EXPECT_NE(run.strErr.find(FormatText(texts::kErrEmptyPath.pszEnglish, c.pszWhere)), std::string::npos) << test::WithoutCodes(run.strErr);
        EXPECT_FALSE(fs::exists(strOut));
    }
}

// The same refusals as in the window: an input named as the output, and an output that is no
// regular file, end the build with exit 1 and leave both as they were.
TEST(CliPaths, AnOutputThatIsAnInputOrNoRegularFileIsRefused)
{
    CPathWorld w;
    ASSERT_EQ(::mkfifo((w.work / "pipe.bin").c_str(), 0600), 0);
    fs::create_symlink(w.work / "b.bin", w.work / "link.bin");
    const std::vector<std::uint8_t> b = ReadAll((w.work / "b.bin").string());
    struct Case {
        const char* pszOutput;
        const char* pszFormat;
        const char* pszReason;
    };
    const Case kCases[] = {
        {"b.bin", texts::kFmtOutputIsInput, ""},
        {"link.bin", texts::kFmtOutputIsInput, ""},
        {"fb.bin", texts::kFmtOutputIsInput, ""},
        {"pipe.bin", texts::kFmtOutputCreateFailedBecause, texts::kReasonOutputIsPipe},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszOutput);
        const CliRun run = RunCli(CPathWorld::Args("a.bin", "b.bin", "fb.bin", c.pszOutput), w.work);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(test::WithoutCodes(run.strErr), test::CliErrorLine(FormatText(c.pszFormat, (w.work / c.pszOutput).c_str(), c.pszReason)));
        EXPECT_TRUE(ReadAll((w.work / "b.bin").string()) == b);
        EXPECT_EQ(fs::symlink_status(w.work / "pipe.bin").type(), fs::file_type::fifo);
    }
}

// The project file is an input too: neither its own "output" nor -o may name it, also through a link.
TEST(CliPaths, TheProjectFileIsNeverTheOutput)
{
    CPathWorld w;
    fs::create_symlink("p.json", w.work / "p-link.json");
    struct Case {
        const char* pszName;
        const char* pszProjectOutput;
        std::vector<std::string> extra;
        const char* pszRefused;
    };
    const Case kCases[] = {
        {"its own output", "p.json", {}, "p.json"},
        {"-o", "out.bin", {"-o", "p.json"}, "p.json"},
        {"-o through a link", "out.bin", {"-o", "p-link.json"}, "p-link.json"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strProject = WriteText(
            w.work / "p.json",
            std::string(R"({"platform": "r260", "mode": "mcu-only", "fastboot": "fb.bin", "rows": [{"file": "a.bin"}, {"file": "b.bin"}], "output": ")") +
                c.pszProjectOutput + "\"}");
        const std::vector<std::uint8_t> before = ReadAll(strProject);
        std::vector<std::string> args = {"build", "--project", "p.json"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = RunCli(args, w.work);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(test::WithoutCodes(run.strErr), test::CliErrorLine(FormatText(texts::kFmtOutputIsInput, (w.work / c.pszRefused).c_str())));
        EXPECT_TRUE(ReadAll(strProject) == before);
        EXPECT_FALSE(fs::exists(w.work / "out.bin"));
    }
}

// A read-only image is refused with the reason and the way out; --force replaces it, and it stays
// read-only.
TEST(CliPaths, AReadOnlyOutputIsReplacedOnlyWithForce)
{
    CPathWorld w;
    const fs::path out = w.work / "out.bin";
    test::WriteFile(out.string(), {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
    const std::vector<std::string> args = CPathWorld::Args("a.bin", "b.bin", "fb.bin", "out.bin");

    const CliRun refused = RunCli(args, w.work);
    EXPECT_EQ(refused.nExitCode, 2);
    EXPECT_EQ(test::WithoutCodes(refused.strErr), test::CliErrorLine(FormatText(texts::kFmtOutputCreateFailedBecause, out.c_str(), texts::kReasonOutputReadOnly)) +
                                  FormatText(texts::kFmtCliError, texts::kCliReadOnlyOutputHint.pszEnglish));
    EXPECT_EQ(ReadAll(out.string()), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    std::vector<std::string> forced = args;
    forced.push_back("--force");
    const CliRun run = RunCli(forced, w.work);
    EXPECT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_TRUE(ReadAll(out.string()) == w.reference);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444U);
}

// Run from a working folder deeper than the system's path limit, the full names of the inputs are
// too long for the system: the message says so, not that the file is missing.
TEST(CliPaths, AWorkingFolderDeeperThanThePathLimitSaysTheNameIsTooLong)
{
    CTempDir dir;
    const int nHome = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(nHome, 0);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    const std::string strPart(200, 'd');
    std::string strDeep = dir.Path().string();
    while (strDeep.size() <= PATH_MAX) {
        ASSERT_EQ(::mkdir(strPart.c_str(), 0755), 0);
        ASSERT_EQ(::chdir(strPart.c_str()), 0);
        strDeep += "/" + strPart;
    }
    test::MakeFile("a.bin", 0x100, 1);
    const CliRun run = RunCli({"build", "a.bin", "-o", "out.bin"});
    ASSERT_EQ(::fchdir(nHome), 0);
    ::close(nHome);
    EXPECT_EQ(run.nExitCode, 2);
    const std::string strFile = strDeep + "/a.bin";
    EXPECT_EQ(test::WithoutCodes(run.strErr), FormatText(texts::kFmtCliError, FormatText(texts::kFmtCliPathUnusable.pszEnglish, cli::kArgFile,
                                                                     std::strerror(ENAMETOOLONG), strFile.c_str())
                                                              .c_str()));
}

}  // namespace
}  // namespace corva
