#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ControlIds.h"
#include "core/ImageWriter.h"
#include "core/NumberText.h"
#include "core/OutputFile.h"
#include "core/Texts.h"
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

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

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
    };
    const Case kCases[] = {
        {"named pipe", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, fs::file_type::fifo},
        // The null device's own numbers: a device that takes any write.
        {"character device",
         [](const fs::path& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         fs::file_type::character},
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
         fs::file_type::socket},
        {"folder", [](const fs::path& path) { return fs::create_directory(path); }, fs::file_type::directory},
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
                      std::vector<std::string>{FormatText(texts::kFmtOutputCreateFailed, named.c_str())});
            EXPECT_EQ(fs::symlink_status(target).type(), c.type);
            EXPECT_EQ(Names(w.outFolder).size(), bThroughLink ? 2U : 1U);
        }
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
            EXPECT_EQ(Names(imageFolder), std::set<std::string>{"flash.bin"});
            EXPECT_EQ(Names(w.outFolder), std::set<std::string>{"flash.bin"});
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
        EXPECT_EQ(Names(dir.Path() / "b"), bCommit ? std::set<std::string>{"flash.bin"} : std::set<std::string>{});
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"b"});
    }
}

// A process id that no process has: one that ran and was waited for.
pid_t EndedProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(OutputTargetTest, LeftoversOfEndedBuildsAreRemovedAndOnlyThose)
{
    CTargetWorld w;
    const std::string strDead = ".flash.bin." + std::to_string(EndedProcessId()) + ".0.123.tmp";
    const std::string strLive = ".flash.bin." + std::to_string(::getppid()) + ".0.456.tmp";
    const std::set<std::string> kept = {strLive, ".notes.tmp", ".x.y.tmp", "flash.bin.1.2.3.tmp"};
    for (const std::string& strName : kept) {
        WriteFile((w.outFolder / strName).string(), {'k'});
    }
    WriteFile((w.outFolder / strDead).string(), {'d'});
    ASSERT_EQ(w.Build((w.outFolder / "other.bin").string()), std::vector<std::string>{texts::kMsgOutputDone});
    std::set<std::string> expected = kept;
    expected.insert("other.bin");
    EXPECT_EQ(Names(w.outFolder), expected);
}

// Write-side failures other than a lack of space say what the system said.
TEST(OutputTargetTest, WriteFailuresNameTheSystemsReason)
{
    {
        SCOPED_TRACE("name too long");
        CTargetWorld w;
        const std::string strOut = (w.outFolder / std::string(300, 'n')).string();
        EXPECT_EQ(w.Build(strOut), std::vector<std::string>{FormatText(texts::kFmtOutputCreateFailedBecause, strOut.c_str(),
                                                                       std::strerror(ENAMETOOLONG))});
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
        EXPECT_EQ(messages, std::vector<std::string>{FormatText(texts::kFmtOutputWriteFailedBecause, strOut.c_str(),
                                                                std::strerror(EPERM))});
        EXPECT_EQ(ReadAll(strOut), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(Names(w.outFolder), std::set<std::string>{"flash.bin"});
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
                const auto previous = std::signal(n, SIG_DFL);
                if (previous != SIG_IGN) {
                    std::signal(n, previous);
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
        EXPECT_EQ(Names(dir.Path()).size(), 2U);  // the image and the temporary file
        ::kill(pid, nSignal);
        int nStatus = 0;
        while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFSIGNALED(nStatus));
        EXPECT_EQ(WTERMSIG(nStatus), nSignal);
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"flash.bin"});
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
                                 Names(w.outFolder).empty();
        ::_exit(bAsExpected ? 0 : 3);
    });
    EXPECT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    EXPECT_EQ(WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, 0);
}

}  // namespace
}  // namespace corva
