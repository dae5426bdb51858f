#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/RecordDecode.h"
#include "core/image/ImageCompare.h"

namespace corva {

// The layout two images are compared by: rows and record copies, and whether what lies between
// them within the layout is 0xFF fill (or bytes nothing names).
struct DiffLayout {
    std::vector<CompareRegion> regions;
    bool bFillKnown = false;
};

enum class DiffPartKind {
    Row,
    Record,
    Fill,     // between rows and records, within the layout
    Bytes,    // where the layout says nothing: its differing bytes come as ranges
    PastEnd,  // after the end of the shorter image
};

struct DiffPart {
    DiffPartKind kind = DiffPartKind::Bytes;
    std::string strName;  // rows and records
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    RegionCount count;
    PartId id = {};  // rows and records

    bool Same() const { return count.nDiffering == 0; }
};

struct ImageDiff {
    std::uint64_t nLengthA = 0;
    std::uint64_t nLengthB = 0;
    bool bReadFailed = false;  // an image could not be read to its end
    // expected is image A's byte, found image B's; region is the index of its part.
    std::optional<FirstDifference> first;
    std::vector<DiffPart> parts;  // every part, in order of its start

    bool Same() const { return !first && !bReadFailed; }
};

// Compares two images streamed side by side in chunks, in constant memory. Every byte up to the
// longer image's end lies in one part: a record over it, else the last row over it, else fill or
// bytes the layout does not name, else past the shorter image's end.
ImageDiff DiffImages(const IByteSource& a, const IByteSource& b, const DiffLayout& layout);

// The layout an image carries as far as inspect reads it: its record copies, and its rows when a
// file table inspect believes lists them. Nothing when inspect finds no record.
DiffLayout LayoutFoundIn(const IByteSource& image, const InspectSettings& settings, const char* pszRowFormat);

}  // namespace corva
