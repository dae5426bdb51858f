#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/RecordDecode.h"
#include "core/image/Platform.h"

namespace corva {

// What an image's own records say about one row: its place where a record gives both its offset
// and its size, else as much as they give.
struct RecordedRow {
    int nRow = 0;  // 1 to 8
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> size;
    std::uint32_t dwLeadWord = 0;  // the header's word, where the header gives the row
    RecordKind source = RecordKind::ImageHeader;  // the record that gives what is known

    bool Placed() const { return offset && size; }
};

struct RecordedLayout {
    std::optional<int> nRowCount;  // when a record says how many rows there are
    std::uint32_t bFastboot = 0;   // R260: a BurnImage header at byte 0 says row 2 is a fastboot file
    std::vector<RecordedRow> rows;  // the rows a record names, in row order
};

// Reads the rows an image records about itself, from records whose CRC holds (or, for the R200
// header, which inspect took as in view): the R200 header's file table, the R200 SYSINFO record,
// the R220 loader header, the R260 SYSINFO block and BurnImage header. Nothing is inferred from
// where a row's bytes seem to end.
RecordedLayout RowsRecordedInImage(const IByteSource& image, const RecordSettings& settings, const InspectResult& inspect);

}  // namespace corva
