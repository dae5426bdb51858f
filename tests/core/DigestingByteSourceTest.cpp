#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "core/base/Sha256.h"
#include "core/image/DigestingByteSource.h"

namespace corva {
namespace {

// The bytes of another source up to nReadable, though it claims more (a file cut short while it
// is read); counts every byte it hands out.
class CCountingSource : public IByteSource {
public:
    CCountingSource(const IByteSource& source, std::uint64_t nReadable) : m_source(source), m_nReadable(nReadable) {}
    std::uint64_t Length() const override { return m_source.Length(); }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override
    {
        if (nPos >= m_nReadable) {
            return 0;
        }
        const std::size_t nGot = m_source.ReadAt(nPos, pBuffer, static_cast<std::size_t>(std::min<std::uint64_t>(nCount, m_nReadable - nPos)));
        m_nHandedOut += nGot;
        return nGot;
    }
    std::uint64_t HandedOut() const { return m_nHandedOut; }

private:
    const IByteSource& m_source;
    std::uint64_t m_nReadable;
    mutable std::uint64_t m_nHandedOut = 0;
};

std::string Sha256Of(const std::vector<std::uint8_t>& bytes, std::size_t nCount)
{
    CSha256 sha256;
    sha256.Update(bytes.data(), nCount);
    return HexText(sha256.Final());
}

// Whatever the reads, the digest is the whole file's, each read gets the file's own bytes, and a
// pass that goes forward, gaps and overlaps included, reads no byte twice.
TEST(DigestingByteSource, GivesTheWholeFilesDigestWhateverTheReadsWere)
{
    // Over three of its buffers, at an odd length.
    std::vector<std::uint8_t> bytes((std::size_t{3} << 20) + 12345);
    std::mt19937 rng(11);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(rng());
    }
    const std::uint64_t nLength = bytes.size();
    const std::string strWhole = Sha256Of(bytes, bytes.size());
    using Reads = std::vector<std::pair<std::uint64_t, std::size_t>>;
    struct Case {
        const char* pszName;
        Reads reads;
        bool bForward;  // every byte is read from the source once
    };
    Reads chunks;
    for (std::uint64_t nPos = 0; nPos < nLength; nPos += 65521) {
        chunks.emplace_back(nPos, 65521);
    }
    const Case kCases[] = {
        {"no read", {}, true},
        {"forward in odd chunks, the last past the end", chunks, true},
        {"forward with gaps", {{100, 5000}, {(std::size_t{1} << 20) - 7, 300000}, {nLength - 10, 10}}, true},
        {"overlapping", {{0, 70000}, {50000, 70000}, {60000, 2000000}, {60000, 10}}, true},
        {"backward", {{nLength - 4096, 4096}, {2000000, 4096}, {0, 4096}}, false},
        {"past the end", {{nLength, 100}, {nLength + 5, 1}}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CMemoryByteSource memory(bytes);
        const CCountingSource counted(memory, nLength);
        const CDigestingByteSource digesting(counted);
        for (const auto& [nPos, nCount] : c.reads) {
            std::vector<std::uint8_t> got(nCount);
            const std::size_t nGot = digesting.ReadAt(nPos, got.data(), nCount);
            ASSERT_EQ(nGot, nPos >= nLength ? 0 : std::min<std::uint64_t>(nCount, nLength - nPos));
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(nGot),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(std::min(nPos, nLength))));
        }
        const ImageDigest digest = digesting.Finish();
        EXPECT_EQ(digest, (ImageDigest{strWhole, nLength}));
        EXPECT_EQ(digesting.Finish(), digest);
        if (c.bForward) {
            // Beside what the reads themselves asked for, each byte no read covered is read once.
            std::uint64_t nAsked = 0;
            std::vector<bool> covered(bytes.size());
            for (const auto& [nPos, nCount] : c.reads) {
                for (std::uint64_t i = nPos; i < nLength && i < nPos + nCount; ++i) {
                    ++nAsked;
                    covered[i] = true;
                }
            }
            const auto nUncovered = static_cast<std::uint64_t>(std::count(covered.begin(), covered.end(), false));
            EXPECT_EQ(counted.HandedOut(), nAsked + nUncovered);
        }
    }
}

// A file cut short as it is read: the digest is of the bytes up to the first read that came back
// empty, as a manifest's check of the whole file takes it, whether or not a read went past the cut.
TEST(DigestingByteSource, AFileCutShortIsHashedUpToWhereItsReadsEnd)
{
    std::vector<std::uint8_t> bytes((std::size_t{2} << 20) + 99);
    std::mt19937 rng(12);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(rng());
    }
    const std::size_t nReadable = (std::size_t{1} << 20) + 17;
    const CMemoryByteSource memory(bytes);
    for (const bool bReadPastTheCut : {false, true}) {
        SCOPED_TRACE(bReadPastTheCut);
        const CCountingSource cut(memory, nReadable);
        const CDigestingByteSource digesting(cut);
        if (bReadPastTheCut) {
            std::vector<std::uint8_t> buffer(4096);
            EXPECT_EQ(digesting.ReadAt(nReadable + 10, buffer.data(), buffer.size()), 0U);
            EXPECT_EQ(digesting.ReadAt(nReadable - 10, buffer.data(), buffer.size()), 10U);
        }
        EXPECT_EQ(digesting.Finish(), (ImageDigest{Sha256Of(bytes, nReadable), nReadable}));
    }
    EXPECT_EQ(DigestOfWhole(CCountingSource(memory, nReadable)), (ImageDigest{Sha256Of(bytes, nReadable), nReadable}));
}

}  // namespace
}  // namespace corva
