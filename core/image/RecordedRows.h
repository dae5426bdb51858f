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

// What the records of an image say about its rows, as each record type tells it: from records
// whose CRC holds (or, for the R200 header, which inspect took as in view). Nothing is inferred
// from where a row's bytes seem to end.
class CRecordedRows {
public:
    CRecordedRows(const IByteSource& image, const RecordSettings& settings, const InspectResult& inspect)
        : m_image(image), m_settings(settings), m_inspect(inspect)
    {
    }

    const IByteSource& Image() const { return m_image; }
    const RecordSettings& Settings() const { return m_settings; }
    // Whether inspect found a copy of the record it can believe.
    bool InspectFound(RecordKind kind) const;

    // The record's bytes at nOffset, when the image holds all of them.
    template <typename Record>
    std::optional<Record> ReadAt(std::uint64_t nOffset) const
    {
        Record record{};
        if (m_image.ReadAt(nOffset, &record, sizeof record) != sizeof record) {
            return std::nullopt;
        }
        return record;
    }

    // The first record to tell a fact about a row keeps it; the rows stay in row order.
    void Tell(int nRow, std::optional<std::uint32_t> offset, std::optional<std::uint32_t> size, RecordKind source,
              std::uint32_t dwLeadWord = 0);
    void TellRowCount(int nRows) { m_layout.nRowCount = nRows; }
    void TellFastboot() { m_layout.bFastboot = 1; }
    const RecordedLayout& Layout() const { return m_layout; }

private:
    const IByteSource& m_image;
    const RecordSettings& m_settings;
    const InspectResult& m_inspect;
    RecordedLayout m_layout;
};

// The rows an image records about itself, told by the platform's records in the order the
// platform table gives for row facts.
RecordedLayout RowsRecordedInImage(const IByteSource& image, const RecordSettings& settings, const InspectResult& inspect);

}  // namespace corva
