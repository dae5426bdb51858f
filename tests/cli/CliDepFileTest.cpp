#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/DependencyFile.h"
#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CCaseFiles;
using test::CliRun;
using test::FindCase;
using test::ReadAll;
using test::RunCli;

// Each name as make and ninja read it back; a rule line per prerequisite.
TEST(CliDepFile, EveryCharacterMakeTakesSpeciallyIsEscapedAsCompilersEscapeIt)
{
    struct Case {
        const char* pszPath;
        const char* pszSpelling;
    };
    const std::vector<Case> kCases = {
        {"/fw/row.bin", "/fw/row.bin"},
        {"/fw/row 1.bin", "/fw/row\\ 1.bin"},
        {"/fw/tab\tbed.bin", "/fw/tab\\\tbed.bin"},
        {"/fw/a#b.bin", "/fw/a\\#b.bin"},
        {"/fw/$(HOME).bin", "/fw/$$(HOME).bin"},
        // A backslash escapes only a blank after it: before one it is doubled, elsewhere it stays.
        {"/fw/end\\ .bin", "/fw/end\\\\\\ .bin"},
        {"/fw/two\\\\ .bin", "/fw/two\\\\\\\\\\ .bin"},
        {"C:\\fw\\row.bin", "C:\\fw\\row.bin"},
        {"/fw/行 二.bin", "/fw/行\\ 二.bin"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszPath);
        EXPECT_EQ(cli::DependencyRuleText("out.bin", {c.pszPath}), std::string("out.bin: \\\n  ") + c.pszSpelling + "\n");
        EXPECT_EQ(cli::DependencyRuleText(c.pszPath, {}), std::string(c.pszSpelling) + ":\n");
        EXPECT_TRUE(cli::FitsDependencyRule(c.pszPath));
    }
    EXPECT_EQ(cli::DependencyRuleText("a.bin", {"b.bin", "c.json"}), "a.bin: \\\n  b.bin \\\n  c.json\n");
    EXPECT_FALSE(cli::FitsDependencyRule("/fw/line\nbreak.bin"));
    EXPECT_FALSE(cli::FitsDependencyRule("/fw/line\rbreak.bin"));
}

// Refused before anything is written: a dependency file over the image, its manifest or a file the
// build reads, by any name, or in a folder that is not there; a build the rules refuse writes none
// and leaves an old one as it was.
TEST(CliDepFile, NoDependencyFileReplacesWhatTheBuildUsesNorComesFromAFailedBuild)
{
    const test::BuildCase& c = FindCase("r260-normal-fastboot");
    const CCaseFiles files(c);
    const std::string strProject = test::WriteProject(c, files);
    const std::string strImage = files.Path("flash.bin");
    const auto Build = [&](const std::string& strDepFile) {
        return std::vector<std::string>{"build", "--project", strProject, "-o", strImage, "--manifest", files.Path("m.json"),
                                        "--depfile", strDepFile};
    };
    std::filesystem::create_directory(files.folder / "a folder");
    const auto before = test::FolderSnapshot(files.folder);
    struct Refusal {
        std::string strDepFile;
        int nExitCode;
    };
    const std::vector<Refusal> kRefusals = {
        {strProject, 2},
        {files.Path("./" + FileNameOf(files.files[1])), 2},
        {*files.fastboot, 2},
        {strImage, 2},
        {files.Path("m.json"), 2},
        {files.Path("no folder/flash.d"), 2},
        {files.Path("a folder"), 2},
    };
    for (const Refusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.strDepFile);
        const CliRun run = RunCli(Build(refusal.strDepFile));
        EXPECT_EQ(run.nExitCode, refusal.nExitCode);
        EXPECT_TRUE(run.strErr.starts_with("corva-cli: error: --depfile: ")) << run.strErr;
        EXPECT_EQ(test::FolderSnapshot(files.folder), before);
    }

    const std::string strDepFile = test::WriteFile(files.Path("old.d"), {'o', 'l', 'd', '\n'});
    std::vector<std::string> refused = Build(strDepFile);
    refused.insert(refused.end(), {"--offset", "3=0xFFFFFF00"});
    const CliRun run = RunCli(refused);
    EXPECT_EQ(run.nExitCode, 1) << run.strErr;
    EXPECT_TRUE(ReadAll(strDepFile) == std::vector<std::uint8_t>({'o', 'l', 'd', '\n'}));
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strImage)));
}

}  // namespace
}  // namespace corva
