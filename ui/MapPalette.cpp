#include "ui/MapPalette.h"

#include <algorithm>
#include <iterator>

#include "core/base/Texts.h"

namespace corva {

namespace {

MapPaint RecordPaint(RecordKind kind)
{
    switch (kind) {
    case RecordKind::ImageHeader:
    case RecordKind::FileTable:
        return MapPaint::HeaderTable;
    case RecordKind::SysInfoRecord:
        return MapPaint::SysInfoRecord;
    case RecordKind::SysInfoBlock:
        return MapPaint::SysInfoBlock;
    case RecordKind::LoaderHeader:
        return MapPaint::LoaderHeader;
    case RecordKind::BurnImageHeader:
        return MapPaint::BurnImage;
    case RecordKind::ImageChecksum:
        break;
    }
    return MapPaint::Checksum;
}

}  // namespace

const std::vector<MapPaintEntry>& MapPaints()
{
    // Hues far apart, none near the rows' blue, the overlap's red or the fill's grey, so that a
    // record stays told apart on a row and beside its neighbours.
    static const std::vector<MapPaintEntry> paints = {
        {MapPaint::Row, texts::kMapLegendRow, QColor(0x4A, 0x7E, 0xBB)},
        {MapPaint::Overlap, texts::kMapLegendOverlap, QColor(0xD0, 0x21, 0x21)},
        {MapPaint::HeaderTable, texts::kMapLegendHeader, QColor(0x1F, 0x9E, 0x89)},
        {MapPaint::SysInfoRecord, texts::kMapLegendSysInfoRecord, QColor(0xE0, 0x9A, 0x1E)},
        {MapPaint::SysInfoBlock, texts::kMapLegendSysInfoBlock, QColor(0xE6, 0xD2, 0x2E)},
        {MapPaint::LoaderHeader, texts::kMapLegendLoaderHeader, QColor(0x3F, 0xA3, 0x3F)},
        {MapPaint::BurnImage, texts::kMapLegendBurnImage, QColor(0x8C, 0x56, 0x2B)},
        {MapPaint::OtherRecord, texts::kMapLegendRecord, QColor(0x5A, 0x64, 0x70)},
        {MapPaint::Checksum, texts::kMapChecksum, QColor(0x7B, 0x4F, 0xA8)},
        {MapPaint::RecordOverRow, texts::kMapLegendRecordOverRow, QBrush(QColor(0xB0, 0x00, 0x60), Qt::BDiagPattern)},
        {MapPaint::Fill, texts::kMapFill, QColor(0xE4, 0xE4, 0xE4)},
        {MapPaint::Differs, texts::kMapLegendDiffers, QBrush(QColor(0xE8, 0x00, 0x3C), Qt::DiagCrossPattern)},
    };
    return paints;
}

std::vector<MapPaintEntry> LegendPaints(bool bCompared)
{
    std::vector<MapPaintEntry> paints;
    std::copy_if(MapPaints().begin(), MapPaints().end(), std::back_inserter(paints), [&](const MapPaintEntry& entry) {
        return bCompared || (entry.paint != MapPaint::Differs && entry.paint != MapPaint::OtherRecord);
    });
    return paints;
}

const MapPaintEntry& MapPaintOf(MapPaint paint)
{
    const std::vector<MapPaintEntry>& paints = MapPaints();
    return *std::find_if(paints.begin(), paints.end(), [&](const MapPaintEntry& entry) { return entry.paint == paint; });
}

QColor MapColor(MapPaint paint)
{
    return MapPaintOf(paint).brush.color();
}

MapPaint GroundPaint(const MapBlock& block)
{
    switch (block.kind) {
    case MapBlockKind::Row:
        return block.bOverlap ? MapPaint::Overlap : MapPaint::Row;
    case MapBlockKind::Checksum:
        return MapPaint::Checksum;
    case MapBlockKind::Record:
        return block.record ? RecordPaint(*block.record) : MapPaint::OtherRecord;
    case MapBlockKind::Fill:
        break;
    }
    return MapPaint::Fill;
}

}  // namespace corva
