#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/files/InterruptSlots.h"
#include "core/files/OsFile.h"
#include "core/files/WideTextWin32.h"
#include "core/files/WindowsNames.h"

namespace corva::os {

namespace {

// ReadFile and WriteFile take a 32-bit count; larger requests go in pieces.
constexpr std::size_t kMaxTransfer = 1U << 30;

// Set only by tests; the largest value means no limit.
std::atomic<std::uint64_t> g_nFileSizeLimit{UINT64_MAX};
// A relaxed increment: no cost next to the system call it counts.
std::atomic<std::uint64_t> g_nReads{0};
thread_local std::uint64_t t_nReads = 0;

HANDLE Handle(const CFileHandle& file)
{
    return reinterpret_cast<HANDLE>(file.Native());
}

CFileHandle Adopt(HANDLE h)
{
    return CFileHandle(reinterpret_cast<std::intptr_t>(h));
}

std::optional<BY_HANDLE_FILE_INFORMATION> Information(const CFileHandle& file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsOpen() || !::GetFileInformationByHandle(Handle(file), &info)) {
        return std::nullopt;
    }
    return info;
}

std::filesystem::path InFolder(const CFolder& folder, const std::filesystem::path& name)
{
    return folder.Path() / name;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// "\\?\": the system takes the rest as it is, of any length, with no tidying at all.
bool IsVerbatim(const std::wstring& str)
{
    return str.starts_with(L"\\\\?\\");
}

// Whether a \\?\ path names something its plain form would not: the system tidies a plain path,
// and there "/" is part of a name, "\\\\" an empty one.
bool HasNameTidiedAway(const std::filesystem::path& path)
{
    const std::wstring& str = path.native();
    if (str.find(L'/') != std::wstring::npos || str.find(L"\\\\", 4) != std::wstring::npos) {
        return true;
    }
    return std::any_of(path.begin(), path.end(), [](const std::filesystem::path& part) {
        const std::wstring& strName = part.native();
        return strName == L"." || strName == L".." || strName.ends_with(L'.') || strName.ends_with(L' ') ||
               IsWindowsDeviceName(Utf8FromWide(strName));
    });
}

// The full path the system makes of a path when it opens it; empty when it cannot.
std::wstring FullSystemPath(const std::wstring& str)
{
    std::wstring strFull(::GetFullPathNameW(str.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD nLength = ::GetFullPathNameW(str.c_str(), static_cast<DWORD>(strFull.size()), strFull.data(), nullptr);
    if (nLength == 0 || nLength >= strFull.size()) {
        return {};
    }
    strFull.resize(nLength);
    return strFull;
}

// The path as handed to the system: most calls take at most MAX_PATH characters (folders 12 fewer)
// unless the path is in the \\?\ form, so a longer one is made full, as the system would, and
// given that form.
std::wstring SystemPath(const std::filesystem::path& path)
{
    const std::wstring& str = path.native();
    if (str.size() < MAX_PATH - 12 || IsVerbatim(str)) {
        return str.empty() ? L"." : str;
    }
    const std::wstring strFull = FullSystemPath(str);
    if (strFull.empty() || strFull.starts_with(L"\\\\.\\") || IsVerbatim(strFull)) {
        return strFull.empty() ? str : strFull;
    }
    if (strFull.starts_with(L"\\\\")) {
        // A network share: \\server\share\... becomes \\?\UNC\server\share\...
        return L"\\\\?\\UNC\\" + strFull.substr(2);
    }
    return L"\\\\?\\" + strFull;
}

// A slot holds the file's full path, so it needs nothing beside it; the handler runs on a thread
// of its own.
constinit CInterruptSlots<wchar_t, 1024, bool, false> g_guardSlots;

BOOL WINAPI OnConsoleInterrupt(DWORD nEvent)
{
    switch (nEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The writer opened the file sharing deletion, so it goes when the process closes it.
        g_guardSlots.RemovePublished([](bool, const wchar_t* pszPath) { ::DeleteFileW(pszPath); });
        break;
    default:
        break;
    }
    // Not handled here: the system's own handler ends the process as it always does.
    return FALSE;
}

}  // namespace

std::string Utf8FromWide(std::wstring_view text)
{
    const int nLength = static_cast<int>(text.size());
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), nLength, nullptr, 0, nullptr, nullptr);
    std::string strText(static_cast<std::size_t>(std::max(nBytes, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), nLength, strText.data(), nBytes, nullptr, nullptr);
    return strText;
}

std::wstring WideFromUtf8(std::string_view text)
{
    const int nLength = static_cast<int>(text.size());
    const int nUnits = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), nLength, nullptr, 0);
    std::wstring strWide(static_cast<std::size_t>(std::max(nUnits, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), nLength, strWide.data(), nUnits);
    return strWide;
}

bool CFileHandle::Close()
{
    if (m_nNative == kNone) {
        return true;
    }
    const bool bClosed = ::CloseHandle(reinterpret_cast<HANDLE>(m_nNative)) != 0;
    m_nNative = kNone;
    return bClosed;
}

bool CFolder::Open(const std::filesystem::path& folder)
{
    m_path = folder;
    // Held open without locking anything: others may still add, rename or remove files in it.
    m_handle = Adopt(::CreateFileW(SystemPath(folder).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const auto info = Information(m_handle);
    if (!info || !(info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        m_handle.Close();
        return false;
    }
    return true;
}

CFileHandle OpenRegularFileForReading(const std::filesystem::path& path)
{
    // Sharing everything lets other programs go on using the file, as they can on POSIX.
    CFileHandle file = Adopt(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Pipes and consoles are character or pipe types; a folder does not open without backup semantics.
    const auto info = Information(file);
    if (!info || ::GetFileType(Handle(file)) != FILE_TYPE_DISK || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {};
    }
    return file;
}

std::optional<std::uint64_t> FileLength(const CFileHandle& file)
{
    LARGE_INTEGER size{};
    if (!file.IsOpen() || !::GetFileSizeEx(Handle(file), &size)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<SFileIdentity> FileIdentity(const CFileHandle& file)
{
    const auto info = Information(file);
    if (!info) {
        return std::nullopt;
    }
    return SFileIdentity{info->dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
}

std::ptrdiff_t ReadAt(const CFileHandle& file, std::uint64_t nPos, void* pBuffer, std::size_t nCount)
{
    g_nReads.fetch_add(1, std::memory_order_relaxed);
    ++t_nReads;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(nPos);
    at.OffsetHigh = static_cast<DWORD>(nPos >> 32);
    DWORD nRead = 0;
    if (!::ReadFile(Handle(file), pBuffer, static_cast<DWORD>(std::min(nCount, kMaxTransfer)), &nRead, &at)) {
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(nRead);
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
    // DELETE access: the file is renamed by this handle, while it still holds the lock.
    file = Adopt(::CreateFileW(SystemPath(InFolder(folder, name)).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.IsOpen()) {
        return ECreateResult::kCreated;
    }
    const DWORD nError = ::GetLastError();
    return nError == ERROR_FILE_EXISTS || nError == ERROR_ALREADY_EXISTS ? ECreateResult::kExists
                                                                        : ECreateResult::kFailed;
}

// Byte 0, the range a POSIX build locks: a compatibility layer running this program there maps the
// lock onto the system's record locks, and a file server onto its own.
bool LockFile(const CFileHandle& file)
{
    OVERLAPPED at{};
    return ::LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) ||
           ::GetLastError() != ERROR_LOCK_VIOLATION;
}

bool NamesFile(const CFolder& folder, const std::filesystem::path& name, const CFileHandle& file)
{
    const CFileHandle named = Adopt(::CreateFileW(SystemPath(InFolder(folder, name)).c_str(), 0,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const auto namedIdentity = FileIdentity(named);
    return namedIdentity && namedIdentity == FileIdentity(file);
}

bool RemoveUnusedFile(const CFolder& folder, const std::filesystem::path& name)
{
    // Sharing nothing, the open fails while any program of this system has the file open, as a
    // live build has from the moment it creates it. The lock then stands for builds elsewhere.
    const CFileHandle file = Adopt(::CreateFileW(SystemPath(InFolder(folder, name)).c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const auto info = Information(file);
    OVERLAPPED at{};
    if (!info || (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        ::GetFileType(Handle(file)) != FILE_TYPE_DISK || !::LockFileEx(Handle(file), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(Handle(file), FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

bool IsLockHeld(const CFolder& folder, const std::filesystem::path& name)
{
    const CFileHandle file = Adopt(::CreateFileW(SystemPath(InFolder(folder, name)).c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) {
        // A file whose removal waits for its last handle refuses every open as "denied".
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    const auto info = Information(file);
    OVERLAPPED at{};
    if (!info || (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        ::GetFileType(Handle(file)) != FILE_TYPE_DISK) {
        return false;
    }
    if (!::LockFileEx(Handle(file), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return ::GetLastError() == ERROR_LOCK_VIOLATION;
    }
    ::UnlockFileEx(Handle(file), 0, 1, 0, &at);
    return false;
}

std::ptrdiff_t Write(const CFileHandle& file, const void* pData, std::size_t nCount)
{
    nCount = std::min(nCount, kMaxTransfer);
    if (const std::uint64_t nLimit = g_nFileSizeLimit.load(); nLimit != UINT64_MAX) {
        LARGE_INTEGER pos{};
        ::SetFilePointerEx(Handle(file), LARGE_INTEGER{}, &pos, FILE_CURRENT);
        const auto nPos = static_cast<std::uint64_t>(pos.QuadPart);
        if (nPos >= nLimit) {
            ::SetLastError(ERROR_DISK_FULL);
            return -1;
        }
        nCount = static_cast<std::size_t>(std::min<std::uint64_t>(nCount, nLimit - nPos));
    }
    DWORD nWritten = 0;
    if (!::WriteFile(Handle(file), pData, static_cast<DWORD>(nCount), &nWritten, nullptr) || nWritten == 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(nWritten);
}

std::ptrdiff_t WriteAt(const CFileHandle& file, std::uint64_t nPos, const void* pData, std::size_t nCount)
{
    nCount = std::min(nCount, kMaxTransfer);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(nPos);
    at.OffsetHigh = static_cast<DWORD>(nPos >> 32);
    DWORD nWritten = 0;
    if (!::WriteFile(Handle(file), pData, static_cast<DWORD>(nCount), &nWritten, &at) || nWritten == 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(nWritten);
}

// Windows has no call that starts write-back without waiting; the final flush does it all.
void StartWriteBack(const CFileHandle&, std::uint64_t, std::uint64_t) {}

bool FlushFile(const CFileHandle& file)
{
    return ::FlushFileBuffers(Handle(file)) != 0;
}

namespace {

// Renamed by its handle, so that the lock is held until the file has its new name: closed first,
// it would be a leftover any other build could remove before the move.
bool RenameByHandle(const CFolder& folder, const CFileHandle& file, const std::filesystem::path& target, bool bReplace)
{
    // The rename takes a full name; a long one in the form that has no length limit.
    const std::wstring strFull = FullSystemPath(InFolder(folder, target).native());
    if (strFull.empty()) {
        return false;
    }
    const std::wstring strTarget = SystemPath(strFull);
    // The system replaces no read-only file; the caller has decided to, so the mark moves to the
    // new file instead.
    const DWORD nTargetAttributes = bReplace ? ::GetFileAttributesW(strTarget.c_str()) : INVALID_FILE_ATTRIBUTES;
    const bool bReadOnly = nTargetAttributes != INVALID_FILE_ATTRIBUTES && (nTargetAttributes & FILE_ATTRIBUTE_READONLY);
    if (bReadOnly) {
        ::SetFileAttributesW(strTarget.c_str(), nTargetAttributes & ~FILE_ATTRIBUTE_READONLY);
    }
    const std::size_t nNameBytes = strTarget.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nNameBytes);
    auto* pRename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    pRename->ReplaceIfExists = bReplace ? TRUE : FALSE;
    pRename->RootDirectory = nullptr;
    pRename->FileNameLength = static_cast<DWORD>(nNameBytes);
    std::memcpy(pRename->FileName, strTarget.c_str(), nNameBytes);
    if (!::SetFileInformationByHandle(Handle(file), FileRenameInfo, pRename, static_cast<DWORD>(buffer.size()))) {
        const DWORD nError = ::GetLastError();
        if (bReadOnly) {
            ::SetFileAttributesW(strTarget.c_str(), nTargetAttributes);
        }
        ::SetLastError(nError);
        return false;
    }
    if (bReadOnly) {
        FILE_BASIC_INFO basic{};
        if (::GetFileInformationByHandleEx(Handle(file), FileBasicInfo, &basic, sizeof basic)) {
            basic.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_READONLY;
            ::SetFileInformationByHandle(Handle(file), FileBasicInfo, &basic, sizeof basic);
        }
    }
    return true;
}

}  // namespace

bool MoveOver(const CFolder& folder, const CFileHandle& file, const std::filesystem::path&,
              const std::filesystem::path& target)
{
    // A rename by handle has no write-through flag: flushing the file commits its new name too.
    return RenameByHandle(folder, file, target, true) && ::FlushFileBuffers(Handle(file)) != 0;
}

ECreateResult MoveToFreeName(const CFolder& folder, const CFileHandle& file, const std::filesystem::path&,
                             const std::filesystem::path& target)
{
    if (!RenameByHandle(folder, file, target, false)) {
        const DWORD nError = ::GetLastError();
        return nError == ERROR_FILE_EXISTS || nError == ERROR_ALREADY_EXISTS ? ECreateResult::kExists
                                                                            : ECreateResult::kFailed;
    }
    // The file has its name whatever the flush says: its bytes were on the disk before the move.
    ::FlushFileBuffers(Handle(file));
    return ECreateResult::kCreated;
}

bool RemoveFile(const CFolder& folder, const std::filesystem::path& name)
{
    return ::DeleteFileW(SystemPath(InFolder(folder, name)).c_str()) != 0;
}

// Listed by the system itself: the C runtime's listing loses a \\?\ folder and lists another.
std::vector<std::filesystem::path> RegularFileNames(const CFolder& folder)
{
    std::vector<std::filesystem::path> names;
    WIN32_FIND_DATAW found{};
    HANDLE hFind = ::FindFirstFileExW(SystemPath(folder.Path() / L"*").c_str(), FindExInfoBasic, &found,
                                      FindExSearchNameMatch, nullptr, 0);
    if (hFind == INVALID_HANDLE_VALUE) {
        return names;
    }
    constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    do {
        if (!(found.dwFileAttributes & kNotRegular)) {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    return names;
}

void FlushFolder(const CFolder&) {}

unsigned long CurrentProcessId()
{
    return ::GetCurrentProcessId();
}

std::optional<SFileIdentity> PathIdentity(const std::filesystem::path& path)
{
    const CFileHandle file = Adopt(::CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return FileIdentity(file);
}

bool IsReadOnlyFile(const std::filesystem::path& path)
{
    const DWORD nAttributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && !(nAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (nAttributes & FILE_ATTRIBUTE_READONLY);
}

// Windows has no folders that keep their files to their owners.
bool IsUntrustedLink(const std::filesystem::path&)
{
    return false;
}

// Windows keeps permissions in the folder's inherited access list, which the new file gets too;
// what a user sets on one file are its attributes. Read-only is not carried over here: the new
// file must stay writable until it is complete, so MoveOver sets it once the file is in place.
bool CopyOwnerAndMode(const CFolder& folder, const std::filesystem::path& targetName, const CFileHandle& file)
{
    const DWORD nAttributes = ::GetFileAttributesW(SystemPath(InFolder(folder, targetName)).c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD nError = ::GetLastError();
        return nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND;
    }
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO info{};
    info.FileAttributes = (nAttributes & kKept) != 0 ? (nAttributes & kKept) : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(Handle(file), FileBasicInfo, &info, sizeof info) != 0;
}

std::optional<std::filesystem::path> ReadLink(const std::filesystem::path& path, bool& bFailed)
{
    const CFileHandle link = Adopt(::CreateFileW(SystemPath(path).c_str(), 0,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                                 nullptr));
    const auto info = Information(link);
    if (!info || !(info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return std::nullopt;
    }
    // The reparse data as the kernel lays it out: a header, then for a symbolic link a word of
    // flags, then the names.
    struct SHeader {
        ULONG nTag;
        USHORT nDataLength;
        USHORT nReserved;
        USHORT nSubstituteOffset;
        USHORT nSubstituteLength;
        USHORT nPrintOffset;
        USHORT nPrintLength;
    };
    alignas(ULONG) unsigned char abData[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD nBytes = 0;
    SHeader header{};
    if (!::DeviceIoControl(Handle(link), FSCTL_GET_REPARSE_POINT, nullptr, 0, abData, sizeof abData, &nBytes, nullptr) ||
        nBytes < sizeof header + sizeof(ULONG)) {
        bFailed = true;
        return std::nullopt;
    }
    std::memcpy(&header, abData, sizeof header);
    std::size_t nNames = sizeof header;
    bool bRelative = false;
    if (header.nTag == IO_REPARSE_TAG_SYMLINK) {
        ULONG nFlags = 0;
        std::memcpy(&nFlags, abData + sizeof header, sizeof nFlags);
        bRelative = (nFlags & SYMLINK_FLAG_RELATIVE) != 0;
        nNames += sizeof nFlags;
    } else if (header.nTag != IO_REPARSE_TAG_MOUNT_POINT) {
        // Other reparse points (cloud files, deduplicated files) open as the files they are.
        return std::nullopt;
    }
    const std::size_t nFrom = nNames + header.nSubstituteOffset;
    if (nFrom + header.nSubstituteLength > nBytes) {
        bFailed = true;
        return std::nullopt;
    }
    std::wstring strTarget(header.nSubstituteLength / sizeof(wchar_t), L'\0');
    std::memcpy(strTarget.data(), abData + nFrom, strTarget.size() * sizeof(wchar_t));
    // "\??\C:\x" is the kernel's name of what Win32 calls "\\?\C:\x".
    if (!bRelative && strTarget.starts_with(L"\\??\\")) {
        strTarget[1] = L'\\';
    }
    return std::filesystem::path(strTarget);
}

bool IsPathTakenAsWritten(const std::filesystem::path& path)
{
    const std::wstring& str = path.native();
    return str.size() >= 2 && IsSeparator(str[0]) && IsSeparator(str[1]);
}

std::filesystem::path NameAsCreated(const std::filesystem::path& path)
{
    std::wstring str = path.native();
    const std::size_t nNameStart = str.find_last_of(L"\\/:") + 1;
    // "." and ".." stay what they are, and a \\?\ path is taken as written.
    if (IsVerbatim(str) || str.find_first_not_of(L". ", nNameStart) == std::wstring::npos) {
        return path;
    }
    str.erase(str.find_last_not_of(L". ") + 1);
    return str;
}

std::filesystem::path PlainSpelling(const std::filesystem::path& path)
{
    std::wstring str = path.native();
    // "\\?\", "\\.\", "//?/": the system's own namespace, which holds the drives and shares too.
    const bool bNamespace = str.size() >= 4 && IsSeparator(str[0]) && IsSeparator(str[1]) &&
                            (str[2] == L'?' || str[2] == L'.') && IsSeparator(str[3]);
    if (bNamespace) {
        if (IsVerbatim(str) && HasNameTidiedAway(path)) {
            return path;
        }
        const std::wstring strRest = str.substr(4);
        const bool bShare = strRest.size() > 4 && std::towupper(strRest[0]) == L'U' && std::towupper(strRest[1]) == L'N' &&
                            std::towupper(strRest[2]) == L'C' && IsSeparator(strRest[3]);
        const bool bDrive = strRest.size() > 2 && strRest[1] == L':' && IsSeparator(strRest[2]);
        if (bShare) {
            return L"\\\\" + strRest.substr(4);
        }
        if (!bDrive) {
            return path;
        }
        str = strRest;
    }
    // A drive letter in either case names one drive.
    if (str.size() >= 2 && str[1] == L':' && str[0] >= L'a' && str[0] <= L'z') {
        str[0] = static_cast<wchar_t>(str[0] - L'a' + L'A');
    }
    return str;
}

std::filesystem::path PortableSpelling(const std::filesystem::path& path)
{
    std::wstring str = path.native();
    if (!IsVerbatim(str)) {
        std::replace(str.begin(), str.end(), L'\\', L'/');
    }
    return str;
}

bool IsDeviceName(const std::filesystem::path& name)
{
    return IsWindowsDeviceName(Utf8FromWide(name.filename().native()));
}

std::optional<char> ReservedNameCharacter(const std::filesystem::path& name)
{
    return WindowsReservedCharacter(Utf8FromWide(name.filename().native()));
}

// Replacing a file is deleting its name: a program that opened the file without sharing deletion
// (most do) holds it until it closes it, and the system refuses an open for deletion meanwhile.
bool IsHeldByAnotherProgram(const CFolder& folder, const std::filesystem::path& name)
{
    const CFileHandle file = Adopt(::CreateFileW(SystemPath(InFolder(folder, name)).c_str(), DELETE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !file.IsOpen() && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

namespace {

// The Windows codes a file operation commonly fails with, as the portable conditions they mean;
// the C++ library does not map them everywhere.
std::error_condition PortableCondition(DWORD nError)
{
    switch (nError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return std::make_error_condition(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
        return std::make_error_condition(std::errc::permission_denied);
    case ERROR_WRITE_PROTECT:
        return std::make_error_condition(std::errc::read_only_file_system);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_condition(std::errc::no_space_on_device);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::make_error_condition(std::errc::filename_too_long);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::make_error_condition(std::errc::device_or_resource_busy);
    default:
        return std::system_category().default_error_condition(static_cast<int>(nError));
    }
}

}  // namespace

SFailure LastFailure()
{
    const DWORD nError = ::GetLastError();
    wchar_t* pszMessage = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, nError, 0,
        reinterpret_cast<wchar_t*>(&pszMessage), 0, nullptr);
    std::string strReason = nLength != 0 ? Utf8FromWide({pszMessage, nLength}) : std::to_string(nError);
    ::LocalFree(pszMessage);
    while (!strReason.empty() && (strReason.back() == '\n' || strReason.back() == '\r' || strReason.back() == ' ')) {
        strReason.pop_back();
    }
    // ERROR_DISK_QUOTA_EXCEEDED, which not every SDK's headers name.
    constexpr DWORD kQuotaExceeded = 1295;
    const bool bNoSpace = nError == ERROR_DISK_FULL || nError == ERROR_HANDLE_DISK_FULL || nError == kQuotaExceeded;
    return {bNoSpace, strReason, PortableCondition(nError)};
}

bool CInterruptGuard::Protect(const CFolder& folder, const std::filesystem::path& name)
{
    Release();
    const std::wstring strFull = FullSystemPath(InFolder(folder, name).native());
    const std::wstring strPath = strFull.empty() ? strFull : SystemPath(strFull);
    if (strPath.empty() || !g_guardSlots.Fits(strPath.size())) {
        return false;
    }
    static std::once_flag s_once;
    std::call_once(s_once, [] { ::SetConsoleCtrlHandler(OnConsoleInterrupt, TRUE); });
    m_nSlot = g_guardSlots.Take(strPath.c_str(), strPath.size(), true);
    return m_nSlot >= 0;
}

void CInterruptGuard::Release()
{
    if (m_nSlot >= 0) {
        g_guardSlots.Free(std::exchange(m_nSlot, -1));
    }
}

// Windows has no per-process file-size limit, so the limit is kept here and Write honours it.
void LimitFileSize(std::optional<std::uint64_t> nBytes)
{
    g_nFileSizeLimit = nBytes.value_or(UINT64_MAX);
}

}  // namespace corva::os
