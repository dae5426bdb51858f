#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>
#include <string>

#include "core/PlatformFile.h"

namespace corva::platform {

namespace {

// ReadFile and WriteFile take a 32-bit count; larger requests go in pieces.
constexpr std::size_t kMaxTransfer = 1U << 30;

// Set only by tests; the largest value means no limit.
std::atomic<std::uint64_t> g_nFileSizeLimit{UINT64_MAX};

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

// The temporary files a console interruption removes. The handler runs on a thread of its own;
// a slot's path is written before the slot is published, and the handler reads published ones.
struct SGuardSlot {
    std::atomic<bool> bTaken{false};
    std::atomic<bool> bPublished{false};
    wchar_t szPath[1024] = {};
};
constexpr int kGuardSlots = 8;
SGuardSlot g_guardSlots[kGuardSlots];

BOOL WINAPI OnConsoleInterrupt(DWORD nEvent)
{
    switch (nEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The writer opened the file sharing deletion, so it goes when the process closes it.
        for (SGuardSlot& slot : g_guardSlots) {
            if (slot.bPublished.load()) {
                ::DeleteFileW(slot.szPath);
            }
        }
        break;
    default:
        break;
    }
    // Not handled here: the system's own handler ends the process as it always does.
    return FALSE;
}

std::string Utf8FromWide(const wchar_t* pszText, int nLength)
{
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, pszText, nLength, nullptr, 0, nullptr, nullptr);
    std::string strText(static_cast<std::size_t>(std::max(nBytes, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pszText, nLength, strText.data(), nBytes, nullptr, nullptr);
    return strText;
}

}  // namespace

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
    m_handle = Adopt(::CreateFileW(folder.empty() ? L"." : folder.c_str(), GENERIC_READ,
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
    CFileHandle file = Adopt(::CreateFileW(path.c_str(), GENERIC_READ,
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
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(nPos);
    at.OffsetHigh = static_cast<DWORD>(nPos >> 32);
    DWORD nRead = 0;
    if (!::ReadFile(Handle(file), pBuffer, static_cast<DWORD>(std::min(nCount, kMaxTransfer)), &nRead, &at)) {
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(nRead);
}

ECreateResult CreateNewFile(const CFolder& folder, const std::filesystem::path& name, CFileHandle& file)
{
    file = Adopt(::CreateFileW(InFolder(folder, name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.IsOpen()) {
        return ECreateResult::kCreated;
    }
    const DWORD nError = ::GetLastError();
    return nError == ERROR_FILE_EXISTS || nError == ERROR_ALREADY_EXISTS ? ECreateResult::kExists
                                                                        : ECreateResult::kFailed;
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

// Windows has no call that starts write-back without waiting; the final flush does it all.
void StartWriteBack(const CFileHandle&, std::uint64_t, std::uint64_t) {}

bool FlushFile(const CFileHandle& file)
{
    return ::FlushFileBuffers(Handle(file)) != 0;
}

bool MoveOver(const CFolder& folder, const std::filesystem::path& source, const std::filesystem::path& target)
{
    // Write-through: the call returns only once the move is on the disk, which makes a folder flush
    // unnecessary.
    return ::MoveFileExW(InFolder(folder, source).c_str(), InFolder(folder, target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const CFolder& folder, const std::filesystem::path& name)
{
    return ::DeleteFileW(InFolder(folder, name).c_str()) != 0;
}

void FlushFolder(const CFolder&) {}

unsigned long CurrentProcessId()
{
    return ::GetCurrentProcessId();
}

bool ProcessExists(unsigned long nProcessId)
{
    HANDLE hProcess = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(nProcessId));
    if (!hProcess) {
        // Access denied still means that the process is there.
        return ::GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD nExitCode = 0;
    const bool bRunning = !::GetExitCodeProcess(hProcess, &nExitCode) || nExitCode == STILL_ACTIVE;
    ::CloseHandle(hProcess);
    return bRunning;
}

std::optional<SFileIdentity> PathIdentity(const std::filesystem::path& path)
{
    const CFileHandle file = Adopt(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return FileIdentity(file);
}

// Windows keeps permissions in the folder's inherited access list, which the new file gets too;
// what a user sets on one file are its attributes. Read-only is not carried over: the new file
// must stay writable until it is complete, and a read-only target is not replaced anyway.
bool CopyOwnerAndMode(const CFolder& folder, const std::filesystem::path& targetName, const CFileHandle& file)
{
    const DWORD nAttributes = ::GetFileAttributesW(InFolder(folder, targetName).c_str());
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

SFailure LastFailure()
{
    const DWORD nError = ::GetLastError();
    wchar_t* pszMessage = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, nError, 0,
        reinterpret_cast<wchar_t*>(&pszMessage), 0, nullptr);
    std::string strReason = nLength != 0 ? Utf8FromWide(pszMessage, static_cast<int>(nLength)) : std::to_string(nError);
    ::LocalFree(pszMessage);
    while (!strReason.empty() && (strReason.back() == '\n' || strReason.back() == '\r' || strReason.back() == ' ')) {
        strReason.pop_back();
    }
    // ERROR_DISK_QUOTA_EXCEEDED, which not every SDK's headers name.
    constexpr DWORD kQuotaExceeded = 1295;
    const bool bNoSpace = nError == ERROR_DISK_FULL || nError == ERROR_HANDLE_DISK_FULL || nError == kQuotaExceeded;
    return {bNoSpace, strReason};
}

bool CInterruptGuard::Protect(const CFolder& folder, const std::filesystem::path& name)
{
    Release();
    std::error_code ec;
    const std::wstring strPath = std::filesystem::absolute(InFolder(folder, name), ec).native();
    if (ec || strPath.size() >= std::size(g_guardSlots[0].szPath)) {
        return false;
    }
    static std::once_flag s_once;
    std::call_once(s_once, [] { ::SetConsoleCtrlHandler(OnConsoleInterrupt, TRUE); });
    for (int n = 0; n < kGuardSlots; ++n) {
        SGuardSlot& slot = g_guardSlots[n];
        if (!slot.bTaken.exchange(true)) {
            std::wmemcpy(slot.szPath, strPath.c_str(), strPath.size() + 1);
            slot.bPublished.store(true);
            m_nSlot = n;
            return true;
        }
    }
    return false;
}

void CInterruptGuard::Release()
{
    if (m_nSlot >= 0) {
        g_guardSlots[m_nSlot].bPublished.store(false);
        g_guardSlots[m_nSlot].bTaken.store(false);
        m_nSlot = -1;
    }
}

// Windows has no per-process file-size limit, so the limit is kept here and Write honours it.
void LimitFileSize(std::optional<std::uint64_t> nBytes)
{
    g_nFileSizeLimit = nBytes.value_or(UINT64_MAX);
}

}  // namespace corva::platform
