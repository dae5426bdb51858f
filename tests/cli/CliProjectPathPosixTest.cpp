// Paths and names: a project named through a link, a working folder that has been deleted under
// the program, and file names no terminal shows as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::CTempDir;
using test::ReadAll;
using test::RunCli;

// Past R200's SYSINFO records, so that one row makes an image.
constexpr std::size_t kRowSize = 0x40000;

void WriteText(const fs::path& path, const std::string& strText)
{
    test::WriteFile(path.string(), std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

// docs/formats.md: a project's paths are relative to the file itself, which for a link is the file it
// links to.
TEST(CliProjectPaths, ALinkedProjectTakesItsRowsFromTheFolderOfTheFileItLinksTo)
{
    CTempDir dir;
    fs::create_directories(dir.Path() / "real");
    test::MakeFile((dir.Path() / "real" / "a.bin").string(), kRowSize, 0x11111111, 1);
    test::MakeFile((dir.Path() / "a.bin").string(), kRowSize, 0x22222222, 2);
    WriteText(dir.Path() / "real" / "p.json", R"({"rows": [{"file": "a.bin"}], "output": "out.bin"})");
    fs::create_symlink(dir.Path() / "real" / "p.json", dir.Path() / "link.json");

    const CliRun reference = RunCli({"build", (dir.Path() / "real" / "a.bin").string(), "-o", (dir.Path() / "ref.bin").string()});
    ASSERT_EQ(reference.nExitCode, 0) << reference.strErr;
    const CliRun run = RunCli({"build", "--project", "link.json"}, dir.Path());
    EXPECT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_TRUE(ReadAll((dir.Path() / "real" / "out.bin").string()) == ReadAll((dir.Path() / "ref.bin").string()));
    EXPECT_FALSE(fs::exists(dir.Path() / "out.bin"));
}

// Absolute paths build as ever; a relative one is bad input naming the path, never the library's
// "cannot get current path" with exit 1.
TEST(CliProjectPaths, ADeletedWorkingFolderMattersToRelativePathsAlone)
{
    // The English texts of bad input.
    const test::CCliLocale english(test::kEnglishLocale);
    CTempDir dir;
    const std::string strA = test::MakeFile((dir.Path() / "a.bin").string(), kRowSize, 0x11111111, 1);
    const std::string strOut = (dir.Path() / "out.bin").string();
    const std::string strProject = (dir.Path() / "p.json").string();
    WriteText(strProject, R"({"rows": [{"file": "a.bin"}]})");
    const fs::path previous = fs::current_path();
    fs::create_directories(dir.Path() / "work");
    fs::current_path(dir.Path() / "work");
    fs::remove(dir.Path() / "work");

    const CliRun absolute = RunCli({"build", strA, "-o", strOut});
    const CliRun project = RunCli({"build", "--project", strProject, "-o", strOut});
    struct Case {
        std::vector<std::string> args;
        std::string strMessage;
    };
    const Case kCases[] = {
        {{"build", strA, "-o", "out.bin"}, "--output: 'out.bin' is relative, and the working folder cannot be found ("},
        {{"build", "a.bin", "-o", strOut}, "FILE: 'a.bin' is relative, and the working folder cannot be found ("},
        {{"build", "--project", "p.json", "-o", strOut}, "--project: 'p.json' is relative, and the working folder cannot be found ("},
    };
    std::vector<CliRun> relative;
    for (const Case& c : kCases) {
        relative.push_back(RunCli(c.args));
    }
    fs::current_path(previous);

    EXPECT_EQ(absolute.nExitCode, 0) << absolute.strErr;
    EXPECT_EQ(project.nExitCode, 0) << project.strErr;
    for (std::size_t i = 0; i < relative.size(); ++i) {
        SCOPED_TRACE(kCases[i].strMessage);
        EXPECT_EQ(relative[i].nExitCode, 2);
        EXPECT_EQ(relative[i].strErr.rfind("corva-cli: error: " + kCases[i].strMessage, 0), 0u) << relative[i].strErr;
        EXPECT_EQ(std::count(relative[i].strErr.begin(), relative[i].strErr.end(), '\n'), 1) << relative[i].strErr;
    }
}

// One line per row, and a name that is not UTF-8 shows its bytes.
TEST(CliProjectPaths, MapShowsControlCharactersAndForeignBytesEscaped)
{
    CTempDir dir;
    const std::string strLines = test::MakeFile((dir.Path() / "two\nlines\x1b[2J.bin").string(), 0x100, 1, 1);
    const std::string strLatin1 = test::MakeFile((dir.Path() / "caf\xe9.bin").string(), kRowSize, 2, 2);
    const CliRun run = RunCli({"build", strLines, strLatin1, "--map", "-o", (dir.Path() / "out.bin").string()});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    // The success message, the heading and two rows, then the records after a blank line.
    const std::string strRows = run.strOut.substr(0, run.strOut.find("\n\n") + 1);
    EXPECT_EQ(std::count(strRows.begin(), strRows.end(), '\n'), 4) << run.strOut;
    EXPECT_NE(run.strOut.find("two\\nlines\\u001b[2J.bin\n"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("caf\\xe9.bin\n"), std::string::npos) << run.strOut;
}

}  // namespace
}  // namespace corva
