#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/files/OsFile.h"

namespace corva {

// A regular file opened for reading by its UTF-8 path, or a slice of one read as a file of its
// own. Reads report how many bytes they got, so that a caller never uses bytes that were not read.
class CInputFile {
public:
    CInputFile() = default;
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;
    CInputFile(CInputFile&& other) noexcept = default;
    CInputFile& operator=(CInputFile&& other) noexcept = default;

    // False when the path names no regular file or it cannot be opened.
    bool Open(const std::string& strPath);
    // Bytes [nOffset, nOffset + nLength) of this file, sharing its handle; shorter where the file
    // ends first.
    CInputFile Slice(std::uint64_t nOffset, std::uint64_t nLength) const;
    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    std::uint64_t GetLength() const;
    // Reads up to nCount bytes at nPos; fewer at the end of the file or on an error, which sets
    // *pbFailed when given.
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount, bool* pbFailed = nullptr) const;
    // Which file is open, whatever name opened it.
    std::optional<os::SFileIdentity> Identity() const
    {
        return IsOpen() ? os::FileIdentity(*m_file) : std::nullopt;
    }
    void Close();

private:
    std::shared_ptr<const os::CFileHandle> m_file;
    std::uint64_t m_nBase = 0;
    std::optional<std::uint64_t> m_sliceLength;  // a slice's length before the file's end cuts it
};

// Whether a UTF-8 path names anything at all, so that a file that cannot be opened is told apart
// as missing or as there but unreadable (a folder, a pipe, no permission).
bool PathExists(const std::string& strPath);

// Reads up to four bytes at nPos into the low-order bytes of dwWord, as a little-endian word;
// bytes past the end of the file leave the word's other bytes as they were.
void ReadAvailableWordBytes(const CInputFile& file, std::uint64_t nPos, std::uint32_t& dwWord);

// Paths travel through the program as UTF-8 strings; these convert at the file-system boundary so
// that blanks and non-ASCII names survive on every platform.
std::filesystem::path PathFromUtf8(const std::string& strPath);
std::string Utf8FromPath(const std::filesystem::path& path);

// When the file a UTF-8 path names last changed, in the file system's own ticks; nothing when it
// cannot be told. With the file's identity and length it tells whether a file changed since.
std::optional<std::int64_t> LastWriteTicks(const std::string& strPath);

// The file name of a UTF-8 path, extension included.
std::string FileNameOf(const std::string& strPath);

}  // namespace corva
