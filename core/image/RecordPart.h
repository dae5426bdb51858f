#pragma once

#include <cstddef>
#include <optional>

namespace corva {

// The records an image can hold, whatever a report calls them.
enum class RecordKind { ImageHeader, FileTable, SysInfoRecord, LoaderHeader, SysInfoBlock, BurnImageHeader, ImageChecksum };
inline constexpr std::size_t kRecordKinds = 7;

// A record's only copy, one of its two copies, or both.
struct RecordPart {
    static constexpr int kOnly = 0;
    static constexpr int kBoth = -1;
    RecordKind kind = RecordKind::ImageHeader;
    int nCopy = kOnly;  // kOnly, 1, 2 or kBoth

    bool operator==(const RecordPart&) const = default;
};

// A part of an image as reports and JSON name it: a row by its number, a record copy, the 0xFF
// fill, bytes past the end of the expected image, or the padding a factory output adds after it. A record a manifest names in words this
// version does not know has no record part.
enum class PartKind { Row, Record, Fill, PastEnd, Padding };
struct PartId {
    PartKind kind = PartKind::Fill;
    int nRow = 0;  // rows only
    std::optional<RecordPart> record;

    static PartId Row(int nRow) { return {PartKind::Row, nRow, std::nullopt}; }
    static PartId Record(std::optional<RecordPart> record) { return {PartKind::Record, 0, record}; }
    bool operator==(const PartId&) const = default;
};

}  // namespace corva
