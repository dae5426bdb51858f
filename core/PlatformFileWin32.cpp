#include <windows.h>

#include <algorithm>
#include <atomic>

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

// Windows has no per-process file-size limit, so the limit is kept here and Write honours it.
void LimitFileSize(std::optional<std::uint64_t> nBytes)
{
    g_nFileSizeLimit = nBytes.value_or(UINT64_MAX);
}

}  // namespace corva::platform
