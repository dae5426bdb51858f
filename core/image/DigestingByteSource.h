#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Sha256.h"
#include "core/files/ByteSource.h"
#include "core/image/DigestWorker.h"

namespace corva {

// A file's SHA-256 (lowercase hex) and the bytes it was taken over.
struct ImageDigest {
    std::string strSha256;
    std::uint64_t nLength = 0;
    bool operator==(const ImageDigest&) const = default;
};

// Another source's bytes, hashed in order as reads go through it, on a core of its own where
// there is one: a pass that goes forward through a file anyway hashes it whole from one read of
// each byte. A read past the bytes hashed so far first hashes the bytes it skips; a read behind
// them hashes nothing. Reads from one thread only.
class CDigestingByteSource : public IByteSource {
public:
    explicit CDigestingByteSource(const IByteSource& source);
    std::uint64_t Length() const override { return m_source.Length(); }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override;

    // The digest of the whole file, up to where a read of it first came back empty: what no read
    // has hashed yet is read now.
    ImageDigest Finish() const;

private:
    // Hashes bytes that follow the ones hashed so far.
    void Take(const std::uint8_t* pData, std::size_t nCount) const;
    void PostBuffer() const;
    // Reads and hashes the bytes up to nEnd; false when a read comes back empty first.
    bool HashUpTo(std::uint64_t nEnd) const;

    const IByteSource& m_source;
    mutable CDigestWorker m_worker;
    mutable CSha256 m_sha256;
    // The worker hashes one while the other fills.
    mutable std::array<std::vector<std::uint8_t>, 2> m_buffers;
    mutable std::size_t m_nBuffer = 0;
    mutable std::size_t m_nFilled = 0;
    mutable std::uint64_t m_nHashed = 0;
    mutable bool m_bEnded = false;  // a read at m_nHashed came back empty
};

// The digest of a whole file, read once.
ImageDigest DigestOfWhole(const IByteSource& source);

}  // namespace corva
