#include "core/project/HiddenRowBytes.h"

#include <algorithm>

#include "core/files/FileIo.h"
#include "core/image/ImageHeader.h"
#include "core/image/LayoutMap.h"
#include "core/project/ExtractToFolder.h"

namespace corva {

namespace {

struct Span {
    std::uint64_t nStart;
    std::uint64_t nEnd;
};

// The stretches of row nRow (relative to its start) that something else covers in the layout.
std::vector<Span> CoveredInRow(const std::vector<CoveredRange>& ranges, const LayoutMapInput& layout, int nRow)
{
    std::vector<Span> spans;
    const std::uint64_t nOffset = layout.rows[static_cast<std::size_t>(nRow - 1)].entry.dwOffset;
    for (const CoveredRange& range : ranges) {
        // What lies under a row leaves the row's own bytes in view.
        if (range.nRow == nRow && !range.bUnder) {
            spans.push_back({range.nStart - nOffset, range.nEnd - nOffset});
        }
    }
    return spans;
}

// The first stretch of want that no span of have covers, if any.
std::optional<Span> FirstUncovered(Span want, std::vector<Span> have)
{
    std::sort(have.begin(), have.end(), [](const Span& a, const Span& b) { return a.nStart < b.nStart; });
    std::uint64_t nAt = want.nStart;
    for (const Span& span : have) {
        if (span.nEnd <= nAt) {
            continue;
        }
        if (span.nStart > nAt) {
            break;
        }
        nAt = span.nEnd;
        if (nAt >= want.nEnd) {
            return std::nullopt;
        }
    }
    std::uint64_t nEnd = want.nEnd;
    for (const Span& span : have) {
        if (span.nStart > nAt) {
            nEnd = std::min(nEnd, span.nStart);
        }
    }
    return Span{nAt, nEnd};
}

// Whether a build of the layout shows bytes [nStart, nEnd) of the record laid before the rows:
// no row and no record laid after them covers any of it.
bool UnderRowsShows(const LayoutMapInput& layout, std::uint64_t nStart, std::uint64_t nEnd)
{
    for (const PlanRow& row : layout.rows) {
        if (row.entry.dwOffset < nEnd && nStart < std::uint64_t{row.entry.dwOffset} + row.entry.dwSize) {
            return false;
        }
    }
    for (const RecordMapPlace& laid : LaidRecordPlaces(layout)) {
        const RecordPlace& place = laid.place;
        if (!laid.pType->LiesUnderRows() && place.nOffset < nEnd && nStart < place.nOffset + place.nSize) {
            return false;
        }
    }
    return true;
}

// Where the file table holds row nRow's first word, when the layout lays a file table.
std::optional<Span> LeadWordInTable(const LayoutMapInput& layout, int nRow)
{
    for (const RecordMapPlace& laid : LaidRecordPlaces(layout)) {
        const RecordPlace& place = laid.place;
        if (place.part.kind == RecordKind::ImageHeader || place.part.kind == RecordKind::FileTable) {
            const std::uint64_t nAt = kImageHeaderFixedBytes + sizeof(FileEntry) * static_cast<std::uint64_t>(nRow - 1);
            if (nAt + sizeof(std::uint32_t) <= place.nOffset + place.nSize) {
                return Span{nAt, nAt + sizeof(std::uint32_t)};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<CoveredRange> HiddenBytesShown(const LayoutMapInput& before, const LayoutMapInput& after, int nReplaced,
                                           const char* pszRowFormat)
{
    const std::vector<CoveredRange> hiddenBefore = CoveredRanges(before, pszRowFormat);
    const std::vector<CoveredRange> hiddenAfter = CoveredRanges(after, pszRowFormat);
    std::vector<CoveredRange> shown;
    for (const CoveredRange& range : hiddenBefore) {
        const int nRow = range.nRow;
        if (range.bUnder || nRow == nReplaced || static_cast<std::size_t>(nRow) > after.rows.size()) {
            continue;
        }
        const std::uint64_t nOffset = before.rows[static_cast<std::size_t>(nRow - 1)].entry.dwOffset;
        const Span want{range.nStart - nOffset, range.nEnd - nOffset};
        if (const std::optional<Span> uncovered = FirstUncovered(want, CoveredInRow(hiddenAfter, after, nRow))) {
            shown.push_back({nRow, uncovered->nStart + nOffset, uncovered->nEnd + nOffset, range.strBy, false});
        }
        // The row's first word is also written into the file table, which may show in the new image
        // where the old one's row 1 covered it.
        const std::uint64_t nLeadEnd = std::min<std::uint64_t>(sizeof(std::uint32_t), before.rows[static_cast<std::size_t>(nRow - 1)].entry.dwSize);
        if (want.nStart < nLeadEnd) {
            const std::optional<Span> table = LeadWordInTable(after, nRow);
            if (table && UnderRowsShows(after, table->nStart, table->nEnd)) {
                shown.push_back({nRow, want.nStart + nOffset, std::min(want.nEnd, nLeadEnd) + nOffset, range.strBy, false});
            }
        }
    }
    return shown;
}

std::optional<std::string> FileWithDigest(const std::optional<std::string>& path, std::uint32_t nSize,
                                          const std::string& strSha256)
{
    CInputFile file;
    if (!path || !file.Open(*path) || file.GetLength() != nSize) {
        return std::nullopt;
    }
    const std::optional<std::pair<std::string, std::uint32_t>> digest = RowFileDigest(*path, nSize);
    if (!digest || digest->first != strSha256) {
        return std::nullopt;
    }
    return path;
}

}  // namespace corva
