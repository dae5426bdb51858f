#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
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

// Two builds of different images to one output, each with its manifest, started together many
// times: both succeed in turn, and what is left is one build's image with that build's manifest.
// The manifest's folder is crowded, so that its write takes longer than the image's rename.
TEST(CliOutput, TwoBuildsToOneOutputAlwaysLeaveAnImageWithItsOwnManifest)
{
    const CTempDir dir;
    const std::string strRow1 = test::MakeFile(dir.File("a1.bin"), 0x4000, 0x11111111, 1);
    const std::string strRow1Other = test::MakeFile(dir.File("a2.bin"), 0x4000, 0x22222222, 2);
    const std::string strRow2 = test::MakeFile(dir.File("b.bin"), 0x20000, 0x33333333, 3);
    fs::create_directory(dir.Path() / "m");
    for (int i = 0; i < 3000; ++i) {
        std::ofstream(dir.Path() / "m" / ("other" + std::to_string(i) + ".json"));
    }
    const auto buildArgs = [&](const std::string& strRow, const std::string& strOutput, const std::string& strManifest) {
        return std::vector<std::string>{"build", "-p", "r220", strRow, strRow2, "-o", strOutput, "--manifest", strManifest};
    };
    ASSERT_EQ(RunCli(buildArgs(strRow1, dir.File("one.bin"), dir.File("one.json"))).nExitCode, 0);
    ASSERT_EQ(RunCli(buildArgs(strRow1Other, dir.File("two.bin"), dir.File("two.json"))).nExitCode, 0);
    const std::vector<std::uint8_t> one = ReadAll(dir.File("one.bin"));
    const std::vector<std::uint8_t> two = ReadAll(dir.File("two.bin"));
    ASSERT_FALSE(one == two);

    const std::string strImage = dir.File("flash.bin");
    const std::string strManifest = dir.File("m/flash.json");
    int nMismatched = 0;
    for (int nRun = 0; nRun < 50; ++nRun) {
        CliRun first;
        CliRun second;
        std::thread runFirst([&] { first = RunCli(buildArgs(strRow1, strImage, strManifest)); });
        std::thread runSecond([&] { second = RunCli(buildArgs(strRow1Other, strImage, strManifest)); });
        runFirst.join();
        runSecond.join();
        EXPECT_EQ(first.nExitCode, 0) << first.strErr;
        EXPECT_EQ(second.nExitCode, 0) << second.strErr;
        const std::vector<std::uint8_t> image = ReadAll(strImage);
        EXPECT_TRUE(image == one || image == two) << "run " << nRun;
        const CliRun verify = RunCli({"verify", strImage, "--manifest", strManifest});
        nMismatched += verify.nExitCode == 0 ? 0 : 1;
    }
    EXPECT_EQ(nMismatched, 0);
    // Nothing of either build is left beside the outputs: no temporary file, no lock.
    EXPECT_EQ(test::FolderNames(dir.Path()),
              (std::set<std::string>{"a1.bin", "a2.bin", "b.bin", "flash.bin", "m", "one.bin", "one.json", "two.bin", "two.json"}));
}

// replace reads the rows it keeps from the image in place: with no temporary folder at all it
// gives the bytes of a fresh build with the new file, and nothing but its outputs is written.
TEST(CliOutput, AReplaceReadsTheRowsItKeepsFromTheImageAndNeedsNoTemporaryFolder)
{
    const CTempDir dir;
    const std::vector<std::string> rows = {test::MakeFile(dir.File("a.bin"), 0x1234, 0x11111111, 1),
                                           test::MakeFile(dir.File("b.bin"), 0x10, 0x22222222, 2),
                                           test::MakeFile(dir.File("c.bin"), 4 << 20, 0x33333333, 3)};
    const std::string strImage = dir.File("flash.bin");
    const std::string strManifest = dir.File("flash.json");
    ASSERT_EQ(RunCli({"build", "-p", "r200", rows[0], rows[1], rows[2], "-o", strImage, "--manifest", strManifest}).nExitCode, 0);
    const std::string strNew = test::MakeFile(dir.File("new.bin"), 0x10, 0x44444444, 4);
    ASSERT_EQ(RunCli({"build", "-p", "r200", rows[0], strNew, rows[2], "-o", dir.File("fresh.bin")}).nExitCode, 0);
    // The row files are out of reach, so every kept row can only come from the image.
    for (const std::string& strRow : rows) {
        fs::rename(PathFromUtf8(strRow), PathFromUtf8(strRow + ".away"));
    }
    const std::set<std::string> before = test::FolderNames(dir.Path());

    const pid_t pid = test::StartCli({"replace", strImage, "--row", "2", strNew, "--manifest", strManifest, "-o",
                                      dir.File("out.bin"), "--manifest-out", dir.File("out.json")},
                                     (dir.Path() / "no such folder").string());
    ASSERT_GT(pid, 0);
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_TRUE(ReadAll(dir.File("out.bin")) == ReadAll(dir.File("fresh.bin")));
    std::set<std::string> expected = before;
    expected.insert({"out.bin", "out.json"});
    EXPECT_EQ(test::FolderNames(dir.Path()), expected);
    EXPECT_EQ(RunCli({"verify", dir.File("out.bin"), "--manifest", dir.File("out.json")}).nExitCode, 0);
}

}  // namespace
}  // namespace corva
