#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"

namespace corva {

// A named stretch of the expected image: a row or a record copy.
struct CompareRegion {
    std::string strName;
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    bool bRecord = false;
};

struct RegionDifference {
    std::string strName;  // a region's, or empty for the 0xFF fill
    std::uint64_t nDiffering = 0;
};

struct FirstDifference {
    std::string strName;  // empty in the fill and past the expected image's end
    std::uint64_t nAddress = 0;
    std::optional<std::uint8_t> expected;  // nothing past the end of the expected image
    std::optional<std::uint8_t> found;     // nothing past the end of the image given
};

struct CompareResult {
    std::uint64_t nExpectedLength = 0;
    std::uint64_t nFoundLength = 0;
    bool bReadFailed = false;  // the image given could not be read to its end
    std::optional<FirstDifference> first;
    std::vector<RegionDifference> differences;  // in order of the first difference in each
    std::uint64_t nPastEnd = 0;  // bytes of the image given after the expected image's end

    bool Same() const { return !first && !bReadFailed; }
    bool PastEnd(std::uint64_t nAddress) const { return nAddress >= nExpectedLength; }
};

// Compares the expected image, fed chunk by chunk in order, with an image read beside it, in
// constant memory. A byte counts for the record lying over it, else the last row over it, else
// the fill.
class CImageComparer {
public:
    CImageComparer(const IByteSource& found, std::vector<CompareRegion> regions)
        : m_found(found), m_nFoundLength(found.Length()), m_regions(std::move(regions))
    {
    }

    // The render's sink; never refuses a chunk, so the whole expected image is counted.
    bool Feed(const std::uint8_t* pData, std::size_t nCount);
    CompareResult Finish();

private:
    const std::string& OwnerOf(std::uint64_t nAddress) const;
    void Count(std::uint64_t nAddress, std::optional<std::uint8_t> expected, std::optional<std::uint8_t> found);

    const IByteSource& m_found;
    std::uint64_t m_nFoundLength;
    std::vector<CompareRegion> m_regions;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_nPos = 0;
    CompareResult m_result;
};

}  // namespace corva
