#include "core/project/ImageImport.h"

#include <filesystem>
#include <stdexcept>

#include "core/base/InputError.h"
#include "core/base/AddressRange.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/files/ByteSource.h"
#include "core/files/FileIo.h"
#include "core/files/NewFolders.h"
#include "core/image/RecordWording.h"
#include "core/project/ExtractToFolder.h"
#include "core/project/LayoutFile.h"

namespace corva {

namespace {

using ULL = unsigned long long;

// The texts are matched to the fields of RebuildFailureTexts by position. Swapping two of them
// still compiles but shows the wrong message.
constexpr RebuildFailureTexts kRebuildFailureTexts = {
    texts::kFmtImportRebuildFailed, texts::kFmtImportRebuildDiffers, texts::kFmtImportRebuildLength, texts::kCheckBuildSilent,
    texts::kCheckPastEnd,           texts::kMapFill,                 texts::kCheckNoByte,
};

constexpr ManifestMismatchTexts kManifestMismatchTexts = {texts::kFmtImportManifestLengthMismatch, texts::kFmtImportManifestShaMismatch,
                                                           texts::kFmtImportManifestMismatch, texts::kFmtImportManifestRowPastEnd};

// The record that names the row, in the window's words.
std::string SourceName(const UnplacedRow& row)
{
    return RecordPartName({row.source}, texts::kReportChinese);
}

std::string UnplacedLine(const UnplacedRow& row)
{
    if (row.bPastEnd) {
        return FormatText(texts::kFmtImportPastEnd, row.nRow, SourceName(row).c_str(), *row.offset, *row.size,
                          static_cast<ULL>(row.nImageLength));
    }
    return row.offset ? FormatText(texts::kFmtImportOffsetOnly, row.nRow, SourceName(row).c_str(), *row.offset)
                      : FormatText(texts::kFmtImportSizeOnly, row.nRow, SourceName(row).c_str(), row.size.value_or(0));
}

void AddRowLines(std::vector<std::string>& lines, const ExtractLayout& layout, const std::vector<CoveredRange>& covered)
{
    for (const ExtractRow& row : layout.rows) {
        const std::uint64_t nStart = row.entry.dwOffset;
        lines.push_back(FormatText(texts::kFmtImportRow, row.nRow, AddressRangeText(nStart, nStart + row.entry.dwSize).c_str(),
                                   row.entry.dwSize, ShownText(row.strName).c_str()));
        for (const CoveredRange& range : covered) {
            if (range.nRow == row.nRow) {
                lines.push_back(FormatText(range.bUnder ? texts::kFmtImportUnder : texts::kFmtImportCovered,
                                           AddressRangeText(range.nStart, range.nEnd).c_str(), range.strBy.c_str()));
            }
        }
    }
}

// The rows as the file beside the image, or the image itself, gives them; the error otherwise.
std::optional<KnownLayout> KnownLayoutFor(const std::string& strImage, const std::optional<std::string>& strWith,
                                          const ImageSettingsChoice& choice, const IByteSource& image,
                                          ImageImportReport& report)
{
    if (!strWith) {
        report.settings = ChooseImageSettings(image, choice);
        report.lines.push_back(ChosenSettingsLine(*report.settings));
        return KnownLayoutOfImage(report.settings->settings, image);
    }
    LayoutFile file = ReadLayoutFile(*strWith);
    if (!file.strError.empty()) {
        report.strError = file.strError;
        return std::nullopt;
    }
    const std::string strShownWith = ShownText(*strWith);
    const std::string strShownImage = ShownText(strImage);
    if (file.manifest) {
        LayoutReading reading = KnownLayoutOfManifest(*file.manifest, image);
        if (reading.mismatch == LayoutMismatch::None) {
            return std::move(reading.known);
        }
        report.strError = ManifestMismatchText(reading, *strWith, strImage, kManifestMismatchTexts);
        return std::nullopt;
    }
    LayoutReading reading = KnownLayoutOfProject(*file.project, std::move(file.givenNames), image);
    switch (reading.mismatch) {
    case LayoutMismatch::None:
        return std::move(reading.known);
    case LayoutMismatch::ProjectNotReplayed:
        report.strError = FormatText(texts::kFmtImportProjectNotReplayed, strShownWith.c_str(), reading.detail.strChinese.c_str());
        break;
    default:
        report.strError = FormatText(texts::kFmtImportProjectLength, strShownWith.c_str(), static_cast<ULL>(reading.nLayoutLength),
                                     strShownImage.c_str(), static_cast<ULL>(reading.nImageLength));
        break;
    }
    return std::nullopt;
}

void Report(ImageImportReport& report, const std::string& strImage, const std::string& strFolder, KnownLayout& known,
            const ExtractOutcome& outcome)
{
    switch (outcome.stop) {
    case ExtractStop::InspectFailed: {
        std::size_t nFailed = 0;
        for (const InspectCheck& check : outcome.inspect.checks) {
            if (!check.bPassed) {
                ++nFailed;
                const CheckWording words = WordCheck(check, texts::kReportChinese);
                report.lines.push_back(
                    FormatText(texts::kFmtCheckFailed, words.strSubject.c_str(), words.pszName, words.strDetail.c_str()));
            }
        }
        report.strError = FormatText(texts::kFmtImportInspectFailed, ShownText(strImage).c_str(), nFailed,
                                     outcome.inspect.checks.size());
        return;
    }
    case ExtractStop::NothingPlaced:
        for (const UnplacedRow& row : known.unplaced) {
            report.lines.push_back(UnplacedLine(row));
        }
        report.strError = texts::kImportNothingPlaced;
        return;
    case ExtractStop::RowFileIsInput:
        report.strError = FormatText(texts::kFmtImportRowIsInput, ShownNames(outcome.names).c_str());
        return;
    case ExtractStop::NamesTaken:
        report.strError = FormatText(texts::kFmtImportNamesTaken, ShownNames(outcome.names).c_str());
        return;
    case ExtractStop::FolderBusy:
        report.strError = FormatText(texts::kFmtImportFolderBusy, ShownText(outcome.strPath).c_str());
        return;
    case ExtractStop::RowFileNotWritten:
        report.strError = FormatText(texts::kFmtImportRowNotWritten, ShownText(outcome.strPath).c_str());
        return;
    case ExtractStop::RebuildDiffers:
        report.strError = RebuildFailureText(*outcome.rebuild, strImage, kRebuildFailureTexts, Language::Chinese).value_or("");
        return;
    case ExtractStop::ProjectNotWritten:
        AddRowLines(report.lines, known.layout, {});
        report.strError = FormatText(texts::kFmtImportProjectNotWritten, ShownText(outcome.strPath).c_str());
        return;
    // Asked for no digest: the window checks the image against its manifest before it extracts.
    case ExtractStop::ImageNotExpected:
    case ExtractStop::None:
        break;
    }
    AddRowLines(report.lines, known.layout, outcome.covered);
    if (!outcome.bProjectWritten) {
        for (const UnplacedRow& row : known.unplaced) {
            report.lines.push_back(UnplacedLine(row));
        }
        report.strError = texts::kImportRowsUnknown;
        return;
    }
    report.project = outcome.strPath;
    report.lines.push_back(FormatText(texts::kFmtImportDone, ShownText(strImage).c_str(), ShownText(strFolder).c_str(),
                                      ShownText(outcome.strPath).c_str()));
}

}  // namespace

ImageImportReport ImportImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                  const ImageSettingsChoice& choice, const std::string& strFolder)
{
    ImageImportReport report;
    CFileByteSource image;
    if (!image.Open(strImage)) {
        report.strError = FormatText(texts::kFmtCheckImageUnreadable, ShownText(strImage).c_str());
        return report;
    }
    const std::filesystem::path folder = PathFromUtf8(strFolder);
    // Removed again, when empty, however the import ends.
    const CNewFolders made(folder);
    if (!made.Made()) {
        report.strError = FormatText(texts::kFmtImportFolderUnusable, ShownText(strFolder).c_str());
        return report;
    }
    std::optional<KnownLayout> known = KnownLayoutFor(strImage, strWith, choice, image, report);
    if (!known) {
        return report;
    }
    ExtractRequest request{folder, {strImage}, false, texts::kExtractRowFileFormat, texts::kExtractProjectName, texts::kFmtCheckRow};
    if (strWith) {
        request.inputs.push_back(*strWith);
    }
    try {
        const ExtractOutcome outcome = ExtractToFolder(*known, image, request);
        Report(report, strImage, strFolder, *known, outcome);
    } catch (const CInputError& error) {
        // A folder whose path cannot be written into a project.
        report.strError = error.Message(Language::Chinese);
    }
    return report;
}

}  // namespace corva
