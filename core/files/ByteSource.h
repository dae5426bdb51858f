#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "core/files/FileIo.h"

namespace corva {

// Bytes read by position, so an image can be examined a record at a time from a file or from
// memory (a fuzzer's input) without holding it whole.
class IByteSource {
public:
    virtual ~IByteSource() = default;
    virtual std::uint64_t Length() const = 0;
    // Reads up to nCount bytes at nPos; fewer, or none, past the end.
    virtual std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const = 0;
};

class CMemoryByteSource : public IByteSource {
public:
    explicit CMemoryByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t Length() const override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override;

private:
    std::span<const std::uint8_t> m_bytes;
};

// Another source's bytes, telling an observer of each read where it was and how many bytes it
// got: how far a pass over an image has come.
class CObservedByteSource : public IByteSource {
public:
    using Observer = std::function<void(std::uint64_t nPos, std::size_t nCount)>;
    CObservedByteSource(const IByteSource& source, Observer observer) : m_source(source), m_observer(std::move(observer)) {}
    std::uint64_t Length() const override { return m_source.Length(); }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override;

private:
    const IByteSource& m_source;
    Observer m_observer;
};

class CFileByteSource : public IByteSource {
public:
    // False when the path names no regular file or it cannot be opened.
    bool Open(const std::string& strPath) { return m_file.Open(strPath); }
    std::uint64_t Length() const override { return m_file.GetLength(); }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override
    {
        return m_file.ReadAt(nPos, pBuffer, nCount);
    }
    // The open file, for slices of what was examined.
    const CInputFile& File() const { return m_file; }
    // Reads another open file from now on: the bytes decoded from the one opened.
    void Assign(CInputFile file) { m_file = std::move(file); }

private:
    CInputFile m_file;
};

}  // namespace corva
