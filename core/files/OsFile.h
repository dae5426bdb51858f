#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// The one layer that touches files through the operating system. Each operating system has its own
// implementation file, chosen by the build; nothing above this header knows which one runs.
namespace corva::os {

// A file or folder held open by the operating system (a descriptor, or a Windows HANDLE), closed
// with the object.
class CFileHandle {
public:
    CFileHandle() = default;
    explicit CFileHandle(std::intptr_t nNative) : m_nNative(nNative) {}
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    CFileHandle(CFileHandle&& other) noexcept;
    CFileHandle& operator=(CFileHandle&& other) noexcept;
    ~CFileHandle();

    bool IsOpen() const { return m_nNative != kNone; }
    std::intptr_t Native() const { return m_nNative; }
    // False when the system reports a failure while closing (a write it could not complete).
    bool Close();

    // Neither a valid descriptor nor a valid HANDLE.
    static constexpr std::intptr_t kNone = -1;

private:
    std::intptr_t m_nNative = kNone;
};

// The folder an output is written in, held open so that the temporary file is made, moved and
// removed there, whatever happens to the folder's name meanwhile.
class CFolder {
public:
    // An empty path is the current folder.
    bool Open(const std::filesystem::path& folder);
    bool IsOpen() const { return m_handle.IsOpen(); }
    const std::filesystem::path& Path() const { return m_path; }
    const CFileHandle& Handle() const { return m_handle; }

private:
    std::filesystem::path m_path;
    CFileHandle m_handle;
};

// Which file an open handle is, whatever name it was opened by: two handles of one file have equal
// identities (device and inode, or volume serial number and file index).
struct SFileIdentity {
    std::uint64_t nVolume = 0;
    std::uint64_t nFile = 0;
    friend bool operator==(const SFileIdentity&, const SFileIdentity&) = default;
};

// Opens a regular file for reading; an empty handle when the path names anything else (a folder,
// a pipe, a device) or cannot be opened. Never waits for a pipe's writer.
CFileHandle OpenRegularFileForReading(const std::filesystem::path& path);
std::optional<std::uint64_t> FileLength(const CFileHandle& file);
std::optional<SFileIdentity> FileIdentity(const CFileHandle& file);
// One read of up to nCount bytes at nPos: the number of bytes read, 0 at the end, -1 on a failure.
std::ptrdiff_t ReadAt(const CFileHandle& file, std::uint64_t nPos, void* pBuffer, std::size_t nCount);
// How many calls of ReadAt this process has made, on any thread: benchmarks count the reads an
// action costs with it.
std::uint64_t ReadCount();
// How many of them the calling thread made: what a window's own thread read, work it handed to
// other threads left out.
std::uint64_t ReadCountOnThisThread();

enum class ECreateResult { kCreated, kExists, kFailed };
// Creates a new file of the given name in the folder, for writing; never opens one that exists.
ECreateResult CreateNewFile(const CFolder& folder, const std::filesystem::path& name, CFileHandle& file);
// Takes the lock that marks a file made by CreateNewFile as in use, for as long as the handle is
// open, without waiting. It is seen by every open of the file, in this process or another, on this
// host or another sharing the folder, and under either system. False only when another open holds
// it; a file system that keeps no locks counts as locked, since no clean-up can take the lock there.
bool LockFile(const CFileHandle& file);
// Whether the name in the folder still names the file the handle has open.
bool NamesFile(const CFolder& folder, const std::filesystem::path& name, const CFileHandle& file);
// Removes the regular file of that name in the folder, only when its lock can be taken: no open of
// it holds the lock, so no live build uses it. False when it stays.
bool RemoveUnusedFile(const CFolder& folder, const std::filesystem::path& name);
// Whether an open of the regular file of that name in the folder holds its lock now, or the file
// is being removed and still refuses every open (Windows, until its last handle is closed).
bool IsLockHeld(const CFolder& folder, const std::filesystem::path& name);
// One write at the file's end: the number of bytes written (at least one), or -1 on a failure.
std::ptrdiff_t Write(const CFileHandle& file, const void* pData, std::size_t nCount);
// One write at nPos, wherever the file's end is: the number of bytes written (at least one), or -1
// on a failure. For scratch files filled out of order.
std::ptrdiff_t WriteAt(const CFileHandle& file, std::uint64_t nPos, const void* pData, std::size_t nCount);
// Asks the system to start writing a finished stretch to the disk, without waiting for it.
void StartWriteBack(const CFileHandle& file, std::uint64_t nFrom, std::uint64_t nCount);
// Waits until the file's bytes are on the disk.
bool FlushFile(const CFileHandle& file);
// Moves the open file named source over the one named target, both in the folder, in one step:
// the target is either the old file or the new one, never missing. The file stays open, and so
// keeps its lock, until it has its new name. A read-only target is replaced too, and the new file
// is then read-only as well.
bool MoveOver(const CFolder& folder, const CFileHandle& file, const std::filesystem::path& source,
              const std::filesystem::path& target);
// As MoveOver, but only to a name that is free: a file, a link or anything else under the target
// name, also one made a moment ago by another program, stays as it is and the move fails (kExists).
ECreateResult MoveToFreeName(const CFolder& folder, const CFileHandle& file, const std::filesystem::path& source,
                             const std::filesystem::path& target);
bool RemoveFile(const CFolder& folder, const std::filesystem::path& name);
// The names of the regular files in the folder; links, folders and anything else are left out.
std::vector<std::filesystem::path> RegularFileNames(const CFolder& folder);
// Makes a rename in the folder last across a power cut, where the system needs telling.
void FlushFolder(const CFolder& folder);

unsigned long CurrentProcessId();

// The identity of the file a path names, through links; nothing when it names none.
std::optional<SFileIdentity> PathIdentity(const std::filesystem::path& path);
// Whether the file a path names, through links, is one the user marked read-only: no write
// permission for the process, or none for anyone (which binds the administrator too), or the
// read-only attribute. False when it names no file.
bool IsReadOnlyFile(const std::filesystem::path& path);
// Whether the link is one the system would not follow for this process: a link in a folder that
// everyone may write and that keeps its files to their owners (sticky), owned neither by the
// process's user nor by the folder's owner. Systems without such folders follow every link.
bool IsUntrustedLink(const std::filesystem::path& link);
// Gives a new file the permissions of the file it is about to replace (the name in the folder),
// and, where the process may, its owner and group; nothing to do when the name is free.
bool CopyOwnerAndMode(const CFolder& folder, const std::filesystem::path& targetName, const CFileHandle& file);

// What the link at the path names, as written in it (relative to the link's folder, or full);
// nothing when the path names no link, with bFailed set when it names one that cannot be read.
// Symbolic links, and on Windows junctions too.
std::optional<std::filesystem::path> ReadLink(const std::filesystem::path& path, bool& bFailed);
// A path the system takes as written, which no working folder completes and whose text must not
// be tidied: a network share (\\server\share\...) or the system's own namespaces (\\?\..., \\.\...).
// Never on POSIX, where "//" is just "/".
bool IsPathTakenAsWritten(const std::filesystem::path& path);
// The path as the system names a file created under it: Windows drops the trailing dots and blanks
// of the last name ("out.bin." makes "out.bin"), except in a \\?\ path; elsewhere unchanged.
std::filesystem::path NameAsCreated(const std::filesystem::path& path);
// The path in the plain form that names the same file, so that where one path lies from another
// shows whatever form each was given in: on Windows "\\?\C:\a", "\\.\C:\a" and "c:\a" are "C:\a",
// and "\\?\UNC\host\share\a" is "\\host\share\a"; a \\?\ path stays as it is where a name in it
// would name another file without the prefix ("/", ".", "..", trailing dots or blanks, a device's
// name). Unchanged on POSIX.
std::filesystem::path PlainSpelling(const std::filesystem::path& path);
// The path as files that move between systems hold it: "/" between its parts, which both systems
// read, but in a \\?\ path, where "/" is no separator. Unchanged on POSIX, where "\" is in a name.
std::filesystem::path PortableSpelling(const std::filesystem::path& path);
// A name the system keeps for a device in every folder (NUL, CON, COM1, also "nul.bin" and
// "Con .txt" on Windows): no file of that name can be made. Never on POSIX.
bool IsDeviceName(const std::filesystem::path& name);
// The first character of the name that the system keeps out of file names: on Windows < > : " | ?
// * and the control characters, where a ':' would write a stream of another file rather than a
// file. Never on POSIX, where a name holds any character but '/'.
std::optional<char> ReservedNameCharacter(const std::filesystem::path& name);
// True when another program has the existing file open in a way that keeps it from being
// replaced now (Windows); never where an open file can always be replaced (POSIX).
bool IsHeldByAnotherProgram(const CFolder& folder, const std::filesystem::path& name);

// Why the call of this layer that just failed on this thread failed, as the system tells it: a
// full disk (a quota and a file-size limit count as one) or any other reason, in the system's words,
// with the portable condition it stands for where the system's code maps to one.
struct SFailure {
    bool bNoSpace = false;
    std::string strReason;
    std::error_condition condition;
};
SFailure LastFailure();

// A temporary file that an interruption (Ctrl+C, a termination or hang-up request, closing the
// console) removes before the process ends as that interruption ends it. Its name is recorded in
// full when it is created, so the removal needs no memory and takes no lock. A file-size limit no
// longer ends the process either: the write fails instead.
class CInterruptGuard {
public:
    CInterruptGuard() = default;
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;
    ~CInterruptGuard() { Release(); }

    // False when every slot is taken; the file is then left to the next build's clean-up.
    bool Protect(const CFolder& folder, const std::filesystem::path& name);
    // The file is gone or committed: an interruption leaves it alone from now on.
    void Release();

private:
    int m_nSlot = -1;
};

// For tests: while set, a write that would take any file past nBytes fails as on a full disk.
// std::nullopt lifts the limit.
void LimitFileSize(std::optional<std::uint64_t> nBytes);

}  // namespace corva::os
