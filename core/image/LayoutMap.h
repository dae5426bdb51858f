#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dialog/MergeState.h"

namespace corva {

class CCorvaLogic;

// Where each row in use lies in the image, as the last build took it.
struct LayoutMapRow {
    int nRow = 0;  // 1 to 8
    std::uint32_t dwOffset = 0;
    std::uint32_t dwSize = 0;
    std::uint64_t nEnd = 0;  // not wrapped at 32 bits, so a row past 4 GiB shows as such
    std::string strPath;
    std::vector<int> overlaps;  // the other rows whose bytes this row shares
};

std::vector<LayoutMapRow> MakeLayoutMap(const MergeState& st);

enum class MapBlockKind { Row, Record, Checksum, Fill };

// One stretch of the image as the window's map draws it, from nStart up to nEnd.
struct MapBlock {
    MapBlockKind kind = MapBlockKind::Fill;
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    int nRow = 0;          // rows: 1 to 8
    std::string strName;   // rows: the file name, printable; records: the record's name
    bool bOverlap = false; // rows: shares bytes with another row
    bool operator==(const MapBlock&) const = default;
};

// The whole image for the map: rows, the platform's records and the 0xFF fill between them, in
// order of their start; and what the status line says about the layout.
struct LayoutMapView {
    std::uint64_t nImageLength = 0;  // where the image ends; the R260 checksum follows
    std::vector<MapBlock> blocks;    // rows and fill cover the image; records lie on top
    std::vector<std::string> notes;  // overlaps and rows below their minimum offset
};

// The map of the rows as they stand in the window, from the same rows and overlaps as
// MakeLayoutMap, so the window's map and corva-cli's --map agree.
LayoutMapView MakeLayoutMapView(const CCorvaLogic& logic);

}  // namespace corva
