#include "core/project/ImageCheckReport.h"

#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/files/ByteSource.h"
#include "core/files/FullPath.h"
#include "core/image/ImageCompare.h"
#include "core/image/RecordDecode.h"
#include "core/image/RecordWording.h"
#include "core/image/ManifestCheck.h"
#include "core/image/Platforms.h"
#include "core/project/ImageVerify.h"
#include "core/project/LayoutFile.h"
#include "core/project/ManifestJson.h"
#include "core/project/ProjectFile.h"

namespace corva {

namespace {

using ULL = unsigned long long;

// Two upper-case digits a byte with nothing between them: 0x0A and 0xFF become "0AFF".
std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    std::string strText;
    for (std::uint8_t b : bytes) {
        strText += FormatText("%02X", b);
    }
    return strText;
}

void AddInspectLines(ImageCheckReport& report, const std::string& strImage, const InspectSettings& settings,
                     const InspectResult& result)
{
    std::vector<std::string>& lines = report.inspectLines;
    lines.push_back(FormatText(texts::kFmtCheckInspectImage, ShownText(strImage).c_str(), static_cast<ULL>(result.nFileLength),
                               texts::kPlatformItems.at(static_cast<std::size_t>(settings.platform)),
                               texts::kPackModeItems.at(static_cast<std::size_t>(settings.mode))));
    for (const InspectRecord& record : result.records) {
        lines.push_back(FormatText(texts::kFmtCheckInspectRecord, RecordPartName(record.part, texts::kReportChinese).c_str(),
                                   static_cast<ULL>(record.nOffset), record.nLength));
        for (const InspectField& field : record.fields) {
            lines.push_back(field.IsWord() ? FormatText(texts::kFmtCheckInspectWord, field.strName.c_str(), field.Word())
                                           : FormatText(texts::kFmtCheckInspectBytes, field.strName.c_str(),
                                                        HexBytes(field.bytes).c_str()));
        }
    }
    std::size_t nFailed = 0;
    for (const InspectCheck& check : result.checks) {
        nFailed += check.bPassed ? 0 : 1;
        const CheckWording words = WordCheck(check, texts::kReportChinese);
        lines.push_back(check.bPassed ? FormatText(texts::kFmtCheckPassed, words.strSubject.c_str(), words.pszName)
                                      : FormatText(texts::kFmtCheckFailed, words.strSubject.c_str(), words.pszName,
                                                   words.strDetail.c_str()));
    }
    lines.push_back(nFailed == 0 ? FormatText(texts::kFmtCheckAllPassed, result.checks.size())
                                 : FormatText(texts::kFmtCheckSomeFailed, nFailed, result.checks.size()));
    report.bInspectPassed = result.AllPassed();
}

// A byte absent on one side gets words of its own, so that it is not mistaken for a 0x00 that was
// read.
std::string ByteText(std::optional<std::uint8_t> byte)
{
    return byte ? FormatText("0x%02X", *byte) : std::string(texts::kCheckNoByte);
}

// A part in the window's words: rows are already named so; a record the manifest names in words
// this version does not know keeps them.
std::string RegionName(const PartId& id, const std::string& strName)
{
    switch (id.kind) {
    case PartKind::Record:
        return id.record ? RecordPartName(*id.record, texts::kReportChinese) : strName;
    case PartKind::Fill:
        return texts::kMapFill;
    case PartKind::PastEnd:
        return texts::kCheckPastEnd;
    case PartKind::Padding:
        return texts::kCheckPadding;
    case PartKind::Row:
        break;
    }
    return strName;
}

void AddOutcomeLines(std::vector<std::string>& lines, const VerifyOutcome& outcome)
{
    const CompareResult& compare = outcome.compare;
    if (outcome.Same()) {
        lines.push_back(FormatText(texts::kFmtCheckSame, static_cast<ULL>(compare.nFoundLength)));
        return;
    }
    // The bytes are the build's; the files or the image changed since the manifest was written.
    if (compare.Same()) {
        lines.push_back(FormatText(texts::kFmtCheckSameButNotManifests, static_cast<ULL>(compare.nFoundLength)));
    }
    if (compare.first) {
        const FirstDifference& first = *compare.first;
        lines.push_back(FormatText(texts::kFmtCheckFirst, static_cast<ULL>(first.nAddress),
                                   RegionName(first.id, first.strName).c_str(),
                                   ByteText(first.expected).c_str(), ByteText(first.found).c_str()));
    }
    if (compare.nExpectedLength != compare.nFoundLength) {
        lines.push_back(FormatText(texts::kFmtCheckLengths, static_cast<ULL>(compare.nExpectedLength),
                                   static_cast<ULL>(compare.nFoundLength)));
    }
    for (const RegionDifference& difference : compare.differences) {
        lines.push_back(FormatText(texts::kFmtCheckCount, RegionName(difference.id, difference.strName).c_str(),
                                   static_cast<ULL>(difference.nDiffering)));
    }
    if (compare.nPastEnd != 0) {
        lines.push_back(FormatText(texts::kFmtCheckCount, texts::kCheckPastEnd, static_cast<ULL>(compare.nPastEnd)));
    }
    for (int nRow : outcome.changedRows) {
        lines.push_back(FormatText(texts::kFmtCheckRowChanged, FormatText(texts::kFmtCheckRow, nRow).c_str()));
    }
    if (outcome.bImageHashDiffers) {
        lines.push_back(FormatText(texts::kFmtCheckSha, texts::kCheckBuiltImage, outcome.strBuiltSha256.c_str(),
                                   outcome.strManifestSha256.c_str()));
    }
    if (compare.bReadFailed) {
        lines.push_back(texts::kCheckReadFailed);
    }
}

void AddManifestAloneLines(std::vector<std::string>& lines, const ManifestCheckResult& result, const BuildManifest& manifest)
{
    if (result.Same()) {
        lines.push_back(FormatText(texts::kFmtCheckHashSame, static_cast<ULL>(result.nFileLength)));
        return;
    }
    lines.push_back(texts::kCheckHashDiffers);
    if (result.nFileLength != result.nExpectedLength) {
        lines.push_back(FormatText(texts::kFmtCheckLengths, static_cast<ULL>(result.nExpectedLength),
                                   static_cast<ULL>(result.nFileLength)));
    }
    if (result.strFoundSha256 != manifest.image.strSha256) {
        lines.push_back(FormatText(texts::kFmtCheckSha, texts::kCheckImage, result.strFoundSha256.c_str(),
                                   manifest.image.strSha256.c_str()));
    }
    for (const ManifestMismatch& mismatch : result.mismatches) {
        const auto nAddress = static_cast<ULL>(mismatch.nAddress);
        const std::string strWhere = RegionName(mismatch.id, mismatch.strName);
        if (mismatch.expectedCrc && mismatch.foundCrc == mismatch.expectedCrc) {
            lines.push_back(FormatText(texts::kFmtCheckHashRecordBytes, strWhere.c_str(), nAddress));
        } else if (mismatch.expectedCrc) {
            const std::string strFound = mismatch.foundCrc ? FormatText("0x%08X", *mismatch.foundCrc) : texts::kCheckNoByte;
            lines.push_back(FormatText(texts::kFmtCheckHashRecord, strWhere.c_str(), nAddress, strFound.c_str(),
                                       *mismatch.expectedCrc));
        } else if (mismatch.id.kind == PartKind::Fill || mismatch.id.kind == PartKind::Padding) {
            lines.push_back(FormatText(texts::kFmtCheckHashFill, strWhere.c_str(), static_cast<ULL>(mismatch.nFillBytes), nAddress));
        } else {
            lines.push_back(FormatText(texts::kFmtCheckHashRow, strWhere.c_str(), nAddress));
        }
    }
    for (int nRow : result.uncheckedRows) {
        lines.push_back(FormatText(texts::kFmtCheckUnchecked, FormatText(texts::kFmtCheckRow, nRow).c_str()));
    }
}

// The map of a manifest whose row files are not at hand: its rows as it records them.
LayoutMapInput ManifestLayout(const BuildManifest& manifest)
{
    LayoutMapInput input{{}, manifest.settings, manifest.nAlign, std::nullopt};
    for (const ManifestRow& row : manifest.rows) {
        input.rows.push_back({row.entry, row.strFile, nullptr});
    }
    return input;
}

// Marks the blocks of the map where the image differs from the expected one: each row and record
// copy with a differing byte, and the stretch of fill that holds the first difference.
void MarkDifferences(LayoutMapView& map, const LayoutMapInput& layout, const CompareResult& compare)
{
    const std::vector<CompareRegion> regions = CompareRegionsOf(layout, texts::kFmtCheckRow);
    for (std::size_t i = 0; i < regions.size() && i < compare.regions.size(); ++i) {
        if (compare.regions[i].nDiffering == 0) {
            continue;
        }
        for (MapBlock& block : map.blocks) {
            const bool bRow = block.kind == MapBlockKind::Row && regions[i].id.kind == PartKind::Row && block.nRow == regions[i].id.nRow;
            const bool bRecord = block.kind != MapBlockKind::Row && block.kind != MapBlockKind::Fill && regions[i].bRecord &&
                                 block.nStart == regions[i].nStart;
            block.bDiffers = block.bDiffers || bRow || bRecord;
        }
    }
    if (compare.first && !compare.first->region) {
        for (MapBlock& block : map.blocks) {
            const std::uint64_t nAt = compare.first->nAddress;
            block.bDiffers = block.bDiffers || (block.kind == MapBlockKind::Fill && block.nStart <= nAt && nAt < block.nEnd);
        }
    }
}

// The expected image's build: from the manifest, else the project; the error as the window says it.
struct ExpectedBuild {
    std::optional<BuildManifest> manifest;
    std::optional<BuildChoices> choices;  // a project's; a manifest is built as it stands
    std::string strError;
};

ExpectedBuild ReadExpectedBuild(const std::string& strWith, const std::string& strImage)
{
    LayoutFile file = ReadLayoutFile(strWith);
    ExpectedBuild expected;
    expected.strError = std::move(file.strError);
    if (file.manifest) {
        expected.manifest = std::move(file.manifest);
    } else if (file.project) {
        expected.choices = std::move(file.project);
        expected.choices->strOutput = strImage;
    }
    return expected;
}

// The readback's own lines: its verdict, the regions passed over, and the bytes after the image.
void AddReadbackLines(std::vector<std::string>& lines, const ReadbackRun& readback, const ReadbackOptions& options,
                      std::uint64_t nDumpLength)
{
    lines.push_back(FormatText(readback.Same() ? texts::kFmtCheckReadbackPassed : texts::kFmtCheckReadbackFailed,
                               static_cast<ULL>(options.nBase), static_cast<ULL>(nDumpLength)));
    for (const IgnoredRegion& region : options.ignored) {
        lines.push_back(FormatText(texts::kFmtCheckReadbackIgnored, static_cast<ULL>(region.nStart), static_cast<ULL>(region.nEnd)));
    }
    const TailCheck& tail = readback.tail;
    if (tail.bReadFailed) {
        lines.push_back(texts::kCheckReadbackTailReadFailed);
    } else if (!tail.bChecked) {
        lines.push_back(FormatText(texts::kFmtCheckReadbackTailAny, static_cast<ULL>(tail.nLength)));
    } else if (tail.first) {
        lines.push_back(FormatText(texts::kFmtCheckReadbackTailWritten, static_cast<ULL>(tail.nNotErased),
                                   static_cast<ULL>(tail.nLength), static_cast<ULL>(*tail.first)));
    } else {
        lines.push_back(FormatText(texts::kFmtCheckReadbackTailErased, static_cast<ULL>(tail.nLength)));
    }
}

}  // namespace

ImageCheckReport CheckImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                const ImageSettingsChoice& choice)
{
    return CheckImageFile(strImage, strWith, choice, std::nullopt);
}

ImageCheckReport CheckImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                const ImageSettingsChoice& choice, const std::optional<ReadbackOptions>& readback)
{
    ImageCheckReport report;
    CFileByteSource image;
    if (!image.Open(strImage)) {
        report.strError = FormatText(texts::kFmtCheckImageUnreadable, ShownText(strImage).c_str());
        return report;
    }
    if (readback && !strWith) {
        report.strError = texts::kCheckReadbackNeedsManifest;
        return report;
    }
    if (!strWith) {
        report.settings = ChooseImageSettings(image, choice);
        report.inspectLines.push_back(ChosenSettingsLine(*report.settings));
        const InspectResult result = InspectImage(image, report.settings->settings);
        AddInspectLines(report, strImage, report.settings->settings, result);
        report.map = InspectMapView(result);
        return report;
    }

    const ExpectedBuild expected = ReadExpectedBuild(*strWith, strImage);
    if (!expected.strError.empty()) {
        report.strError = expected.strError;
        return report;
    }
    std::vector<std::string>& lines = report.verifyLines;
    lines.push_back(FormatText(expected.manifest ? texts::kFmtCheckWithManifest : texts::kFmtCheckWithProject,
                               ShownText(*strWith).c_str()));
    LayoutMapInput layout;
    std::optional<CompareResult> compared;
    const std::optional<std::vector<std::string>> rowPaths =
        expected.manifest ? RowFilesAtHand(*expected.manifest, *strWith) : std::nullopt;
    if (readback && !rowPaths) {
        report.strError = expected.manifest ? FormatText(texts::kFmtCheckReadbackNeedsRows, ShownText(*strWith).c_str())
                                            : std::string(texts::kCheckReadbackNeedsManifest);
        return report;
    }
    // A dump holds the image at its base; inspect reads it there.
    std::optional<CReadbackWindow> dumpImage;
    if (readback) {
        dumpImage.emplace(image, readback->nBase, expected.manifest->image.nLengthWithChecksum, std::vector<IgnoredRegion>());
    }
    const IByteSource& inspected = dumpImage ? static_cast<const IByteSource&>(*dumpImage) : image;
    if (expected.choices || rowPaths) {
        std::optional<ReadbackRun> readbackRun;
        if (readback) {
            readbackRun = VerifyReadback(image, *expected.manifest, *rowPaths, *readback, texts::kFmtCheckRow);
            AddReadbackLines(lines, *readbackRun, *readback, image.Length());
        }
        const VerifyRun run = readbackRun ? readbackRun->run
                              : rowPaths  ? VerifyAgainstManifest(image, *expected.manifest, *rowPaths, texts::kFmtCheckRow)
                                          : VerifyAgainstBuild(image, *expected.choices, texts::kFmtCheckRow);
        layout = run.layout;
        if (run.outcome) {
            AddOutcomeLines(lines, *run.outcome);
            report.verifySame = readbackRun ? readbackRun->Same() : run.outcome->Same();
            compared = run.outcome->compare;
        } else {
            lines.push_back(FormatText(texts::kFmtCheckBuildFailed,
                                       run.failure.strChinese.empty() ? texts::kCheckBuildSilent : run.failure.strChinese.c_str()));
            report.verifySame = false;
        }
    } else {
        const ManifestCheckResult result = CheckAgainstManifest(image, *expected.manifest, texts::kFmtCheckRow);
        AddManifestAloneLines(lines, result, *expected.manifest);
        report.verifySame = result.Same();
        layout = ManifestLayout(*expected.manifest);
    }
    const InspectResult result = InspectImage(inspected, layout.settings);
    AddInspectLines(report, strImage, layout.settings, result);
    report.map = MakeLayoutMapView(layout);
    if (compared) {
        MarkDifferences(report.map, layout, *compared);
    }
    return report;
}

}  // namespace corva
