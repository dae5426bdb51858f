#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image/BuildPlan.h"
#include "core/image/Platform.h"
#include "core/image/RecordPart.h"
#include "core/image/RecordType.h"

namespace corva {

// Where each row in use lies in the image, as the last build took it.
struct LayoutMapRow {
    int nRow = 0;  // 1 to 8
    std::uint32_t dwOffset = 0;
    std::uint32_t dwSize = 0;
    std::uint64_t nEnd = 0;  // not wrapped at 32 bits, so a row past 4 GiB shows as such
    std::string strPath;
    std::vector<int> overlaps;  // the other rows whose bytes this row shares
};

std::vector<LayoutMapRow> MakeLayoutMap(const std::vector<PlanRow>& rows);

// What the map is drawn from: the rows in use (row 1 first; a blank row has no path), the record
// settings, the alignment the minimum offsets follow, and where row 1's file holds its BurnImage
// header copy when that is known.
struct LayoutMapInput {
    std::vector<PlanRow> rows;
    RecordSettings settings;
    std::uint32_t nAlign = 0;
    std::optional<std::uint64_t> burnImageCopyInRow1;
};

// v rounded up to a multiple of nAlign; with nothing to align to (0), v as it is.
std::uint32_t AlignUpTo(std::uint32_t v, std::uint32_t nAlign);

enum class MapBlockKind { Row, Record, Checksum, Fill };

// One stretch of the image as the window's map draws it, from nStart up to nEnd.
struct MapBlock {
    MapBlockKind kind = MapBlockKind::Fill;
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    int nRow = 0;          // rows: 1 to 8
    std::string strName;   // rows: the file name, printable; records: the record's name
    bool bOverlap = false; // rows: shares bytes with another row
    bool bUncommitted = false;  // rows: placed by an offset typed but not yet entered
    bool bOverRow = false;      // records: laid over a row's bytes, which the window warns about
    bool bDiffers = false;      // compared with another image: some of its bytes differ there
    std::optional<RecordKind> record = std::nullopt;  // records and the checksum: which record, as the map colours it
    bool operator==(const MapBlock&) const = default;
};

// The whole image for the map: rows, the platform's records and the 0xFF fill between them, in
// order of their start; and what the status line says about the layout.
struct LayoutMapView {
    std::uint64_t nImageLength = 0;  // where the image ends; the R260 checksum follows
    std::vector<MapBlock> blocks;    // rows and fill cover the image; records lie on top
    std::vector<Message> notes;  // overlaps, rows below their minimum offset, records laid over rows
};

// Where the rows put the records, as their map places need it; nothing while no row is loaded.
std::optional<RecordMapFacts> MapRecordFacts(const LayoutMapInput& input);

// Every record copy the platform's table places in the image the input describes, the trailing
// checksum last; nothing while no row is loaded.
std::vector<RecordMapPlace> MapRecordPlaces(const LayoutMapInput& input);
// Every record copy the build of the layout lays, the header and the file table included.
std::vector<RecordMapPlace> LaidRecordPlaces(const LayoutMapInput& input);

// The map of the rows, from the same rows and overlaps as MakeLayoutMap and the records of the
// platform's table, so the window's map and corva-cli's --map agree.
LayoutMapView MakeLayoutMapView(const LayoutMapInput& input);

}  // namespace corva
