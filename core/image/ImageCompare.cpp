#include "core/image/ImageCompare.h"

#include <algorithm>
#include <cstring>

#include "core/base/ByteCompare.h"
#include "core/base/NumberText.h"
#include "core/image/LayoutMap.h"
#include "core/image/Manifest.h"

namespace corva {

namespace {

// The record lying over the address, else the last row over it.
std::size_t OwnerAt(const std::vector<CompareRegion>& regions, std::uint64_t nAddress, std::size_t nNone)
{
    const auto Covers = [nAddress](const CompareRegion& region) { return region.nStart <= nAddress && nAddress < region.nEnd; };
    // Where records overlap, the first in the list wins; among rows it is the last.
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].bRecord && Covers(regions[i])) {
            return i;
        }
    }
    for (std::size_t i = regions.size(); i-- > 0;) {
        if (!regions[i].bRecord && Covers(regions[i])) {
            return i;
        }
    }
    return nNone;
}

}  // namespace

CImageComparer::CImageComparer(const IByteSource& found, std::vector<CompareRegion> regions)
    : m_found(found), m_nFoundLength(found.Length()), m_regions(std::move(regions))
{
    // The owner only changes where a region starts or ends, so it is worked out once per stretch.
    for (const CompareRegion& region : m_regions) {
        m_cuts.push_back(region.nStart);
        m_cuts.push_back(region.nEnd);
    }
    std::sort(m_cuts.begin(), m_cuts.end());
    m_cuts.erase(std::unique(m_cuts.begin(), m_cuts.end()), m_cuts.end());
    // A row [0, 100) with a record [20, 30) gives the cuts 0, 20, 30, 100 and the owners row,
    // record, row, none.
    for (std::uint64_t nCut : m_cuts) {
        m_owners.push_back(OwnerAt(m_regions, nCut, kNoRegion));
    }
    // The extra slot at the end is for the fill, which has no region index. In this table
    // kNoRegion means that no difference has been seen there yet.
    m_differenceOf.assign(m_regions.size() + 1, kNoRegion);
    m_result.regions.resize(m_regions.size());
}

std::size_t CImageComparer::OwnerOf(std::uint64_t nAddress) const
{
    // Finds the first cut beyond the address and steps back one. With the cuts 0, 20, 30, 100,
    // address 25 finds 30 and takes the owner at 20. An address before the first cut belongs to
    // the fill.
    const auto it = std::upper_bound(m_cuts.begin(), m_cuts.end(), nAddress);
    return it == m_cuts.begin() ? kNoRegion : m_owners[static_cast<std::size_t>(it - m_cuts.begin()) - 1];
}

void CImageComparer::NoteFirst(std::uint64_t nAddress, std::optional<std::uint8_t> expected, std::optional<std::uint8_t> found)
{
    if (!m_result.first) {
        const std::size_t nOwner = OwnerOf(nAddress);
        const bool bOwned = nOwner != kNoRegion;
        // Only bytes past the expected image's end have no expected byte.
        const PartId unowned{expected ? PartKind::Fill : PartKind::PastEnd, 0, std::nullopt};
        m_result.first = FirstDifference{bOwned ? m_regions[nOwner].strName : std::string(), nAddress, expected, found,
                                         bOwned ? std::optional<std::size_t>(nOwner) : std::nullopt,
                                         bOwned ? m_regions[nOwner].id : unowned};
    }
}

void CImageComparer::Count(std::uint64_t nAddress, std::uint64_t nCount, std::size_t nOwner)
{
    std::size_t& nPlace = m_differenceOf[nOwner == kNoRegion ? m_regions.size() : nOwner];
    if (nPlace == kNoRegion) {
        nPlace = m_result.differences.size();
        m_result.differences.push_back({nOwner == kNoRegion ? std::string() : m_regions[nOwner].strName, 0,
                                        nOwner == kNoRegion ? PartId{} : m_regions[nOwner].id});
    }
    m_result.differences[nPlace].nDiffering += nCount;
    if (nOwner == kNoRegion) {
        return;
    }
    RegionCount& count = m_result.regions[nOwner];
    count.nDiffering += nCount;
    if (!count.first) {
        count.first = nAddress;
    }
    if (!m_regions[nOwner].bRanges) {
        return;
    }
    std::vector<ByteRange>& ranges = count.ranges;
    if (!ranges.empty() && (ranges.back().nEnd == nAddress || ranges.size() == RegionCount::kMaxRanges)) {
        ranges.back().nEnd = nAddress + nCount;
        ranges.back().nDiffering += nCount;
    } else {
        ranges.push_back({nAddress, nAddress + nCount, nCount});
    }
}

std::uint64_t CImageComparer::OwnerEnd(std::uint64_t nAddress, std::uint64_t nLimit) const
{
    const auto it = std::upper_bound(m_cuts.begin(), m_cuts.end(), nAddress);
    return it == m_cuts.end() ? nLimit : std::min(*it, nLimit);
}

void CImageComparer::CountDiffering(std::uint64_t nAddress, const std::uint8_t* pExpected, const std::uint8_t* pFound,
                                    std::size_t nLength)
{
    const std::size_t nFirst = FirstDifferingByte(pExpected, pFound, nLength);
    if (nFirst == nLength) {
        return;
    }
    NoteFirst(nAddress + nFirst, pExpected[nFirst], pFound[nFirst]);
    // Each stretch with one owner at a time; a region that keeps ranges takes its runs of
    // differing bytes whole, the others only a count and the first address.
    for (std::size_t nFrom = nFirst; nFrom < nLength;) {
        const std::uint64_t nStretchEnd = OwnerEnd(nAddress + nFrom, nAddress + nLength);
        const auto nTo = static_cast<std::size_t>(nStretchEnd - nAddress);
        const std::size_t nOwner = OwnerOf(nAddress + nFrom);
        const bool bRanges = nOwner != kNoRegion && m_regions[nOwner].bRanges;
        if (bRanges && m_result.regions[nOwner].ranges.size() == RegionCount::kMaxRanges) {
            // The last range takes in the rest: it ends after the stretch's last differing byte.
            if (const std::size_t nDiffering = CountDifferingBytes(pExpected + nFrom, pFound + nFrom, nTo - nFrom); nDiffering != 0) {
                Count(nAddress + nFrom, nDiffering, nOwner);
                m_result.regions[nOwner].ranges.back().nEnd =
                    nAddress + nFrom + LastDifferingByte(pExpected + nFrom, pFound + nFrom, nTo - nFrom) + 1;
            }
        } else if (bRanges) {
            for (std::size_t i = nFrom; i < nTo;) {
                i += FirstDifferingByte(pExpected + i, pFound + i, nTo - i);
                const std::size_t nRun = i == nTo ? 0 : FirstEqualByte(pExpected + i, pFound + i, nTo - i);
                if (nRun != 0) {
                    Count(nAddress + i, nRun, nOwner);
                }
                i += nRun;
            }
        } else if (const std::size_t nDiffering = CountDifferingBytes(pExpected + nFrom, pFound + nFrom, nTo - nFrom);
                   nDiffering != 0) {
            const std::size_t nAt = nFrom + FirstDifferingByte(pExpected + nFrom, pFound + nFrom, nTo - nFrom);
            Count(nAddress + nAt, nDiffering, nOwner);
        }
        nFrom = nTo;
        if (nFrom < nLength) {
            nFrom += FirstDifferingByte(pExpected + nFrom, pFound + nFrom, nLength - nFrom);
        }
    }
}

void CImageComparer::CountMissing(std::uint64_t nAddress, const std::uint8_t* pExpected, std::size_t nLength)
{
    if (nLength == 0) {
        return;
    }
    NoteFirst(nAddress, pExpected[0], std::nullopt);
    for (std::uint64_t nFrom = nAddress; nFrom < nAddress + nLength;) {
        const std::uint64_t nTo = OwnerEnd(nFrom, nAddress + nLength);
        Count(nFrom, nTo - nFrom, OwnerOf(nFrom));
        nFrom = nTo;
    }
}

bool CImageComparer::Feed(const std::uint8_t* pData, std::size_t nCount)
{
    // The image given is read in pieces small enough to stay in the cache beside the chunk, and
    // compared a block at a time: equal images cost a read and a memcmp a piece, and only a block
    // that differs is counted, by the stretches of it that one part owns.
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
            if (std::memcmp(m_buffer.data() + nBlock, pData + nGot + nBlock, nEnd - nBlock) != 0) {
                CountDiffering(m_nPos + nGot + nBlock, pData + nGot + nBlock, m_buffer.data() + nBlock, nEnd - nBlock);
            }
        }
        nGot += nRead;
        if (nRead != nAsk) {
            m_result.bReadFailed = true;
            break;
        }
    }
    CountMissing(m_nPos + nGot, pData + nGot, nCount - nGot);
    m_nPos += nCount;
    return true;
}

CompareResult CImageComparer::Finish()
{
    m_result.nExpectedLength = m_nPos;
    m_result.nFoundLength = m_nFoundLength;
    // Bytes past the expected image: the first of them, and how many where, without reading them all.
    if (m_nFoundLength > m_nPos) {
        std::uint8_t bFound = 0;
        const bool bRead = m_found.ReadAt(m_nPos, &bFound, 1) == 1;
        NoteFirst(m_nPos, std::nullopt, bRead ? std::optional<std::uint8_t>(bFound) : std::nullopt);
    }
    for (std::uint64_t nAddress = m_nPos; nAddress < m_nFoundLength;) {
        const std::uint64_t nTo = OwnerEnd(nAddress, m_nFoundLength);
        const std::size_t nOwner = OwnerOf(nAddress);
        if (nOwner == kNoRegion) {
            m_result.nPastEnd += nTo - nAddress;
        } else {
            Count(nAddress, nTo - nAddress, nOwner);
        }
        nAddress = nTo;
    }
    return m_result;
}

std::vector<CompareRegion> CompareRegionsOf(const LayoutMapInput& input, const char* pszRowFormat)
{
    std::vector<CompareRegion> regions;
    for (std::size_t i = 0; i < input.rows.size(); ++i) {
        const FileEntry& entry = input.rows[i].entry;
        regions.push_back({FormatText(pszRowFormat, static_cast<int>(i) + 1), entry.dwOffset,
                           std::uint64_t{entry.dwOffset} + entry.dwSize, false, false, PartId::Row(static_cast<int>(i) + 1)});
    }
    for (const RecordMapPlace& record : MapRecordPlaces(input)) {
        regions.push_back({record.place.ReportName(), record.place.nOffset, record.place.nOffset + record.place.nSize, true,
                           false, PartId::Record(record.place.part)});
    }
    return regions;
}

std::vector<CompareRegion> CompareRegionsOf(const BuildManifest& manifest, const char* pszRowFormat)
{
    std::vector<CompareRegion> regions;
    for (const ManifestRow& row : manifest.rows) {
        regions.push_back({FormatText(pszRowFormat, row.nRow), row.entry.dwOffset,
                           std::uint64_t{row.entry.dwOffset} + row.entry.dwSize, false, false, PartId::Row(row.nRow)});
    }
    for (const ManifestRecord& record : manifest.records) {
        regions.push_back({record.strName, record.nStart, record.nStart + record.nSize, true, false, PartId::Record(record.part)});
    }
    return regions;
}

}  // namespace corva
