#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "core/files/InterruptSlots.h"
#include "core/files/OsFile.h"

namespace corva::os {

namespace {

// A relaxed increment: no cost next to the system call it counts.
std::atomic<std::uint64_t> g_nReads{0};
thread_local std::uint64_t t_nReads = 0;

int Fd(const CFileHandle& handle)
{
    return static_cast<int>(handle.Native());
}

int FolderFd(const CFolder& folder)
{
    return Fd(folder.Handle());
}

// The lock of a live temporary file: byte 0, the range a Windows build locks too. Locks of the
// open file, not of the process (so a second open in one process is kept out as well), and record
// locks, which other hosts sharing the folder see, and which Windows programs run by a
// compatibility layer here take. A plain flock is seen by none of those.
enum class ELock { kTaken, kHeld, kNone };
ELock TryLock(int fd, bool bExclusive)
{
#ifdef F_OFD_SETLK
    struct flock lock {};
    lock.l_type = bExclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        return ELock::kTaken;
    }
#else
    if (::flock(fd, (bExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        return ELock::kTaken;
    }
#endif
    return errno == EAGAIN || errno == EACCES || errno == EWOULDBLOCK ? ELock::kHeld : ELock::kNone;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A slot is published with its folder's descriptor; the handler removes the name there, with calls
// that are async-signal-safe.
constinit CInterruptSlots<char, NAME_MAX + 1, int, -1> g_guardSlots;

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnInterrupt(int nSignal)
{
    const int nSavedErrno = errno;
    g_guardSlots.RemovePublished([](int nFolderFd, const char* pszName) { ::unlinkat(nFolderFd, pszName, 0); });
    errno = nSavedErrno;
    // Back to the default and no longer held back, the signal ends the process with the status it
    // gives by default, however the handler was installed.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(nSignal, &byDefault, nullptr);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, nSignal);
    ::sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    ::raise(nSignal);
}

bool IsDefaultDisposition(int nSignal)
{
    struct sigaction current {};
    return ::sigaction(nSignal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_DFL;
}

// A signal that the host program ignores or handles itself is left to it. Looked at for every
// file, since the host may have changed its mind since the last one.
void InstallInterruptHandlers()
{
    for (const int nSignal : kInterruptSignals) {
        if (IsDefaultDisposition(nSignal)) {
            struct sigaction action {};
            action.sa_handler = OnInterrupt;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
            ::sigaction(nSignal, &action, nullptr);
        }
    }
    // Past a file-size limit the write then fails with EFBIG, which the build reports.
    if (IsDefaultDisposition(SIGXFSZ)) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
}

}  // namespace

bool CFileHandle::Close()
{
    if (m_nNative == kNone) {
        return true;
    }
    const bool bClosed = ::close(static_cast<int>(m_nNative)) == 0;
    m_nNative = kNone;
    return bClosed;
}

bool CFolder::Open(const std::filesystem::path& folder)
{
    m_path = folder;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_handle = CFileHandle(fd);
    return fd >= 0;
}

CFileHandle OpenRegularFileForReading(const std::filesystem::path& path)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer that may never come; it is
    // refused below like any file that is not a regular one. For a regular file the flag does
    // nothing, and it is cleared anyway.
    CFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!file.IsOpen() || ::fstat(Fd(file), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(Fd(file), F_SETFL, O_RDONLY) != 0) {
        return {};
    }
    return file;
}

std::optional<std::uint64_t> FileLength(const CFileHandle& file)
{
    struct stat st {};
    if (!file.IsOpen() || ::fstat(Fd(file), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<SFileIdentity> FileIdentity(const CFileHandle& file)
{
    struct stat st {};
    if (!file.IsOpen() || ::fstat(Fd(file), &st) != 0) {
        return std::nullopt;
    }
    return SFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::ptrdiff_t ReadAt(const CFileHandle& file, std::uint64_t nPos, void* pBuffer, std::size_t nCount)
{
    g_nReads.fetch_add(1, std::memory_order_relaxed);
    ++t_nReads;
    for (;;) {
        const ssize_t n = ::pread(Fd(file), pBuffer, nCount, static_cast<off_t>(nPos));
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

std::uint64_t ReadCount()
{
    return g_nReads.load(std::memory_order_relaxed);
}

std::uint64_t ReadCountOnThisThread()
{
    return t_nReads;
}

ECreateResult CreateNewFile(const CFolder& folder, const std::filesystem::path& name, CFileHandle& file)
{
    // Mode 0666 lets the umask decide, as for any newly created file.
    file = CFileHandle(::openat(FolderFd(folder), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.IsOpen()) {
        return ECreateResult::kCreated;
    }
    return errno == EEXIST ? ECreateResult::kExists : ECreateResult::kFailed;
}

bool LockFile(const CFileHandle& file)
{
    return TryLock(Fd(file), true) != ELock::kHeld;
}

bool NamesFile(const CFolder& folder, const std::filesystem::path& name, const CFileHandle& file)
{
    struct stat named {};
    struct stat opened {};
    return ::fstatat(FolderFd(folder), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(Fd(file), &opened) == 0 && SameFile(named, opened);
}

bool RemoveUnusedFile(const CFolder& folder, const std::filesystem::path& name)
{
    // Anything but a file is left unopened: opening a pipe wakes its writer, a device may act.
    struct stat named {};
    if (::fstatat(FolderFd(folder), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
        return false;
    }
    // A shared lock: it is refused while a build holds its own, and needs no write access.
    const CFileHandle file(::openat(FolderFd(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    return file.IsOpen() && ::fstat(Fd(file), &st) == 0 && S_ISREG(st.st_mode) &&
           TryLock(Fd(file), false) == ELock::kTaken && NamesFile(folder, name, file) &&
           ::unlinkat(FolderFd(folder), name.c_str(), 0) == 0;
}

bool IsLockHeld(const CFolder& folder, const std::filesystem::path& name)
{
    struct stat named {};
    if (::fstatat(FolderFd(folder), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
        return false;
    }
    const CFileHandle file(::openat(FolderFd(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return file.IsOpen() && TryLock(Fd(file), false) == ELock::kHeld;
}

std::ptrdiff_t Write(const CFileHandle& file, const void* pData, std::size_t nCount)
{
    for (;;) {
        const ssize_t n = ::write(Fd(file), pData, nCount);
        if (n > 0) {
            return n;
        }
        if (n == 0 || errno != EINTR) {
            return -1;
        }
    }
}

std::ptrdiff_t WriteAt(const CFileHandle& file, std::uint64_t nPos, const void* pData, std::size_t nCount)
{
    for (;;) {
        const ssize_t n = ::pwrite(Fd(file), pData, nCount, static_cast<off_t>(nPos));
        if (n > 0) {
            return n;
        }
        if (n == 0 || errno != EINTR) {
            return -1;
        }
    }
}

void StartWriteBack([[maybe_unused]] const CFileHandle& file, [[maybe_unused]] std::uint64_t nFrom,
                    [[maybe_unused]] std::uint64_t nCount)
{
#ifdef __linux__
    ::sync_file_range(Fd(file), static_cast<off_t>(nFrom), static_cast<off_t>(nCount), SYNC_FILE_RANGE_WRITE);
#endif
}

bool FlushFile(const CFileHandle& file)
{
    return ::fsync(Fd(file)) == 0;
}

bool MoveOver(const CFolder& folder, const CFileHandle&, const std::filesystem::path& source,
              const std::filesystem::path& target)
{
    return ::renameat(FolderFd(folder), source.c_str(), FolderFd(folder), target.c_str()) == 0;
}

ECreateResult MoveToFreeName(const CFolder& folder, const CFileHandle&, const std::filesystem::path& source,
                             const std::filesystem::path& target)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(FolderFd(folder), source.c_str(), FolderFd(folder), target.c_str(), RENAME_NOREPLACE) == 0) {
        return ECreateResult::kCreated;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno == EEXIST ? ECreateResult::kExists : ECreateResult::kFailed;
    }
#endif
    // A file system without the no-replace rename: a new link fails on any name that is taken, and
    // never follows one that is a link.
    if (::linkat(FolderFd(folder), source.c_str(), FolderFd(folder), target.c_str(), 0) != 0) {
        return errno == EEXIST ? ECreateResult::kExists : ECreateResult::kFailed;
    }
    ::unlinkat(FolderFd(folder), source.c_str(), 0);
    return ECreateResult::kCreated;
}

bool RemoveFile(const CFolder& folder, const std::filesystem::path& name)
{
    return ::unlinkat(FolderFd(folder), name.c_str(), 0) == 0;
}

std::vector<std::filesystem::path> RegularFileNames(const CFolder& folder)
{
    std::vector<std::filesystem::path> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.Path().empty() ? "." : folder.Path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code ecType;
        if (it->symlink_status(ecType).type() == std::filesystem::file_type::regular) {
            names.push_back(it->path().filename());
        }
    }
    return names;
}

void FlushFolder(const CFolder& folder)
{
    ::fsync(FolderFd(folder));
}

unsigned long CurrentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

std::optional<SFileIdentity> PathIdentity(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return SFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool IsReadOnlyFile(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    return (st.st_mode & 0222) == 0 || (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
}

// The kernel's rule for protected links, applied here since the link is read and its target's
// folder opened by name, which the kernel's own check never sees.
bool IsUntrustedLink(const std::filesystem::path& link)
{
    struct stat linkStat {};
    struct stat folderStat {};
    const std::filesystem::path folder = link.parent_path();
    if (::lstat(link.c_str(), &linkStat) != 0 || !S_ISLNK(linkStat.st_mode) ||
        ::stat(folder.empty() ? "." : folder.c_str(), &folderStat) != 0) {
        return false;
    }
    const bool bSharedSticky = (folderStat.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return bSharedSticky && linkStat.st_uid != ::geteuid() && linkStat.st_uid != folderStat.st_uid;
}

bool CopyOwnerAndMode(const CFolder& folder, const std::filesystem::path& targetName, const CFileHandle& file)
{
    struct stat st {};
    if (::fstatat(FolderFd(folder), targetName.c_str(), &st, 0) != 0) {
        return errno == ENOENT;
    }
    // The owner first: changing it clears the set-id bits that the mode then restores.
    const bool bOwner = ::geteuid() != 0 || ::fchown(Fd(file), st.st_uid, st.st_gid) == 0;
    return ::fchmod(Fd(file), st.st_mode & 07777) == 0 && bOwner;
}

std::optional<std::filesystem::path> ReadLink(const std::filesystem::path& path, bool& bFailed)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        return std::nullopt;
    }
    std::filesystem::path link = std::filesystem::read_symlink(path, ec);
    bFailed = static_cast<bool>(ec);
    return ec ? std::nullopt : std::optional(std::move(link));
}

// POSIX takes every path as a plain sequence of names: no name is kept for a device, and an open
// file can always be replaced.
bool IsPathTakenAsWritten(const std::filesystem::path&)
{
    return false;
}

std::filesystem::path NameAsCreated(const std::filesystem::path& path)
{
    return path;
}

std::filesystem::path PlainSpelling(const std::filesystem::path& path)
{
    return path;
}

std::filesystem::path PortableSpelling(const std::filesystem::path& path)
{
    return path;
}

bool IsDeviceName(const std::filesystem::path&)
{
    return false;
}

std::optional<char> ReservedNameCharacter(const std::filesystem::path&)
{
    return std::nullopt;
}

bool IsHeldByAnotherProgram(const CFolder&, const std::filesystem::path&)
{
    return false;
}

SFailure LastFailure()
{
    const int nError = errno;
    return {nError == ENOSPC || nError == EDQUOT || nError == EFBIG, std::strerror(nError),
            std::generic_category().default_error_condition(nError)};
}

bool CInterruptGuard::Protect(const CFolder& folder, const std::filesystem::path& name)
{
    Release();
    const std::string strName = name.native();
    if (!g_guardSlots.Fits(strName.size())) {
        return false;
    }
    InstallInterruptHandlers();
    m_nSlot = g_guardSlots.Take(strName.c_str(), strName.size(), FolderFd(folder));
    return m_nSlot >= 0;
}

void CInterruptGuard::Release()
{
    if (m_nSlot >= 0) {
        g_guardSlots.Free(std::exchange(m_nSlot, -1));
    }
}

// The system's own file-size limit, so that the write fails inside the kernel as on a full disk;
// the signal it would send is ignored meanwhile, leaving EFBIG.
void LimitFileSize(std::optional<std::uint64_t> nBytes)
{
    static std::optional<rlimit> s_saved;
    static void (*s_oldHandler)(int) = nullptr;
    if (nBytes) {
        if (!s_saved) {
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            s_saved = saved;
            s_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        }
        rlimit limit = *s_saved;
        limit.rlim_cur = static_cast<rlim_t>(*nBytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    } else if (s_saved) {
        ::setrlimit(RLIMIT_FSIZE, &*s_saved);
        std::signal(SIGXFSZ, s_oldHandler);
        s_saved.reset();
    }
}

}  // namespace corva::os
