#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "core/files/OsFile.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// Paths as each system takes them: the same command line means the same files on Linux and on
// Windows.

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CTempDir;
using test::ReadAll;
using test::RunCli;

// Two R200 rows whose SYSINFO record lies inside the image, and the image they make.
struct CRowsWorld {
    CTempDir dir;
    std::string strRow1 = test::MakeFile(dir.File("row1.bin"), 0x100, 1, 1);
    std::string strRow2 = test::MakeFile(dir.File("row2.bin"), 0x1100, 2, 2);
    std::vector<std::uint8_t> reference;

    CRowsWorld()
    {
        const CliRun run = RunCli(Args(strRow1, strRow2, dir.File("reference.bin")));
        EXPECT_EQ(run.nExitCode, 0) << run.strErr;
        reference = ReadAll(dir.File("reference.bin"));
    }
    static std::vector<std::string> Args(const std::string& strRow1, const std::string& strRow2,
                                         const std::string& strOutput)
    {
        return {"build", strRow1, strRow2, "--sysinfo-addr", "0x1000", "--sysinfo-gap", "0x100", "-o", strOutput};
    }
    std::set<std::string> Names() const { return test::FolderNames(dir.Path()); }
};

// The path with its drive left out, in "/" form: a full path on Linux, one on the working folder's
// drive on Windows.
std::string SlashPath(const std::string& strPath)
{
    return "/" + Utf8FromPath(PathFromUtf8(strPath).relative_path().generic_u8string());
}

TEST(CliPath, ASlashStartsAPathNeverAnOption)
{
    CRowsWorld w;
    const std::string strOut = w.dir.File("out.bin");
    const CliRun run = RunCli(CRowsWorld::Args(SlashPath(w.strRow1), w.strRow2, SlashPath(strOut)), w.dir.Path());
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_TRUE(ReadAll(strOut) == w.reference);

    // "/map" is a file that is not there, not --map.
    std::vector<std::string> args = CRowsWorld::Args(w.strRow1, w.strRow2, w.dir.File("map.bin"));
    args.push_back("/map");
    const CliRun slashOption = RunCli(args, w.dir.Path());
    EXPECT_EQ(slashOption.nExitCode, 2);
    EXPECT_NE(slashOption.strErr.find("FILE: no such file: "), std::string::npos) << slashOption.strErr;
    EXPECT_EQ(slashOption.strOut, "");
}

// Windows drops a name's trailing dots and blanks when it makes the file: the report names the
// file that is there, on every system.
TEST(CliPath, TheOutputIsReportedUnderTheNameTheSystemGaveIt)
{
    CRowsWorld w;
    for (const char* pszName : {"dot.bin.", "blank.bin ", "both.bin. ."}) {
        SCOPED_TRACE(pszName);
        std::vector<std::string> args = CRowsWorld::Args(w.strRow1, w.strRow2, w.dir.File(pszName));
        args.push_back("--json");
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        const std::string strReported = nlohmann::json::parse(run.strOut).at("output").get<std::string>();
        EXPECT_EQ(w.Names().count(FileNameOf(strReported)), 1U) << strReported;
        EXPECT_TRUE(ReadAll(strReported) == w.reference);
    }
}

// \\?\ paths are the system's own full form: rows, project, project rows and output are used as
// given, and the temporary file beside the output is made and removed in the same form.
TEST(CliPath, VerbatimPathsAreUsedAsGiven)
{
    if (!os::IsPathTakenAsWritten(PathFromUtf8(R"(\\?\C:\)"))) {
        GTEST_SKIP() << "this system has no \\\\?\\ paths";
    }
    CRowsWorld w;
    const auto Verbatim = [](const std::string& strPath) { return R"(\\?\)" + Utf8FromPath(fs::absolute(PathFromUtf8(strPath))); };
    const std::string strOut = Verbatim(w.dir.File("out.bin"));
    std::vector<std::string> args = CRowsWorld::Args(Verbatim(w.strRow1), Verbatim(w.strRow2), strOut);
    args.push_back("--json");
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_EQ(nlohmann::json::parse(run.strOut).at("output"), strOut);
    EXPECT_TRUE(ReadAll(w.dir.File("out.bin")) == w.reference);

    // A project named in that form: its relative rows are found beside it, its full ones as given.
    const nlohmann::json project = {{"sysinfo_addr", "0x1000"},
                                    {"sysinfo_gap", "0x100"},
                                    {"rows", {{{"file", "row1.bin"}}, {{"file", Verbatim(w.strRow2)}}}}};
    const std::string strText = project.dump();
    const std::string strProject = test::WriteFile(w.dir.File("p.json"), std::vector<std::uint8_t>(strText.begin(), strText.end()));
    const std::string strFromProject = Verbatim(w.dir.File("project.bin"));
    const CliRun fromProject = RunCli({"build", "--project", Verbatim(strProject), "-o", strFromProject});
    ASSERT_EQ(fromProject.nExitCode, 0) << fromProject.strErr;
    EXPECT_TRUE(ReadAll(w.dir.File("project.bin")) == w.reference);
    EXPECT_EQ(w.Names(), (std::set<std::string>{"row1.bin", "row2.bin", "reference.bin", "out.bin", "p.json", "project.bin"}));
}

}  // namespace
}  // namespace corva
