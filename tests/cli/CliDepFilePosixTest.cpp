#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/DependencyFile.h"
#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// The rule is held to the paths as the test spells them, which are the build's own spelling on POSIX.
namespace corva {
namespace {

using test::CCaseFiles;
using test::CliRun;
using test::FindCase;
using test::ReadAll;
using test::RunCli;

// The dependency file is all --depfile adds: the image, the manifest and what the build prints are
// those of the same build without it.
TEST(CliDepFile, TheRuleNamesTheImageTheProjectEveryRowAndTheFastbootFileAndChangesNothingElse)
{
    const test::BuildCase& c = FindCase("r260-normal-fastboot");
    const CCaseFiles files(c);
    const std::string strProject = test::WriteProject(c, files);
    const std::vector<std::string> plain = {"build", "--project", strProject, "-o", files.Path("plain.bin"),
                                            "--manifest", files.Path("plain.json")};
    const std::vector<std::string> withDepFile = {"build", "--project", strProject, "-o", files.Path("flash.bin"),
                                                  "--manifest", files.Path("flash.json"), "--depfile", files.Path("flash.d")};
    const CliRun plainRun = RunCli(plain);
    ASSERT_EQ(plainRun.nExitCode, 0) << plainRun.strErr;
    const CliRun run = RunCli(withDepFile);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_EQ(run.strOut, plainRun.strOut);
    EXPECT_EQ(run.strErr, plainRun.strErr);
    EXPECT_TRUE(ReadAll(files.Path("flash.bin")) == ReadAll(files.Path("plain.bin")));
    EXPECT_TRUE(ReadAll(files.Path("flash.json")) == ReadAll(files.Path("plain.json")));

    std::vector<std::string> inputs = {strProject};
    inputs.insert(inputs.end(), files.files.begin(), files.files.end());
    inputs.push_back(*files.fastboot);
    const std::vector<std::uint8_t> rule = ReadAll(files.Path("flash.d"));
    EXPECT_EQ(std::string(rule.begin(), rule.end()), cli::DependencyRuleText(files.Path("flash.bin"), inputs));
}

}  // namespace
}  // namespace corva
