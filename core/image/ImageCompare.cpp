#include "core/image/ImageCompare.h"

#include <algorithm>
#include <cstring>

namespace corva {

namespace {

const std::string kNoRegion;

}  // namespace

const std::string& CImageComparer::OwnerOf(std::uint64_t nAddress) const
{
    const auto Covers = [nAddress](const CompareRegion& region) { return region.nStart <= nAddress && nAddress < region.nEnd; };
    for (const CompareRegion& region : m_regions) {
        if (region.bRecord && Covers(region)) {
            return region.strName;
        }
    }
    for (auto it = m_regions.rbegin(); it != m_regions.rend(); ++it) {
        if (!it->bRecord && Covers(*it)) {
            return it->strName;
        }
    }
    return kNoRegion;
}

void CImageComparer::Count(std::uint64_t nAddress, std::optional<std::uint8_t> expected, std::optional<std::uint8_t> found)
{
    const std::string& strOwner = OwnerOf(nAddress);
    if (!m_result.first) {
        m_result.first = FirstDifference{strOwner, nAddress, expected, found};
    }
    const auto it = std::find_if(m_result.differences.begin(), m_result.differences.end(),
                                 [&](const RegionDifference& difference) { return difference.strName == strOwner; });
    if (it == m_result.differences.end()) {
        m_result.differences.push_back({strOwner, 1});
    } else {
        ++it->nDiffering;
    }
}

bool CImageComparer::Feed(const std::uint8_t* pData, std::size_t nCount)
{
    // The image given is read in pieces small enough to stay in the cache beside the chunk, and
    // compared a block at a time: equal images cost a read and a memcmp a piece, and only a block
    // that differs is gone through byte by byte.
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    constexpr std::size_t kBlock = 4096;
    m_buffer.resize(std::min(kPiece, std::max(m_buffer.size(), nCount)));
    const std::uint64_t nFoundLength = m_nFoundLength;
    const std::size_t nWant =
        m_nPos < nFoundLength ? static_cast<std::size_t>(std::min<std::uint64_t>(nCount, nFoundLength - m_nPos)) : 0;
    std::size_t nGot = 0;
    while (nGot < nWant) {
        const std::size_t nAsk = std::min(m_buffer.size(), nWant - nGot);
        const std::size_t nRead = m_found.ReadAt(m_nPos + nGot, m_buffer.data(), nAsk);
        for (std::size_t nBlock = 0; nBlock < nRead; nBlock += kBlock) {
            const std::size_t nEnd = std::min(nRead, nBlock + kBlock);
            if (std::memcmp(m_buffer.data() + nBlock, pData + nGot + nBlock, nEnd - nBlock) == 0) {
                continue;
            }
            for (std::size_t i = nBlock; i < nEnd; ++i) {
                if (m_buffer[i] != pData[nGot + i]) {
                    Count(m_nPos + nGot + i, pData[nGot + i], m_buffer[i]);
                }
            }
        }
        nGot += nRead;
        if (nRead != nAsk) {
            m_result.bReadFailed = true;
            break;
        }
    }
    for (std::size_t i = nGot; i < nCount; ++i) {
        Count(m_nPos + i, pData[i], std::nullopt);
    }
    m_nPos += nCount;
    return true;
}

CompareResult CImageComparer::Finish()
{
    m_result.nExpectedLength = m_nPos;
    m_result.nFoundLength = m_nFoundLength;
    // Bytes past the expected image: the first of them, and how many, without reading them all.
    if (m_result.nFoundLength > m_nPos) {
        std::uint8_t bFound = 0;
        const bool bRead = m_found.ReadAt(m_nPos, &bFound, 1) == 1;
        if (!m_result.first) {
            m_result.first = FirstDifference{kNoRegion, m_nPos, std::nullopt,
                                             bRead ? std::optional<std::uint8_t>(bFound) : std::nullopt};
        }
        m_result.nPastEnd = m_result.nFoundLength - m_nPos;
    }
    return m_result;
}

}  // namespace corva
