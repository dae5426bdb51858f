#include "core/project/ImageComparison.h"

#include <algorithm>

#include "core/base/AddressRange.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/image/ImageCompare.h"
#include "core/image/RecordWording.h"
#include "core/project/ImageExtract.h"
#include "core/project/LayoutFile.h"

namespace corva {

namespace {

using ULL = unsigned long long;
constexpr std::size_t kBytesPerRow = 16;

struct ChosenLayout {
    DiffLayout layout;
    std::string strLine;
    std::string strError;
};

ChosenLayout LayoutFromFile(const std::string& strWith, const std::string& strA)
{
    LayoutFile file = ReadLayoutFile(strWith);
    if (!file.strError.empty()) {
        return {{}, {}, file.strError};
    }
    if (file.manifest) {
        return {{CompareRegionsOf(*file.manifest, texts::kFmtCheckRow), true},
                FormatText(texts::kFmtCompareLayoutManifest, ShownText(strWith).c_str()), {}};
    }
    file.project->strOutput = strA;
    const ReplayedLayout replayed = ReplayLayout(*file.project);
    if (!replayed.layout) {
        return {{}, {}, FormatText(texts::kFmtCheckBuildFailed, replayed.failure.strChinese.c_str())};
    }
    return {{CompareRegionsOf(*replayed.layout, texts::kFmtCheckRow), true},
            FormatText(texts::kFmtCompareLayoutProject, ShownText(strWith).c_str()), {}};
}

std::string PartName(const DiffPart& part)
{
    switch (part.kind) {
    case DiffPartKind::Record:
        return part.id.record ? RecordPartName(*part.id.record, texts::kReportChinese) : part.strName;
    case DiffPartKind::Fill:
        return texts::kMapFill;
    case DiffPartKind::Bytes:
        return texts::kCompareUnnamedBytes;
    case DiffPartKind::PastEnd:
        return texts::kComparePastEnd;
    case DiffPartKind::Row:
        break;
    }
    return part.strName;
}

MapBlock BlockOf(const DiffPart& part, const std::string& strName)
{
    MapBlock block;
    block.nStart = part.nStart;
    block.nEnd = part.nEnd;
    block.strName = strName;
    block.bDiffers = !part.Same();
    if (part.kind == DiffPartKind::Row) {
        block.kind = MapBlockKind::Row;
        block.nRow = part.id.nRow;
    } else if (part.kind == DiffPartKind::Record) {
        const bool bChecksum = part.id.record && part.id.record->kind == RecordKind::ImageChecksum;
        block.kind = bChecksum ? MapBlockKind::Checksum : MapBlockKind::Record;
        if (part.id.record) {
            block.record = part.id.record->kind;
        }
    }
    return block;
}

// A stretch the layout does not name is marked only where its bytes differ, as its ranges say.
void AddBlocks(LayoutMapView& map, const DiffPart& part, const std::string& strName)
{
    const MapBlock whole = BlockOf(part, strName);
    if (part.kind != DiffPartKind::Bytes || part.count.ranges.empty()) {
        map.blocks.push_back(whole);
        return;
    }
    std::uint64_t nAt = part.nStart;
    const auto AddStretch = [&](std::uint64_t nStart, std::uint64_t nEnd, bool bDiffers) {
        if (nStart < nEnd) {
            MapBlock block = whole;
            block.nStart = nStart;
            block.nEnd = nEnd;
            block.bDiffers = bDiffers;
            map.blocks.push_back(block);
        }
    };
    for (const ByteRange& range : part.count.ranges) {
        AddStretch(nAt, range.nStart, false);
        AddStretch(range.nStart, range.nEnd, true);
        nAt = range.nEnd;
    }
    AddStretch(nAt, part.nEnd, false);
}

std::string ByteText(std::optional<std::uint8_t> byte)
{
    return byte ? FormatText("0x%02X", *byte) : std::string(texts::kCheckNoByte);
}

void AddVerdict(ImageComparison& comparison)
{
    const ImageDiff& diff = comparison.diff;
    if (diff.Same()) {
        comparison.lines.push_back(FormatText(texts::kFmtCompareSame, static_cast<ULL>(diff.nLengthA)));
        return;
    }
    if (diff.first) {
        const std::string strWhere =
            diff.first->region ? comparison.partNames[*diff.first->region] : std::string(texts::kComparePastEnd);
        comparison.lines.push_back(FormatText(texts::kFmtCompareFirst, static_cast<ULL>(diff.first->nAddress), strWhere.c_str(),
                                              ByteText(diff.first->expected).c_str(), ByteText(diff.first->found).c_str()));
    }
    if (diff.nLengthA != diff.nLengthB) {
        comparison.lines.push_back(
            FormatText(texts::kFmtCompareLengths, static_cast<ULL>(diff.nLengthA), static_cast<ULL>(diff.nLengthB)));
    }
}

std::string HexRow(const std::vector<std::uint8_t>& bytes, std::size_t nFrom, std::size_t nCount)
{
    std::string strRow;
    for (std::size_t i = nFrom; i < nFrom + nCount; ++i) {
        strRow += i < bytes.size() ? FormatText("%02X ", bytes[i]) : std::string("   ");
    }
    return strRow;
}

}  // namespace

ImageComparison CompareImageFiles(const std::string& strA, const std::string& strB, const std::optional<std::string>& strWith,
                                  const ImageSettingsChoice& choice)
{
    ImageComparison comparison;
    CFileByteSource a;
    CFileByteSource b;
    for (const auto& [pSource, pstrPath] : {std::pair{&a, &strA}, std::pair{&b, &strB}}) {
        if (!pSource->Open(*pstrPath)) {
            comparison.strError = FormatText(texts::kFmtCheckImageUnreadable, ShownText(*pstrPath).c_str());
            return comparison;
        }
    }
    ChosenLayout chosen;
    if (strWith) {
        chosen = LayoutFromFile(*strWith, strA);
        if (!chosen.strError.empty()) {
            comparison.strError = chosen.strError;
            return comparison;
        }
    } else {
        comparison.settings = ChooseImageSettings(a, choice);
        comparison.lines.push_back(ChosenSettingsLine(*comparison.settings));
        chosen.layout = LayoutFoundIn(a, comparison.settings->settings, texts::kFmtCheckRow);
        chosen.strLine = chosen.layout.regions.empty() ? texts::kCompareLayoutBytes : texts::kCompareLayoutRecords;
    }
    comparison.lines.push_back(chosen.strLine);
    comparison.diff = DiffImages(a, b, chosen.layout);
    if (comparison.diff.bReadFailed) {
        comparison.strError = FormatText(texts::kFmtCompareReadFailed, ShownText(strA).c_str(), ShownText(strB).c_str());
        return comparison;
    }
    comparison.map.nImageLength = std::max(comparison.diff.nLengthA, comparison.diff.nLengthB);
    for (const DiffPart& part : comparison.diff.parts) {
        comparison.partNames.push_back(PartName(part));
        AddBlocks(comparison.map, part, comparison.partNames.back());
    }
    AddVerdict(comparison);
    return comparison;
}

std::string ComparePartRange(const DiffPart& part)
{
    return AddressRangeText(part.nStart, part.nEnd);
}

std::string ComparePartResult(const DiffPart& part)
{
    return part.Same() ? std::string(texts::kCompareSamePart)
                       : FormatText(texts::kFmtCompareDiffering, static_cast<ULL>(part.count.nDiffering),
                                    static_cast<ULL>(part.count.first.value_or(part.nStart)));
}

std::vector<std::string> FirstDifferingBytes(const std::string& strA, const std::string& strB, const DiffPart& part,
                                             const std::string& strPartName, std::size_t nRows)
{
    if (part.Same()) {
        return {};
    }
    CFileByteSource a;
    CFileByteSource b;
    if (!a.Open(strA) || !b.Open(strB)) {
        return {FormatText(texts::kFmtCompareReadFailed, ShownText(strA).c_str(), ShownText(strB).c_str())};
    }
    const std::uint64_t nFirst = part.count.first.value_or(part.nStart);
    const std::uint64_t nStart = std::max(part.nStart, nFirst - nFirst % kBytesPerRow);
    const auto nWant = static_cast<std::size_t>(std::min<std::uint64_t>(nRows * kBytesPerRow, part.nEnd - nStart));
    std::vector<std::uint8_t> bytesA(nWant);
    std::vector<std::uint8_t> bytesB(nWant);
    bytesA.resize(a.ReadAt(nStart, bytesA.data(), nWant));
    bytesB.resize(b.ReadAt(nStart, bytesB.data(), nWant));

    std::vector<std::string> lines = {FormatText(texts::kFmtCompareBytesHeading, strPartName.c_str(), static_cast<ULL>(nStart))};
    for (std::size_t nRow = 0; nRow * kBytesPerRow < nWant; ++nRow) {
        const std::size_t nFrom = nRow * kBytesPerRow;
        const std::size_t nCount = std::min(kBytesPerRow, nWant - nFrom);
        std::string strMarks;
        for (std::size_t i = nFrom; i < nFrom + nCount; ++i) {
            const bool bDiffers = i >= bytesA.size() || i >= bytesB.size() || bytesA[i] != bytesB[i];
            strMarks += bDiffers ? "^^ " : "   ";
        }
        lines.push_back(FormatText(texts::kFmtCompareBytesFirst, static_cast<ULL>(nStart + nFrom), HexRow(bytesA, nFrom, nCount).c_str()));
        lines.push_back(FormatText(texts::kFmtCompareBytesSecond, HexRow(bytesB, nFrom, nCount).c_str()));
        lines.push_back(FormatText(texts::kFmtCompareBytesMarks, strMarks.c_str()));
    }
    return lines;
}

}  // namespace corva
