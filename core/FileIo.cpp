/*
 * Reads regular files at given positions through an owned POSIX descriptor, and converts between
 * UTF-8 strings and filesystem paths. Until Open succeeds, and again after Close or a move, the
 * object has length 0 and yields no bytes. pread leaves the file position alone, so reads can come
 * in any order.
 */
#include "core/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace corva {

CInputFile::CInputFile(CInputFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

CInputFile& CInputFile::operator=(CInputFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first; overwriting m_fd would leak it.
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

CInputFile::~CInputFile()
{
    Close();
}

bool CInputFile::Open(const std::string& strPath)
{
    Close();
    // Without O_NONBLOCK, opening a named pipe would wait for a writer that may never come; it is
    // refused below like any file that is not a regular one. For a regular file the flag does
    // nothing, and it is cleared anyway.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // F_SETFL replaces the status flags, so O_NONBLOCK goes; close-on-exec is a descriptor flag
    // and stays.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

std::uint64_t CInputFile::GetLength() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t CInputFile::ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const
{
    std::size_t nDone = 0;
    auto* pBytes = static_cast<unsigned char*>(pBuffer);
    while (m_fd >= 0 && nDone < nCount) {
        const ssize_t n = ::pread(m_fd, pBytes + nDone, nCount - nDone, static_cast<off_t>(nPos + nDone));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means end of file, so a count below nCount tells of the file's end or an error.
        if (n <= 0) {
            break;
        }
        nDone += static_cast<std::size_t>(n);
    }
    return nDone;
}

void CInputFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void ReadAvailableWordBytes(const CInputFile& file, std::uint64_t nPos, std::uint32_t& dwWord)
{
    unsigned char abBytes[4];
    const std::size_t nRead = file.ReadAt(nPos, abBytes, sizeof abBytes);
    for (std::size_t k = 0; k < nRead; ++k) {
        // Byte k replaces bits 8k to 8k+7, lowest first. With dwWord 0x11223344 and only AA BB
        // left in the file, the result is 0x1122BBAA: bytes past the end keep their old value.
        dwWord = (dwWord & ~(0xFFU << (8 * k))) | (static_cast<std::uint32_t>(abBytes[k]) << (8 * k));
    }
}

std::filesystem::path PathFromUtf8(const std::string& strPath)
{
    return std::filesystem::path(std::u8string(strPath.begin(), strPath.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string str = path.u8string();
    return std::string(str.begin(), str.end());
}

std::string FileNameOf(const std::string& strPath)
{
    return Utf8FromPath(PathFromUtf8(strPath).filename());
}

}  // namespace corva
