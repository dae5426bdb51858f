#include "core/image/LayoutMap.h"

#include <algorithm>
#include <iterator>

#include "core/dialog/CorvaLogic.h"
#include "core/files/FileIo.h"
#include "core/image/ImageRecords.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"

namespace corva {

namespace {

std::string RowList(const std::vector<int>& rows)
{
    std::string strList;
    for (int nRow : rows) {
        strList += (strList.empty() ? "" : texts::kMapRowListSeparator) + std::to_string(nRow);
    }
    return strList;
}

// The BurnImage header copies lie inside row 1's file; the logic keeps where the second is.
std::vector<RecordPlace> BurnImagePlaces(const CCorvaLogic& logic)
{
    const std::optional<std::uint64_t> copyPos = logic.BurnImageCopyOffset();
    if (!copyPos) {
        return {};
    }
    const std::uint64_t nRow1 = logic.State().Entry(0).dwOffset;
    return {{texts::kRecordBurnImage[0], nRow1, sizeof(BurnImageHeader)},
            {texts::kRecordBurnImage[1], nRow1 + *copyPos, sizeof(BurnImageHeader)}};
}

}  // namespace

std::vector<LayoutMapRow> MakeLayoutMap(const MergeState& st)
{
    std::vector<LayoutMapRow> rows;
    for (int i = 0; i < st.FileCount(); ++i) {
        const FileEntry& entry = st.Entry(i);
        rows.push_back({i + 1, entry.dwOffset, entry.dwSize, std::uint64_t{entry.dwOffset} + entry.dwSize,
                        st.m_strPath[static_cast<std::size_t>(i)], {}});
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

LayoutMapView MakeLayoutMapView(const CCorvaLogic& logic)
{
    const MergeState& st = logic.State();
    const ChipPlatform platform = logic.CurrentPlatform();
    LayoutMapView view;

    std::vector<MapBlock> rows;
    for (const LayoutMapRow& row : MakeLayoutMap(st)) {
        if (row.strPath.empty()) {
            continue;
        }
        rows.push_back({MapBlockKind::Row, row.dwOffset, row.nEnd, row.nRow, ShownText(FileNameOf(row.strPath)), !row.overlaps.empty()});
        // The build takes the image's length from the last row.
        view.nImageLength = row.nEnd;
        // Each overlapping pair is named once, by its lower row.
        std::vector<int> later;
        std::copy_if(row.overlaps.begin(), row.overlaps.end(), std::back_inserter(later),
                     [&](int nOther) { return nOther > row.nRow; });
        if (!later.empty()) {
            view.notes.push_back(FormatText(texts::kFmtMapOverlap, row.nRow, RowList(later).c_str()));
        }
        if (row.nRow > 1) {
            const std::uint32_t dwMinimum = logic.AlignUp(st.RowEnd(row.nRow - 2));
            if (row.dwOffset < dwMinimum) {
                view.notes.push_back(FormatText(texts::kFmtMapBelowMinimum, row.nRow, row.dwOffset, dwMinimum));
            }
        }
    }

    // Without a row there is no image yet.
    if (rows.empty()) {
        return view;
    }
    std::vector<RecordPlace> records = PlatformRecordPlaces(st, platform, logic.CurrentPackMode());
    if (platform == ChipPlatform::R260 && st.m_bFastboot == 1 && rows.front().nRow == 1) {
        for (const RecordPlace& place : BurnImagePlaces(logic)) {
            records.push_back(place);
        }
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
    for (const RecordPlace& place : records) {
        view.blocks.push_back({MapBlockKind::Record, place.nOffset, place.nOffset + place.nSize, 0, place.pszName, false});
    }
    if (platform == ChipPlatform::R260) {
        view.blocks.push_back({MapBlockKind::Checksum, view.nImageLength, view.nImageLength + 4, 0, texts::kMapChecksum, false});
    }
    std::stable_sort(view.blocks.begin(), view.blocks.end(),
                     [](const MapBlock& a, const MapBlock& b) { return a.nStart < b.nStart; });
    return view;
}

}  // namespace corva
