#pragma once

#include <vector>

#include <QBrush>
#include <QColor>
#include <QString>

#include "core/image/LayoutMap.h"

namespace corva {

// What the map paints a block as: the row, fill and mark kinds and one per record type.
enum class MapPaint {
    Row,
    Overlap,
    HeaderTable,
    SysInfoRecord,
    SysInfoBlock,
    LoaderHeader,
    BurnImage,
    OtherRecord,
    Checksum,
    RecordOverRow,
    Fill,
    Differs,
};

// The one table of the map's colours and their names: the map paints from it and the legend
// lists it, so the two cannot disagree.
struct MapPaintEntry {
    MapPaint paint;
    const char* pszName;
    QBrush brush;
};
const std::vector<MapPaintEntry>& MapPaints();
// The entries a map can paint, for its legend: the marks of a compared image (its differences, and
// records it names in words this version does not know) only with bCompared.
std::vector<MapPaintEntry> LegendPaints(bool bCompared);
const MapPaintEntry& MapPaintOf(MapPaint paint);
QColor MapColor(MapPaint paint);

// The paint of a block's ground: its row state, its record's type, or fill. A record over a row's
// bytes is painted in its type's colour and marked RecordOverRow on top.
MapPaint GroundPaint(const MapBlock& block);

}  // namespace corva
