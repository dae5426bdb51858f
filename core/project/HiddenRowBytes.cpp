#include "core/project/HiddenRowBytes.h"

#include <algorithm>

#include "core/files/FileIo.h"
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
