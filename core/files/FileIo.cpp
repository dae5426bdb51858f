#include "core/files/FileIo.h"

#include <algorithm>
#include <filesystem>

namespace corva {

bool CInputFile::Open(const std::string& strPath)
{
    m_file = std::make_shared<const os::CFileHandle>(os::OpenRegularFileForReading(PathFromUtf8(strPath)));
    m_nBase = 0;
    m_sliceLength.reset();
    return m_file->IsOpen();
}

CInputFile CInputFile::Slice(std::uint64_t nOffset, std::uint64_t nLength) const
{
    CInputFile slice;
    slice.m_file = m_file;
    slice.m_nBase = m_nBase + std::min(nOffset, GetLength());
    slice.m_sliceLength = std::min(nLength, GetLength() - std::min(nOffset, GetLength()));
    return slice;
}

std::uint64_t CInputFile::GetLength() const
{
    if (!IsOpen()) {
        return 0;
    }
    const std::uint64_t nFile = os::FileLength(*m_file).value_or(0);
    const std::uint64_t nAfterBase = nFile - std::min(m_nBase, nFile);
    return m_sliceLength ? std::min(*m_sliceLength, nAfterBase) : nAfterBase;
}

std::size_t CInputFile::ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount, bool* pbFailed) const
{
    if (m_sliceLength) {
        nCount = static_cast<std::size_t>(std::min<std::uint64_t>(nCount, *m_sliceLength - std::min(nPos, *m_sliceLength)));
    }
    std::size_t nDone = 0;
    auto* pBytes = static_cast<unsigned char*>(pBuffer);
    while (IsOpen() && nDone < nCount) {
        const std::ptrdiff_t n = os::ReadAt(*m_file, m_nBase + nPos + nDone, pBytes + nDone, nCount - nDone);
        if (n <= 0) {
            if (n < 0 && pbFailed) {
                *pbFailed = true;
            }
            break;
        }
        nDone += static_cast<std::size_t>(n);
    }
    return nDone;
}

void CInputFile::Close()
{
    m_file.reset();
    m_nBase = 0;
    m_sliceLength.reset();
}

void ReadAvailableWordBytes(const CInputFile& file, std::uint64_t nPos, std::uint32_t& dwWord)
{
    unsigned char abBytes[4];
    const std::size_t nRead = file.ReadAt(nPos, abBytes, sizeof abBytes);
    for (std::size_t k = 0; k < nRead; ++k) {
        // Bytes 11 22 read into 0xAABBCCDD give 0xAABBCC11, then 0xAABB2211.
        dwWord = (dwWord & ~(0xFFU << (8 * k))) | (static_cast<std::uint32_t>(abBytes[k]) << (8 * k));
    }
}

bool PathExists(const std::string& strPath)
{
    std::error_code ec;
    // A lookup that fails gives false instead of throwing.
    return std::filesystem::exists(PathFromUtf8(strPath), ec);
}

std::filesystem::path PathFromUtf8(const std::string& strPath)
{
    // The char8_t string marks the bytes as UTF-8; Windows would read plain char in its own code
    // page.
    return std::filesystem::path(std::u8string(strPath.begin(), strPath.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string str = path.u8string();
    return std::string(str.begin(), str.end());
}

std::optional<std::int64_t> LastWriteTicks(const std::string& strPath)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(PathFromUtf8(strPath), error);
    if (error) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(time.time_since_epoch().count());
}

std::string FileNameOf(const std::string& strPath)
{
    return Utf8FromPath(PathFromUtf8(strPath).filename());
}

}  // namespace corva
