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

unsigned Mode(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

// The rows of the image are copied to a folder of the system's temporary folder while replace
// works. Stopped there and killed, the copy is its owner's alone, and the next replace removes it.
TEST(CliOutput, AKilledReplaceLeavesItsCopyOfTheRowsToItsOwnerAndTheNextReplaceRemovesIt)
{
    const CTempDir dir;
    const fs::path temp = dir.Path() / "tmp";
    fs::create_directory(temp);
    // A large last row keeps the rebuild busy long enough to be stopped.
    const std::vector<std::string> rows = {test::MakeFile(dir.File("a.bin"), 0x1234, 0x11111111, 1),
                                           test::MakeFile(dir.File("b.bin"), 0x10, 0x22222222, 2),
                                           test::MakeFile(dir.File("c.bin"), 32 << 20, 0x33333333, 3)};
    const std::string strImage = dir.File("flash.bin");
    const std::string strManifest = dir.File("flash.json");
    ASSERT_EQ(RunCli({"build", "-p", "r200", rows[0], rows[1], rows[2], "-o", strImage, "--manifest", strManifest}).nExitCode, 0);
    const std::string strNew = test::MakeFile(dir.File("new.bin"), 0x10, 0x44444444, 4);
    const std::vector<std::string> replace = {"replace", strImage, "--row", "2", strNew, "--manifest", strManifest,
                                              "-o", dir.File("out.bin")};

    // The moment every row file is in the folder, with the mode it keeps: stopped there, or the
    // process ended first (then tried again).
    fs::path copy;
    pid_t pid = -1;
    for (int nTry = 0; nTry < 5 && copy.empty(); ++nTry) {
        pid = test::StartCli(replace, temp.string());
        ASSERT_GT(pid, 0);
        for (;;) {
            std::error_code ec;
            std::vector<fs::path> folders;
            for (const fs::directory_entry& entry : fs::directory_iterator(temp, ec)) {
                if (entry.is_directory(ec)) {
                    folders.push_back(entry.path());
                }
            }
            const std::set<std::string> names = folders.size() == 1 ? test::FolderNames(folders[0]) : std::set<std::string>();
            const bool bRowsPrivate = names == std::set<std::string>{"a.bin", "b.bin", "c.bin"} &&
                                      std::all_of(names.begin(), names.end(), [&](const std::string& strName) {
                                          return Mode(folders[0] / strName) == 0600;
                                      });
            if (bRowsPrivate && ::kill(pid, SIGSTOP) == 0) {
                copy = folders[0];
                break;
            }
            int nStatus = 0;
            if (::waitpid(pid, &nStatus, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ASSERT_FALSE(copy.empty()) << "no replace was seen with its row files in place";
    EXPECT_EQ(Mode(copy), 0700u);
    for (const std::string& strName : test::FolderNames(copy)) {
        EXPECT_EQ(Mode(copy / strName), 0600u) << strName;
    }
    ::kill(pid, SIGKILL);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    ASSERT_TRUE(fs::exists(copy));

    const pid_t again =
        test::StartCli({"replace", strImage, "--row", "2", strNew, "--manifest", strManifest, "-o", dir.File("out2.bin")}, temp.string());
    ASSERT_GT(again, 0);
    ASSERT_EQ(::waitpid(again, &nStatus, 0), again);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_TRUE(fs::exists(dir.File("out2.bin")));
    EXPECT_TRUE(test::FolderNames(temp).empty());
}

}  // namespace
}  // namespace corva
