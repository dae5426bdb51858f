#include "core/image/ImageCompare.h"

#include <algorithm>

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
    m_buffer.resize(std::max(m_buffer.size(), nCount));
    const std::uint64_t nFoundLength = m_nFoundLength;
    std::size_t nGot = 0;
    if (m_nPos < nFoundLength) {
        const auto nWant = static_cast<std::size_t>(std::min<std::uint64_t>(nCount, nFoundLength - m_nPos));
        nGot = m_found.ReadAt(m_nPos, m_buffer.data(), nWant);
        m_result.bReadFailed = m_result.bReadFailed || nGot != nWant;
    }
    for (std::size_t i = 0; i < nCount; ++i) {
        if (i >= nGot) {
            Count(m_nPos + i, pData[i], std::nullopt);
        } else if (m_buffer[i] != pData[i]) {
            Count(m_nPos + i, pData[i], m_buffer[i]);
        }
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
