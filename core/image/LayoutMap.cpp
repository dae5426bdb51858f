#include "core/image/LayoutMap.h"

#include "core/base/AddressRange.h"

#include <algorithm>
#include <iterator>

#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/MessageTexts.h"
#include "core/files/FileIo.h"
#include "core/image/Platforms.h"

namespace corva {

namespace {

std::string RowList(const std::vector<int>& rows, Language language)
{
    std::string strList;
    for (int nRow : rows) {
        strList += (strList.empty() ? "" : message_detail::InLanguage(texts::kRowListSeparator, language)) + std::to_string(nRow);
    }
    return strList;
}

// Records laid after rows replace the bytes of whatever row lies under them. The build keeps that
// rule; the window names each row so hit, with the ranges and the record, before 输出. Copies a
// record keeps inside row 1's file by design are no accident and go unnamed there. Returns, per
// place, whether it lies over a row it is named for.
std::vector<bool> NoteRecordsOverRows(std::vector<MapBlock> rows, const std::vector<RecordMapPlace>& places,
                                      std::vector<Message>& notes)
{
    std::vector<bool> overRow(places.size(), false);
    std::sort(rows.begin(), rows.end(), [](const MapBlock& a, const MapBlock& b) { return a.nRow < b.nRow; });
    for (const MapBlock& row : rows) {
        // One note per record type, listing each of its copies in the row.
        std::vector<const IRecordType*> types;
        std::vector<Message> ranges;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const RecordMapPlace& map = places[i];
            const IRecordType* pType = map.pType;
            if (map.bTrailing || !pType || pType->Stage() == RecordStage::BeforeRows ||
                (row.nRow == 1 && pType->BelongsInRow1())) {
                continue;
            }
            const std::uint64_t nStart = std::max(row.nStart, map.place.nOffset);
            const std::uint64_t nEnd = std::min(row.nEnd, map.place.nOffset + map.place.nSize);
            if (nStart >= nEnd) {
                continue;
            }
            overRow[i] = true;
            const auto it = std::find(types.begin(), types.end(), pType);
            const std::string strRange = AddressRangeText(nStart, nEnd);
            if (it == types.end()) {
                types.push_back(pType);
                ranges.push_back(SameInEveryLanguage(strRange));
            } else {
                Message& more = ranges[static_cast<std::size_t>(it - types.begin())];
                more.strEnglish.append(texts::kRangeJoin.pszEnglish).append(strRange);
                more.strChinese.append(texts::kRangeJoin.pszChinese).append(strRange);
            }
        }
        for (std::size_t i = 0; i < types.size(); ++i) {
            notes.push_back(MakeMessage(texts::kMapRecordOverRow, row.nRow, ranges[i], types[i]->ShortName()));
        }
    }
    return overRow;
}

}  // namespace

std::uint32_t AlignUpTo(std::uint32_t v, std::uint32_t nAlign)
{
    if (nAlign == 0) {
        return v;
    }
    // With v 4100 and nAlign 4096 the remainder is 4, giving 4100 + 4096 - 4 = 8192. nAlign need
    // not be a power of two.
    const std::uint32_t r = v % nAlign;
    return r == 0 ? v : v + nAlign - r;
}

// Blank rows are kept, so a row's number stays its index plus one and leads back to planRows. An
// overlap is entered on both rows, which takes a second pass once all ends are known.
std::vector<LayoutMapRow> MakeLayoutMap(const std::vector<PlanRow>& planRows)
{
    std::vector<LayoutMapRow> rows;
    for (std::size_t i = 0; i < planRows.size(); ++i) {
        const FileEntry& entry = planRows[i].entry;
        // Widening before the addition keeps the carry: offset 0xFFFFF000 with size 0x2000 ends at
        // 0x100001000, not at 0x1000.
        rows.push_back({static_cast<int>(i) + 1, entry.dwOffset, entry.dwSize, std::uint64_t{entry.dwOffset} + entry.dwSize,
                        planRows[i].strPath, {}});
    }
    for (LayoutMapRow& row : rows) {
        for (const LayoutMapRow& other : rows) {
            // Empty rows share no bytes with anything.
            const bool bShare = other.nRow != row.nRow && row.dwSize != 0 && other.dwSize != 0 &&
                                row.dwOffset < other.nEnd && other.dwOffset < row.nEnd;
            if (bShare) {
                row.overlaps.push_back(other.nRow);
            }
        }
    }
    return rows;
}

std::optional<RecordMapFacts> MapRecordFacts(const LayoutMapInput& input)
{
    const auto itFirst = std::find_if(input.rows.begin(), input.rows.end(), [](const PlanRow& row) { return !row.strPath.empty(); });
    if (itFirst == input.rows.end()) {
        return std::nullopt;
    }
    RecordMapFacts facts;
    facts.nRows = input.rows.size();
    // The build takes the image's length from the last row.
    const auto itLast = std::find_if(input.rows.rbegin(), input.rows.rend(), [](const PlanRow& row) { return !row.strPath.empty(); });
    facts.nImageLength = std::uint64_t{itLast->entry.dwOffset} + itLast->entry.dwSize;
    if (itFirst == input.rows.begin()) {
        facts.row1Offset = itFirst->entry.dwOffset;
        facts.burnImageCopyInRow1 = input.burnImageCopyInRow1;
    }
    return facts;
}

std::vector<RecordMapPlace> MapRecordPlaces(const LayoutMapInput& input)
{
    const std::optional<RecordMapFacts> facts = MapRecordFacts(input);
    if (!facts) {
        return {};
    }
    std::vector<RecordMapPlace> places;
    for (const IRecordType* pRecord : PlatformRecords(input.settings.platform)) {
        for (RecordMapPlace& place : pRecord->MapPlaces(input.settings, *facts)) {
            // NoteRecordsOverRows groups copies by this pointer and skips places without one.
            place.pType = pRecord;
            places.push_back(std::move(place));
        }
    }
    return places;
}

std::vector<RecordMapPlace> LaidRecordPlaces(const LayoutMapInput& input)
{
    // With no row file there is no image to place the records in but the header's table.
    const std::optional<RecordMapFacts> facts = MapRecordFacts(input);
    std::vector<RecordMapPlace> places;
    for (const IRecordType* pRecord : PlatformRecords(input.settings.platform)) {
        if (!facts && !pRecord->LiesUnderRows()) {
            continue;
        }
        for (RecordMapPlace& place :
             pRecord->LaidPlaces(input.settings, facts.value_or(RecordMapFacts{0, {}, {}, input.rows.size()}))) {
            place.pType = pRecord;
            places.push_back(std::move(place));
        }
    }
    return places;
}

LayoutMapView MakeLayoutMapView(const LayoutMapInput& input)
{
    LayoutMapView view;

    std::vector<MapBlock> rows;
    for (const LayoutMapRow& row : MakeLayoutMap(input.rows)) {
        if (row.strPath.empty()) {
            continue;
        }
        rows.push_back({MapBlockKind::Row, row.dwOffset, row.nEnd, row.nRow, ShownText(FileNameOf(row.strPath)),
                        !row.overlaps.empty()});
        // The build takes the image's length from the last row.
        view.nImageLength = row.nEnd;
        // Each overlapping pair is named once, by its lower row.
        std::vector<int> later;
        std::copy_if(row.overlaps.begin(), row.overlaps.end(), std::back_inserter(later),
                     [&](int nOther) { return nOther > row.nRow; });
        if (!later.empty()) {
            const MessageFormat& format = texts::kMapOverlap;
            view.notes.push_back(MessageOf(format,
                                           FormatText(format.pszEnglish, row.nRow, RowList(later, Language::English).c_str()),
                                           FormatText(format.pszChinese, row.nRow, RowList(later, Language::Chinese).c_str())));
        }
        if (row.nRow > 1) {
            const FileEntry& previous = input.rows[static_cast<std::size_t>(row.nRow - 2)].entry;
            const std::uint32_t dwMinimum = AlignUpTo(previous.dwOffset + previous.dwSize, input.nAlign);
            if (row.dwOffset < dwMinimum) {
                view.notes.push_back(MakeMessage(texts::kMapBelowMinimum, row.nRow, row.dwOffset, dwMinimum));
            }
        }
    }

    // Without a row there is no image yet.
    if (rows.empty()) {
        return view;
    }
    // Fill where no row lies, up to the image's end.
    std::sort(rows.begin(), rows.end(), [](const MapBlock& a, const MapBlock& b) { return a.nStart < b.nStart; });
    std::uint64_t nCovered = 0;
    for (const MapBlock& row : rows) {
        if (row.nStart > nCovered) {
            view.blocks.push_back({MapBlockKind::Fill, nCovered, row.nStart, 0, {}, false});
        }
        view.blocks.push_back(row);
        nCovered = std::max(nCovered, row.nEnd);
    }
    if (view.nImageLength > nCovered) {
        view.blocks.push_back({MapBlockKind::Fill, nCovered, view.nImageLength, 0, {}, false});
    }
    const std::vector<RecordMapPlace> places = MapRecordPlaces(input);
    const std::vector<bool> overRow = NoteRecordsOverRows(rows, places, view.notes);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const RecordPlace& place = places[i].place;
        view.blocks.push_back({places[i].bTrailing ? MapBlockKind::Checksum : MapBlockKind::Record, place.nOffset,
                               place.nOffset + place.nSize, 0, place.pszName, false, false, overRow[i]});
        view.blocks.back().record = place.part.kind;
    }
    std::stable_sort(view.blocks.begin(), view.blocks.end(),
                     [](const MapBlock& a, const MapBlock& b) { return a.nStart < b.nStart; });
    return view;
}

}  // namespace corva
