#include "core/image/ImageDiff.h"

#include <algorithm>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/image/ImageHeader.h"

namespace corva {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// The stretches below nEnd that no region covers.
std::vector<std::pair<std::uint64_t, std::uint64_t>> Gaps(const std::vector<CompareRegion>& regions, std::uint64_t nEnd)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const CompareRegion& region : regions) {
        if (region.nStart < region.nEnd) {
            spans.emplace_back(region.nStart, region.nEnd);
        }
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    // Everything below nCovered is covered or already listed as a gap. Spans [0, 10), [5, 8) and
    // [20, 30) with nEnd 40 give the gaps [10, 20) and [30, 40); taking the maximum keeps the
    // nested [5, 8) from moving the mark back to 8.
    std::uint64_t nCovered = 0;
    for (const auto& [nStart, nSpanEnd] : spans) {
        if (nStart > nCovered) {
            gaps.emplace_back(nCovered, std::min(nStart, nEnd));
        }
        nCovered = std::max(nCovered, nSpanEnd);
    }
    if (nEnd > nCovered) {
        gaps.emplace_back(nCovered, nEnd);
    }
    return gaps;
}

}  // namespace

ImageDiff DiffImages(const IByteSource& a, const IByteSource& b, const DiffLayout& layout)
{
    ImageDiff diff;
    diff.nLengthA = a.Length();
    diff.nLengthB = b.Length();
    const std::uint64_t nShorter = std::min(diff.nLengthA, diff.nLengthB);
    const std::uint64_t nLonger = std::max(diff.nLengthA, diff.nLengthB);

    std::vector<CompareRegion> regions = layout.regions;
    std::vector<DiffPart> parts;
    for (const CompareRegion& region : regions) {
        parts.push_back(
            {region.bRecord ? DiffPartKind::Record : DiffPartKind::Row, region.strName, region.nStart, region.nEnd, {}, region.id});
    }
    std::uint64_t nLayoutEnd = 0;
    for (const CompareRegion& region : regions) {
        nLayoutEnd = std::max(nLayoutEnd, region.nEnd);
    }
    // What no row or record covers, up to the longer image's end: fill (or unnamed bytes) within
    // the layout, unnamed bytes after it, then what only the longer image holds.
    const auto AddGap = [&](DiffPartKind kind, std::uint64_t nStart, std::uint64_t nEnd) {
        if (nStart < nEnd) {
            const PartId id{kind == DiffPartKind::PastEnd ? PartKind::PastEnd : PartKind::Fill, 0, std::nullopt};
            regions.push_back({{}, nStart, nEnd, false, kind == DiffPartKind::Bytes, id});
            parts.push_back({kind, {}, nStart, nEnd, {}, id});
        }
    };
    for (const auto& [nStart, nEnd] : Gaps(layout.regions, nLayoutEnd)) {
        AddGap(layout.bFillKnown ? DiffPartKind::Fill : DiffPartKind::Bytes, nStart, nEnd);
    }
    AddGap(DiffPartKind::Bytes, nLayoutEnd, std::max(nLayoutEnd, nShorter));
    AddGap(DiffPartKind::PastEnd, std::max(nLayoutEnd, nShorter), nLonger);

    CImageComparer comparer(b, regions);
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, std::max<std::uint64_t>(diff.nLengthA, 1))));
    for (std::uint64_t nPos = 0; nPos < diff.nLengthA;) {
        const auto nWant = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), diff.nLengthA - nPos));
        const std::size_t nGot = a.ReadAt(nPos, chunk.data(), nWant);
        if (nGot != nWant) {
            diff.bReadFailed = true;
        }
        if (nGot == 0) {
            break;
        }
        comparer.Feed(chunk.data(), nGot);
        nPos += nGot;
    }
    CompareResult result = comparer.Finish();
    diff.bReadFailed = diff.bReadFailed || result.bReadFailed;
    diff.first = result.first;

    std::vector<std::size_t> order(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].count = std::move(result.regions[i]);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t k) { return parts[i].nStart < parts[k].nStart; });
    std::optional<std::size_t> firstPart;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (diff.first && diff.first->region == order[i]) {
            firstPart = i;
        }
        diff.parts.push_back(std::move(parts[order[i]]));
    }
    if (diff.first) {
        diff.first->region = firstPart;
    }
    return diff;
}

DiffLayout LayoutFoundIn(const IByteSource& image, const InspectSettings& settings, const char* pszRowFormat)
{
    const InspectResult inspected = InspectImage(image, settings);
    DiffLayout layout;
    for (const InspectRecord& record : inspected.records) {
        if (record.part.kind != RecordKind::ImageHeader) {
            layout.regions.push_back(
                {record.strName, record.nOffset, record.nOffset + record.nLength, true, false, PartId::Record(record.part)});
            continue;
        }
        // A header inspect believes lists the rows, and the build fills between them.
        const std::vector<FileEntry> table = ReadFileTable(image, record.nLength);
        for (std::size_t i = 0; i < table.size(); ++i) {
            layout.regions.push_back({FormatText(pszRowFormat, static_cast<int>(i) + 1), table[i].dwOffset,
                                      std::uint64_t{table[i].dwOffset} + table[i].dwSize, false, false,
                                      PartId::Row(static_cast<int>(i) + 1)});
        }
        layout.regions.push_back(
            {record.strName, record.nOffset, record.nOffset + record.nLength, true, false, PartId::Record(record.part)});
        layout.bFillKnown = !table.empty();
    }
    return layout;
}

}  // namespace corva
