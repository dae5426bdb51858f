#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/RecordPart.h"

namespace corva {

struct BuildManifest;
struct LayoutMapInput;

// A named stretch of the expected image: a row or a record copy, or a stretch whose differing
// bytes are also wanted as ranges because nothing says what it holds.
struct CompareRegion {
    std::string strName;
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    bool bRecord = false;
    bool bRanges = false;
    PartId id = {};
};

struct RegionDifference {
    std::string strName;  // a region's, or empty for the 0xFF fill
    std::uint64_t nDiffering = 0;
    PartId id = {};
};

// A run of differing bytes, [nStart, nEnd), and how many of them differ.
struct ByteRange {
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    std::uint64_t nDiffering = 0;
    bool operator==(const ByteRange&) const = default;
};

// What differs in one of the regions given.
struct RegionCount {
    std::uint64_t nDiffering = 0;
    std::optional<std::uint64_t> first;
    // bRanges regions only. Kept to kMaxRanges so memory stays bounded: the last takes in the rest.
    std::vector<ByteRange> ranges;
    static constexpr std::size_t kMaxRanges = 1000;
};

struct FirstDifference {
    std::string strName;  // empty in the fill and past the expected image's end
    std::uint64_t nAddress = 0;
    std::optional<std::uint8_t> expected;  // nothing past the end of the expected image
    std::optional<std::uint8_t> found;     // nothing past the end of the image given
    std::optional<std::size_t> region;     // the index of the region given it lies in
    PartId id = {};                        // the region's, else the fill or past the end
};

struct CompareResult {
    std::uint64_t nExpectedLength = 0;
    std::uint64_t nFoundLength = 0;
    bool bReadFailed = false;  // the image given could not be read to its end
    std::optional<FirstDifference> first;
    std::vector<RegionDifference> differences;  // in order of the first difference in each
    std::uint64_t nPastEnd = 0;  // bytes of the image given after the expected image's end, in no region
    std::vector<RegionCount> regions;  // one for each region given, in its order

    bool Same() const { return !first && !bReadFailed; }
    bool PastEnd(std::uint64_t nAddress) const { return nAddress >= nExpectedLength; }
};

// Compares the expected image, fed chunk by chunk in order, with an image read beside it, in
// constant memory. A byte counts for the record lying over it, else the last row over it, else
// the fill.
class CImageComparer {
public:
    CImageComparer(const IByteSource& found, std::vector<CompareRegion> regions);

    // The render's sink; never refuses a chunk, so the whole expected image is counted.
    bool Feed(const std::uint8_t* pData, std::size_t nCount);
    CompareResult Finish();

private:
    static constexpr std::size_t kNoRegion = static_cast<std::size_t>(-1);

    std::size_t OwnerOf(std::uint64_t nAddress) const;
    // Where the owner of nAddress stops owning, or nLimit if that comes first.
    std::uint64_t OwnerEnd(std::uint64_t nAddress, std::uint64_t nLimit) const;
    // Counts the differing bytes of nLength expected and found bytes from nAddress on.
    void CountDiffering(std::uint64_t nAddress, const std::uint8_t* pExpected, const std::uint8_t* pFound, std::size_t nLength);
    // nLength expected bytes from nAddress on that the image given does not reach.
    void CountMissing(std::uint64_t nAddress, const std::uint8_t* pExpected, std::size_t nLength);
    // nCount differing bytes from nAddress on, all in the region nOwner.
    void Count(std::uint64_t nAddress, std::uint64_t nCount, std::size_t nOwner);
    void NoteFirst(std::uint64_t nAddress, std::optional<std::uint8_t> expected, std::optional<std::uint8_t> found);

    const IByteSource& m_found;
    std::uint64_t m_nFoundLength;
    std::vector<CompareRegion> m_regions;
    // Where the owner changes: from m_cuts[i] up to the next cut, bytes count for m_owners[i].
    std::vector<std::uint64_t> m_cuts;
    std::vector<std::size_t> m_owners;
    std::vector<std::size_t> m_differenceOf;  // each region's place in differences, the fill's last
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_nPos = 0;
    CompareResult m_result;
};

// The rows ("row N" by pszRowFormat) and record copies of a layout, as the build lays them.
std::vector<CompareRegion> CompareRegionsOf(const LayoutMapInput& input, const char* pszRowFormat);
// The rows and record copies a manifest lists.
std::vector<CompareRegion> CompareRegionsOf(const BuildManifest& manifest, const char* pszRowFormat);

}  // namespace corva
