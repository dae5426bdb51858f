#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/files/OutputFile.h"
#include "core/image/ImageWriter.h"
#include "core/project/ProjectFile.h"
#include "tests/support/TestSupport.h"

// What a build may replace, and what it leaves behind when it cannot finish: real folders, links,
// pipes, devices and sockets, and real signals sent to a real child process.

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CDialogHarness;
using test::CTempDir;
using test::ReadAll;
using test::WriteFile;

using Bytes = std::vector<std::uint8_t>;

// An R200 build of two rows whose records lie inside the image, loaded and ready for its output.
struct CTargetWorld {
    CTempDir dir;
    CDialogHarness h;
    fs::path outFolder = dir.Path() / "out";

    CTargetWorld()
    {
        fs::create_directory(outFolder);
        h.Configure(ChipPlatform::R200, PackMode::Normal, "0x1000", "0x100");
        EXPECT_TRUE(h.Open(0, test::MakeFile(dir.File("row1.bin"), 0x100, 1, 1)));
        EXPECT_TRUE(h.AddAndOpen(test::MakeFile(dir.File("row2.bin"), 0x1100, 2, 2)));
    }
    std::vector<std::string> Build(const std::string& strOutput)
    {
        h.wnd.ClearMessages();
        h.wnd.QueueFileDialogAnswer(strOutput);
        h.wnd.Click(IDC_BTN_OUTPUT);
        return h.wnd.Messages();
    }
    Bytes Reference()
    {
        const std::string strReference = dir.File("reference.bin");
        EXPECT_EQ(Build(strReference), std::vector<std::string>{texts::kMsgOutputDone});
        return ReadAll(strReference);
    }
};

TEST(OutputTargetTest, OnlyARegularFileOrAFreeNameIsReplaced)
{
    struct Case {
        const char* pszName;
        std::function<bool(const fs::path&)> make;  // false: the system does not let the test make it
        fs::file_type type;
        const char* pszReason;
    };
    const Case kCases[] = {
        {"named pipe", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, fs::file_type::fifo,
         texts::kReasonOutputIsPipe},
        // The null device's own numbers: a device that takes any write.
        {"character device",
         [](const fs::path& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         fs::file_type::character, texts::kReasonOutputIsDevice},
        {"socket",
         [](const fs::path& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
             const bool bBound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bBound;
         },
         fs::file_type::socket, texts::kReasonOutputIsSocket},
        {"folder", [](const fs::path& path) { return fs::create_directory(path); }, fs::file_type::directory,
         texts::kReasonOutputIsFolder},
    };
    for (const Case& c : kCases) {
        for (const bool bThroughLink : {false, true}) {
            SCOPED_TRACE(std::string(c.pszName) + (bThroughLink ? " through a link" : ""));
            CTargetWorld w;
            const fs::path target = w.outFolder / "t";
            if (!c.make(target)) {
                std::printf("skipped: cannot make a %s here: %s\n", c.pszName, std::strerror(errno));
                continue;
            }
            const fs::path named = bThroughLink ? w.outFolder / "link.bin" : target;
            if (bThroughLink) {
                fs::create_symlink(target, named);
            }
            EXPECT_EQ(w.Build(named.string()),
                      std::vector<std::string>{FormatText(texts::kFmtOutputCreateFailedBecause, named.c_str(), c.pszReason)});
            EXPECT_EQ(fs::symlink_status(target).type(), c.type);
            EXPECT_EQ(test::FolderNames(w.outFolder).size(), bThroughLink ? 2U : 1U);
        }
    }
}

// Windows' rules for names are Windows' own: here a ':' or a device's name is an ordinary file name.
TEST(OutputTargetTest, NamesWindowsRefusesAreOrdinaryFilesHere)
{
    CTempDir dir;
    for (const char* pszName : {"a.bin:evil", "b.bin::$DATA", "NUL", "com1.bin", "what?.bin"}) {
        SCOPED_TRACE(pszName);
        CReplacingOutputFile out;
        const Bytes image = {'i', 'm', 'g'};
        ASSERT_TRUE(out.Create(dir.File(pszName)));
        ASSERT_TRUE(out.Write(image.data(), image.size()) && out.Commit());
        EXPECT_TRUE(ReadAll(dir.File(pszName)) == image);
    }
    EXPECT_EQ(test::FolderNames(dir.Path()).size(), 5U);
}

// Links that lead in a circle, directly or through a folder on the way: the system's reason.
TEST(OutputTargetTest, ALinkLoopSaysSo)
{
    CTargetWorld w;
    fs::create_symlink("b.bin", w.outFolder / "a.bin");
    fs::create_symlink("a.bin", w.outFolder / "b.bin");
    fs::create_symlink("loop", w.outFolder / "loop");
    for (const fs::path& named : {w.outFolder / "a.bin", w.outFolder / "loop" / "flash.bin"}) {
        SCOPED_TRACE(named);
        EXPECT_EQ(w.Build(named.string()), std::vector<std::string>{FormatText(texts::kFmtOutputCreateFailedBecause,
                                                                               named.c_str(), texts::kSystemReasonLinkLoop)});
        EXPECT_EQ(test::FolderNames(w.outFolder), (std::set<std::string>{"a.bin", "b.bin", "loop"}));
    }
}

// The file a link names is replaced in its own folder; the link stays a link, and a link that names
// no file yet makes it.
TEST(OutputTargetTest, ALinkIsWrittenThrough)
{
    for (const bool bDangling : {false, true}) {
        for (const bool bRelative : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (bDangling ? "dangling" : "to an image") << (bRelative ? ", relative" : ""));
            CTargetWorld w;
            const Bytes reference = w.Reference();
            const fs::path imageFolder = w.dir.Path() / "images";
            fs::create_directory(imageFolder);
            const fs::path image = imageFolder / "flash.bin";
            if (!bDangling) {
                WriteFile(image.string(), {'o', 'l', 'd'});
            }
            const fs::path link = w.outFolder / "flash.bin";
            fs::create_symlink(bRelative ? fs::path("../images/flash.bin") : image, link);

            EXPECT_EQ(w.Build(link.string()), std::vector<std::string>{texts::kMsgOutputDone});
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_TRUE(ReadAll(image.string()) == reference);
            EXPECT_EQ(test::FolderNames(imageFolder), std::set<std::string>{"flash.bin"});
            EXPECT_EQ(test::FolderNames(w.outFolder), std::set<std::string>{"flash.bin"});
        }
    }
}

TEST(OutputTargetTest, ReplacingAnImageKeepsItsPermissionsAndOwner)
{
    CTargetWorld w;
    const std::string strOut = (w.outFolder / "flash.bin").string();
    WriteFile(strOut, {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(strOut.c_str(), 0604), 0);
    const bool bRoot = ::geteuid() == 0;
    if (bRoot) {
        ASSERT_EQ(::chown(strOut.c_str(), 4321, 8765), 0);
    }
    ASSERT_EQ(w.Build(strOut), std::vector<std::string>{texts::kMsgOutputDone});
    struct stat st {};
    ASSERT_EQ(::stat(strOut.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604U);
    if (bRoot) {
        EXPECT_EQ(st.st_uid, 4321U);
        EXPECT_EQ(st.st_gid, 8765U);
    }
    EXPECT_GT(st.st_size, 3);
}

// The temporary file lives in the folder that was opened, not under its name: a folder renamed
// during the build still gets its image, or loses the temporary file.
TEST(OutputTargetTest, AFolderRenamedDuringTheBuildKeepsNoTemporaryFile)
{
    for (const bool bCommit : {false, true}) {
        SCOPED_TRACE(bCommit ? "committed" : "discarded");
        CTempDir dir;
        fs::create_directory(dir.Path() / "a");
        CReplacingOutputFile out;
        ASSERT_TRUE(out.Create((dir.Path() / "a" / "flash.bin").string()));
        fs::rename(dir.Path() / "a", dir.Path() / "b");
        ASSERT_TRUE(out.Write("image", 5));
        if (bCommit) {
            ASSERT_TRUE(out.Commit());
        } else {
            out.Discard();
        }
        EXPECT_EQ(test::FolderNames(dir.Path() / "b"), bCommit ? std::set<std::string>{"flash.bin"} : std::set<std::string>{});
        EXPECT_EQ(test::FolderNames(dir.Path()), std::set<std::string>{"b"});
    }
}

// Runs body in a child and returns its wait status.
int RunChild(const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int nStatus = 0;
    while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    return nStatus;
}

// The names that appeared in the folder while body ran.
std::set<std::string> NewNames(const fs::path& folder, const std::function<void()>& body)
{
    const std::set<std::string> before = test::FolderNames(folder);
    body();
    std::set<std::string> added;
    for (const std::string& strName : test::FolderNames(folder)) {
        if (!before.count(strName)) {
            added.insert(strName);
        }
    }
    return added;
}

// A build of target that ended without removing its temporary file (killed): its leftover.
std::string DeadLeftover(const fs::path& target)
{
    const std::set<std::string> added = NewNames(target.parent_path(), [&] {
        RunChild([&] {
            CReplacingOutputFile out;
            const bool bMade = out.Create(target.string()) && out.Write("partial", 7);
            ::_exit(bMade ? 0 : 3);
        });
    });
    EXPECT_EQ(added.size(), 1U);
    return added.empty() ? std::string() : *added.begin();
}

// A build of target in a child process that holds its temporary file until the returned
// descriptor is closed; the child then ends without removing it.
int LiveBuildInChild(const fs::path& target)
{
    int aReady[2];
    int aEnd[2];
    EXPECT_EQ(::pipe(aReady), 0);
    EXPECT_EQ(::pipe(aEnd), 0);
    if (::fork() == 0) {
        ::close(aEnd[1]);
        CReplacingOutputFile out;
        const bool bMade = out.Create(target.string()) && out.Write("partial", 7);
        ::write(aReady[1], bMade ? "r" : "f", 1);
        char ch = 0;
        ::read(aEnd[0], &ch, 1);
        ::_exit(0);
    }
    ::close(aReady[1]);
    ::close(aEnd[0]);
    char chReady = 0;
    EXPECT_EQ(::read(aReady[0], &chReady, 1), 1);
    EXPECT_EQ(chReady, 'r');
    ::close(aReady[0]);
    return aEnd[1];
}

// Only a temporary file Corva named for this target, and only once no build holds its lock: the
// numbers in a name prove nothing, and a process id means nothing in another namespace or host.
TEST(OutputTargetTest, OnlyThisTargetsUnusedLeftoversAreRemoved)
{
    CTargetWorld w;
    const fs::path target = w.outFolder / "flash.bin";
    const std::string strDead = DeadLeftover(target);
    const std::string strOtherTarget = DeadLeftover(w.outFolder / "other.bin");
    std::set<std::string> kept = {".backup.2024.06.30.tmp", ".db.12345.0.0.tmp", ".flash.bin.999999.0.123.tmp",
                                  ".flash.bin.swp", ".flash.bin.tmp", "flash.bin~", strOtherTarget,
                                  // Corva's shape, but the check digits do not match the name.
                                  ".flash.bin.corva-0123456789abcdef-00000000.tmp"};
    for (const std::string& strName : kept) {
        if (strName != strOtherTarget) {
            WriteFile((w.outFolder / strName).string(), {'k'});
        }
    }
    // Live builds: one in another process, one in this process through its own open of the file.
    const int nEndChild = LiveBuildInChild(target);
    CReplacingOutputFile live;
    const std::set<std::string> liveNames = NewNames(w.outFolder, [&] {
        ASSERT_TRUE(live.Create(target.string()));
        ASSERT_TRUE(live.Write("live", 4));
    });
    ASSERT_EQ(liveNames.size(), 1U);
    const std::set<std::string> childNames = [&] {
        std::set<std::string> names = test::FolderNames(w.outFolder);
        for (const std::string& strName : kept) {
            names.erase(strName);
        }
        names.erase(strDead);
        names.erase(*liveNames.begin());
        return names;
    }();
    ASSERT_EQ(childNames.size(), 1U) << ::testing::PrintToString(test::FolderNames(w.outFolder)) << ::testing::PrintToString(liveNames);

    ASSERT_EQ(w.Build(target.string()), std::vector<std::string>{texts::kMsgOutputDone});
    std::set<std::string> expected = kept;
    expected.insert({"flash.bin", *liveNames.begin(), *childNames.begin()});
    EXPECT_EQ(test::FolderNames(w.outFolder), expected);
    // The live build in this process still finishes.
    EXPECT_TRUE(live.Commit());
    EXPECT_EQ(ReadAll(target.string()), (Bytes{'l', 'i', 'v', 'e'}));

    // Once its process has ended, the other live build's file is a leftover like any other.
    ::close(nEndChild);
    while (::wait(nullptr) > 0) {
    }
    ASSERT_EQ(w.Build(target.string()), std::vector<std::string>{texts::kMsgOutputDone});
    expected.erase(*liveNames.begin());
    expected.erase(*childNames.begin());
    EXPECT_EQ(test::FolderNames(w.outFolder), expected);
}

// A command that holds an output's lock is waited for; the lock a killed one left is taken over at
// once; released, no lock file is left.
TEST(OutputTargetTest, TheOutputLockWaitsForALiveHolderAndTakesOverADeadOnes)
{
    CTargetWorld w;
    const fs::path target = w.outFolder / "flash.bin";
    const std::set<std::string> dead = NewNames(w.outFolder, [&] {
        RunChild([&] {
            COutputLock lock;
            ::_exit(lock.Take(target.string()) ? 0 : 3);
        });
    });
    ASSERT_EQ(dead, std::set<std::string>{".flash.bin.corva-lock"});
    {
        COutputLock taken;
        ASSERT_TRUE(taken.Take(target.string()));
    }
    EXPECT_TRUE(test::FolderNames(w.outFolder).empty());

    auto holder = std::make_unique<COutputLock>();
    ASSERT_TRUE(holder->Take(target.string()));
    const auto start = std::chrono::steady_clock::now();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.reset();
    });
    COutputLock waiting;
    EXPECT_TRUE(waiting.Take(target.string()));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    release.join();
    waiting.Release();
    EXPECT_TRUE(test::FolderNames(w.outFolder).empty());
}

// Something under a leftover's name that is no file is not even opened: opening a pipe wakes the
// program waiting to write into it, and opening a device can act on the device.
TEST(OutputTargetTest, TheCleanUpOpensNothingButFiles)
{
    struct Case {
        const char* pszName;
        std::function<bool(const fs::path&)> make;  // false: the system does not let the test make it
    };
    const Case kCases[] = {
        {"named pipe", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"character device", [](const fs::path& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CTargetWorld w;
        const fs::path target = w.outFolder / "flash.bin";
        const fs::path named = w.outFolder / DeadLeftover(target);
        fs::remove(named);
        if (!c.make(named)) {
            continue;
        }
        const int fdWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(fdWatch, 0);
        ASSERT_GE(::inotify_add_watch(fdWatch, named.c_str(), IN_OPEN), 0);
        EXPECT_EQ(w.Build(target.string()), std::vector<std::string>{texts::kMsgOutputDone});
        alignas(inotify_event) char aEvents[4096];
        EXPECT_LT(::read(fdWatch, aEvents, sizeof aEvents), 0) << "opened";
        ::close(fdWatch);
        EXPECT_TRUE(fs::exists(fs::symlink_status(named)));
    }
}

// A project saved into a folder follows the same rule as an image.
TEST(OutputTargetTest, SavingAProjectRemovesOnlyItsOwnLeftovers)
{
    CTempDir dir;
    const fs::path project = dir.Path() / "p.json";
    const std::string strDead = DeadLeftover(project);
    const std::set<std::string> kept = {".backup.2024.06.30.tmp", ".p.json.12345.0.0.tmp"};
    for (const std::string& strName : kept) {
        WriteFile((dir.Path() / strName).string(), {'k'});
    }
    BuildChoices choices;
    choices.files = {dir.File("row1.bin")};
    ASSERT_TRUE(SaveProjectFile(project.string(), choices));
    std::set<std::string> expected = kept;
    expected.insert("p.json");
    EXPECT_EQ(test::FolderNames(dir.Path()), expected);
}

// Write-side failures other than a lack of space say what the system said.
TEST(OutputTargetTest, WriteFailuresNameTheSystemsReason)
{
    {
        SCOPED_TRACE("name too long");
        CTargetWorld w;
        const std::string strOut = (w.outFolder / std::string(300, 'n')).string();
        EXPECT_EQ(w.Build(strOut), std::vector<std::string>{FormatText(texts::kFmtOutputCreateFailedBecause, strOut.c_str(),
                                                                       texts::kSystemReasonNameTooLong)});
    }
    {
        SCOPED_TRACE("immutable image");
        CTargetWorld w;
        const std::string strOut = (w.outFolder / "flash.bin").string();
        WriteFile(strOut, {'o', 'l', 'd'});
        const int fd = ::open(strOut.c_str(), O_RDONLY);
        int nFlags = 0;
        bool bImmutable = ::ioctl(fd, FS_IOC_GETFLAGS, &nFlags) == 0;
        nFlags |= FS_IMMUTABLE_FL;
        bImmutable = bImmutable && ::ioctl(fd, FS_IOC_SETFLAGS, &nFlags) == 0;
        if (!bImmutable) {
            ::close(fd);
            GTEST_SKIP() << "cannot make a file immutable here: " << std::strerror(errno);
        }
        const std::vector<std::string> messages = w.Build(strOut);
        nFlags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &nFlags);
        ::close(fd);
        const std::string strReason = FormatText(texts::kFmtReasonRenameRefused, texts::kSystemReasonNoPermission);
        EXPECT_EQ(messages, std::vector<std::string>{FormatText(texts::kFmtOutputWriteFailedBecause, strOut.c_str(),
                                                                strReason.c_str())});
        EXPECT_EQ(ReadAll(strOut), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(test::FolderNames(w.outFolder), std::set<std::string>{"flash.bin"});
    }
}

// Runs body as the unprivileged user "nobody" in a child when the test runs as root, and in this
// process otherwise; false when body returned false.
bool RunUnprivileged(const std::function<bool()>& body)
{
    if (::geteuid() != 0) {
        return body();
    }
    const int nStatus = RunChild([&] {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(4);
        }
        ::_exit(body() ? 0 : 3);
    });
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// A folder that takes no new file, around an image the user may write: the folder is the cause.
TEST(OutputTargetTest, AFolderThatTakesNoFileIsNamed)
{
    CTargetWorld w;
    const std::string strOut = (w.outFolder / "flash.bin").string();
    WriteFile(strOut, {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(strOut.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(w.outFolder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(w.dir.Path().c_str(), 0755), 0);
    const std::string strReason = FormatText(texts::kFmtReasonFolderRefusesFile, w.outFolder.c_str(), texts::kSystemReasonNoPermission);
    const std::vector<std::string> expected = {FormatText(texts::kFmtOutputCreateFailedBecause, strOut.c_str(), strReason.c_str())};
    EXPECT_TRUE(RunUnprivileged([&] { return w.Build(strOut) == expected; }));
    ::chmod(w.outFolder.c_str(), 0755);
    EXPECT_EQ(ReadAll(strOut), (Bytes{'o', 'l', 'd'}));
}

// A file marked read-only, named or reached through a link, is replaced only when the user says
// so; it stays read-only.
TEST(OutputTargetTest, AReadOnlyImageIsReplacedOnlyWhenTheUserSaysSo)
{
    for (const bool bThroughLink : {false, true}) {
        for (const bool bYes : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (bThroughLink ? "through a link, " : "") << (bYes ? "yes" : "no"));
            CTargetWorld w;
            const Bytes reference = w.Reference();
            const fs::path image = w.outFolder / "flash.bin";
            WriteFile(image.string(), {'o', 'l', 'd'});
            ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
            const fs::path named = bThroughLink ? w.outFolder / "link.bin" : image;
            if (bThroughLink) {
                fs::create_symlink("flash.bin", named);
            }
            w.h.wnd.AnswerQuestions(bYes);
            const std::vector<std::string> messages = w.Build(named.string());
            EXPECT_EQ(w.h.wnd.Questions(),
                      std::vector<std::string>{FormatText(texts::kFmtAskReplaceReadOnlyOutput, named.c_str())});
            if (bYes) {
                EXPECT_EQ(messages, std::vector<std::string>{texts::kMsgOutputDone});
                EXPECT_TRUE(ReadAll(image.string()) == reference);
            } else {
                EXPECT_EQ(messages, std::vector<std::string>{FormatText(texts::kFmtOutputCreateFailedBecause, named.c_str(),
                                                                        texts::kReasonOutputReadOnly)});
                EXPECT_EQ(ReadAll(image.string()), (Bytes{'o', 'l', 'd'}));
            }
            struct stat st {};
            ASSERT_EQ(::stat(image.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0444U);
            EXPECT_EQ(test::FolderNames(w.outFolder).size(), bThroughLink ? 2U : 1U);
        }
    }
}

// The kernel's rule for links in shared sticky folders (/tmp, drop folders): another user's link
// there is not followed, unless that user owns the folder too.
TEST(OutputTargetTest, AnotherUsersLinkInASharedStickyFolderIsNotFollowed)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link to a second user";
    }
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* pszName;
        uid_t nLinkOwner;
        uid_t nFolderOwner;
        bool bFollowed;
    };
    const Case kCases[] = {
        {"another user's link", kNobody, 0, false},
        {"own link", 0, 0, true},
        {"the folder owner's link", kNobody, kNobody, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CTargetWorld w;
        const Bytes reference = w.Reference();
        const fs::path drop = w.dir.Path() / "drop";
        fs::create_directory(drop);
        ASSERT_EQ(::chmod(drop.c_str(), 01777), 0);
        ASSERT_EQ(::chown(drop.c_str(), c.nFolderOwner, c.nFolderOwner), 0);
        const fs::path secret = w.outFolder / "secret";
        WriteFile(secret.string(), {'s'});
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        const fs::path link = drop / "flash.bin";
        fs::create_symlink(secret, link);
        ASSERT_EQ(::lchown(link.c_str(), c.nLinkOwner, c.nLinkOwner), 0);

        const std::vector<std::string> messages = w.Build(link.string());
        if (c.bFollowed) {
            EXPECT_EQ(messages, std::vector<std::string>{texts::kMsgOutputDone});
            EXPECT_TRUE(ReadAll(secret.string()) == reference);
        } else {
            const std::string strReason = FormatText(texts::kFmtReasonUntrustedLink, link.c_str());
            EXPECT_EQ(messages, std::vector<std::string>{FormatText(texts::kFmtOutputCreateFailedBecause, link.c_str(),
                                                                    strReason.c_str())});
            EXPECT_EQ(ReadAll(secret.string()), Bytes{'s'});
        }
        EXPECT_EQ(test::FolderNames(drop), std::set<std::string>{"flash.bin"});
    }
}

// The kernel's own read error: this file's bytes at 0 are an address no process maps.
TEST(OutputTargetTest, AReadErrorIsReportedAsOne)
{
    const std::string strMem = "/proc/self/mem";
    auto file = std::make_shared<CInputFile>();
    if (!file->Open(strMem)) {
        GTEST_SKIP() << "no " << strMem;
    }
    CImageWriter writer(0x100);
    writer.CopyFile(0, file, strMem, 0x10);
    Bytes image;
    const RenderResult result = writer.RenderToMemory(image);
    EXPECT_EQ(result.error, RenderError::ReadFailed);
    EXPECT_EQ(result.strPath, strMem);
}

// ---- Interruptions, in a child process that holds a temporary file ----

TEST(OutputTargetTest, AnInterruptionRemovesTheTemporaryFileAndEndsAsTheSignalDoes)
{
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(nSignal));
        CTempDir dir;
        const std::string strOut = dir.File("flash.bin");
        WriteFile(strOut, {'o', 'l', 'd'});
        int aPipe[2];
        ASSERT_EQ(::pipe(aPipe), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A core dump of the child would only slow the test down; a signal that does not
            // arrive ends the child later instead of hanging the test.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::alarm(20);
            // Whatever the test runner ignores (a hang-up under nohup), the child takes these
            // signals as a program started from a terminal does.
            for (const int n : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
                struct sigaction current {};
                ::sigaction(n, nullptr, &current);
                if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) {
                    std::signal(n, SIG_DFL);
                }
            }
            CReplacingOutputFile out;
            const bool bReady = out.Create(strOut) && out.Write("partial image", 13);
            ::write(aPipe[1], bReady ? "r" : "f", 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(aPipe[1]);
        char chReady = 0;
        ASSERT_EQ(::read(aPipe[0], &chReady, 1), 1);
        ::close(aPipe[0]);
        EXPECT_EQ(chReady, 'r');
        EXPECT_EQ(test::FolderNames(dir.Path()).size(), 2U);  // the image and the temporary file
        ::kill(pid, nSignal);
        int nStatus = 0;
        while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFSIGNALED(nStatus));
        EXPECT_EQ(WTERMSIG(nStatus), nSignal);
        EXPECT_EQ(test::FolderNames(dir.Path()), std::set<std::string>{"flash.bin"});
        EXPECT_EQ(ReadAll(strOut), (Bytes{'o', 'l', 'd'}));
    }
}

// A file-size limit with the signal at its default: the write fails and the build says so, the
// process goes on. The child exits 0 only when it saw exactly that.
TEST(OutputTargetTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProcess)
{
    CTargetWorld w;
    const std::string strOut = (w.outFolder / "flash.bin").string();
    const int nStatus = RunChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0x800;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool bAsExpected = w.Build(strOut) == std::vector<std::string>{FormatText(texts::kFmtOutputWriteFailed, strOut.c_str())} &&
                                 test::FolderNames(w.outFolder).empty();
        ::_exit(bAsExpected ? 0 : 3);
    });
    EXPECT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    EXPECT_EQ(WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, 0);
}

}  // namespace
}  // namespace corva
