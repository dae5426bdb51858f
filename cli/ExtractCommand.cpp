#include "cli/ExtractCommand.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/BuildSettings.h"
#include "cli/CliTexts.h"
#include "cli/Progress.h"
#include "cli/Console.h"
#include "cli/RecordCheckCommand.h"
#include "cli/InputFileCheck.h"
#include "cli/ManifestOption.h"
#include "cli/ManifestTarget.h"
#include "cli/MessageLanguage.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/MessageTexts.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/files/NewFolders.h"
#include "core/files/OutputFile.h"
#include "core/image/RecordDecode.h"
#include "core/image/RecordWording.h"
#include "core/project/ExtractToFolder.h"
#include "core/project/HiddenRowBytes.h"
#include "core/project/ImageExtract.h"
#include "core/project/ImageReplace.h"
#include "core/project/ImageVerify.h"
#include "core/project/ManifestJson.h"
#include "core/project/ProjectFile.h"

namespace corva::cli {

namespace {

// An image the command cannot take apart exactly, or a file it could not write: not bad usage, a
// failed command.
void OpenImage(const std::string& strImage, CFileByteSource& image)
{
    std::error_code ec;
    if (const MessageFormat* pFormat = NoFileToReadFormat(strImage, ec)) {
        throw CUsageError(MakeMessage(*pFormat, kArgImage, ShownText(strImage).c_str()));
    }
    if (!image.Open(strImage)) {
        throw CUsageError(MakeMessage(texts::kFmtCliInspectUnreadable, ShownText(strImage).c_str()));
    }
}

constexpr ManifestMismatchTexts kManifestMismatchTexts = {
    texts::kFmtCliManifestLengthMismatch.pszEnglish, texts::kFmtCliManifestShaMismatch.pszEnglish,
    texts::kFmtCliManifestMismatch.pszEnglish, texts::kFmtCliManifestRowPastEnd.pszEnglish};

// A text of corva-cli's own made elsewhere, given the code and cause of its kind.
Message CliText(const MessageFormat& format, const std::string& strText)
{
    return SameInEveryLanguage(strText, format.pszCode, format.cause);
}

void ThrowIfMismatch(const LayoutReading& reading, const std::string& strManifest, const std::string& strImage)
{
    const std::string strText = ManifestMismatchText(reading, strManifest, strImage, kManifestMismatchTexts);
    switch (reading.mismatch) {
    case LayoutMismatch::None:
        return;
    // The image is the manifest's but the manifest cannot be taken as it stands: bad input.
    case LayoutMismatch::ManifestRowPastEnd:
        throw CUsageError(CliText(texts::kFmtCliManifestRowPastEnd, strText));
    default:
        throw CRefusal(CliText(texts::kFmtCliManifestMismatch, strText));
    }
}

// The layout a manifest gives, and what is left to check of the image.
struct ManifestLayout {
    std::string strManifest;
    BuildManifest manifest;
    KnownLayout known;
    // The digest the image must still be found to have: the image has the manifest's length, and
    // its SHA-256 is taken in a pass that reads it anyway.
    std::optional<ImageDigest> unchecked;

    // Refuses, as an image of another manifest is refused, when found is not the manifest's.
    void RequireImage(const ImageDigest& found, const std::string& strImage, const IByteSource& image) const
    {
        if (unchecked && found != *unchecked) {
            ThrowIfMismatch(KnownLayoutOfManifest(manifest, image, found), strManifest, strImage);
        }
    }
};

ManifestLayout LayoutFromManifest(const std::string& strManifest, const std::string& strImage, const IByteSource& image)
{
    ManifestLayout result{strManifest, LoadManifestOption(strManifest), {}, std::nullopt};
    const ImageDigest recorded{result.manifest.image.strSha256, result.manifest.image.nLengthWithChecksum};
    // Of another length, the image is not the manifest's, which is told at once. A row past the
    // image's end needs the image's SHA-256 first, to tell which of the two is wrong.
    if (image.Length() == recorded.nLength) {
        LayoutReading trusted = KnownLayoutOfManifest(result.manifest, image, recorded);
        if (trusted.mismatch == LayoutMismatch::None) {
            result.known = std::move(trusted.known);
            result.unchecked = recorded;
            return result;
        }
    }
    LayoutReading reading = KnownLayoutOfManifest(result.manifest, image);
    ThrowIfMismatch(reading, strManifest, strImage);
    result.known = std::move(reading.known);
    return result;
}

// The files the project's build reads are added to *pInputs when given.
KnownLayout LayoutFromProject(const std::string& strProject, const std::string& strImage, const IByteSource& image,
                              std::vector<std::string>* pInputs = nullptr)
{
    // Only replayed up to the output button: nothing is written to the image.
    const ResolvedBuild resolved = ResolveProject(strProject, strImage);
    if (pInputs) {
        const std::vector<std::string> files = BuildInputFiles(resolved.choices);
        pInputs->insert(pInputs->end(), files.begin(), files.end());
    }
    LayoutReading reading = KnownLayoutOfProject(resolved.choices, resolved.givenNames, image);
    switch (reading.mismatch) {
    case LayoutMismatch::ProjectNotReplayed:
        throw CUsageError(
            MakeMessage(texts::kFmtCliProjectReplayFailed, ShownText(strProject).c_str(), reading.detail.In(MessageLanguage())));
    case LayoutMismatch::ProjectLengthDiffers:
        throw CRefusal(MakeMessage(texts::kFmtCliProjectLengthMismatch, ShownText(strProject).c_str(),
                                  static_cast<unsigned long long>(reading.nLayoutLength), ShownText(strImage).c_str(),
                                  static_cast<unsigned long long>(reading.nImageLength)));
    default:
        return std::move(reading.known);
    }
}

std::string UnplacedLine(const UnplacedRow& row)
{
    if (row.bPastEnd) {
        return FormatText(texts::kFmtCliExtractOutside, row.nRow, RecordPartName({row.source}).c_str(), *row.offset, *row.size,
                          static_cast<unsigned long long>(row.nImageLength));
    }
    const std::string strKnown = row.offset ? FormatText(texts::kFmtCliExtractOffsetOnly, *row.offset)
                                            : FormatText(texts::kFmtCliExtractSizeOnly, row.size.value_or(0));
    return FormatText(texts::kFmtCliExtractNotPlaced, row.nRow, RecordPartName({row.source}).c_str(), strKnown.c_str());
}

// Every failed inspect check on the stream; how many failed.
std::size_t ReportFailedChecks(const InspectResult& inspect, std::FILE* pStream)
{
    std::size_t nFailed = 0;
    for (const InspectCheck& check : inspect.checks) {
        if (!check.bPassed) {
            ++nFailed;
            WriteText(pStream, FormatText(texts::kFmtCliInspectFailedList, check.strSubject.c_str(), check.strName.c_str(),
                                          check.strDetail.c_str()));
        }
    }
    return nFailed;
}

constexpr RebuildFailureTexts kRebuildFailureTexts = {
    texts::kFmtCliRebuildFailed.pszEnglish, texts::kFmtCliRebuildDiffers.pszEnglish,
    texts::kFmtCliRebuildLength.pszEnglish, texts::kCliBuildEndedSilently.pszEnglish,
    texts::kCliVerifyPastEnd,               texts::kCliVerifyFill,
    texts::kCliVerifyNoByte,
};

// Why the rows do not give the image again, with the code of that refusal.
Message RebuildFailure(const RebuildComparison& comparison, const std::string& strImage)
{
    return CliText(texts::kFmtCliRebuildDiffers,
                   RebuildFailureText(comparison, strImage, kRebuildFailureTexts, MessageLanguage()).value_or(""));
}

// Ranges are matched by row number and printed below their row. The row's end is exclusive and
// added in 64 bits: offset 0xFFFFFF00 with size 0x200 gives 0x100000100, where 32 bits would wrap
// to 0x100.
void PrintRows(const ExtractLayout& layout, const std::vector<CoveredRange>& covered)
{
    for (const ExtractRow& row : layout.rows) {
        WriteText(stdout, FormatText(texts::kFmtCliExtractRow, row.nRow, row.entry.dwOffset,
                                     static_cast<unsigned long long>(std::uint64_t{row.entry.dwOffset} + row.entry.dwSize),
                                     row.entry.dwSize, ShownText(row.strName).c_str()));
        for (const CoveredRange& range : covered) {
            if (range.nRow == row.nRow) {
                WriteText(stdout, FormatText(range.bUnder ? texts::kFmtCliExtractUnder : texts::kFmtCliExtractCovered,
                                             static_cast<unsigned long long>(range.nStart),
                                             static_cast<unsigned long long>(range.nEnd), range.strBy.c_str()));
            }
        }
    }
}

using Json = nlohmann::ordered_json;

// The rows as extract wrote them, each with what lies over or under its bytes.
Json RowsJson(const ExtractLayout& layout, const std::vector<CoveredRange>& covered)
{
    Json rows = Json::array();
    for (const ExtractRow& row : layout.rows) {
        Json item = {{"row", row.nRow},
                     {"offset", row.entry.dwOffset},
                     {"size", row.entry.dwSize},
                     {"end", std::uint64_t{row.entry.dwOffset} + row.entry.dwSize},
                     {"file", row.strName},
                     {"covered", Json::array()}};
        for (const CoveredRange& range : covered) {
            if (range.nRow == row.nRow) {
                item["covered"].push_back({{"start", range.nStart},
                                           {"end", range.nEnd},
                                           {"size", range.nEnd - range.nStart},
                                           {"by", range.strBy},
                                           {"under", range.bUnder}});
            }
        }
        rows.push_back(std::move(item));
    }
    return rows;
}

Json UnplacedJson(const std::vector<UnplacedRow>& unplaced)
{
    Json rows = Json::array();
    for (const UnplacedRow& row : unplaced) {
        Json item = {{"row", row.nRow},
                     {"offset", row.offset ? Json(*row.offset) : Json(nullptr)},
                     {"size", row.size ? Json(*row.size) : Json(nullptr)},
                     {"past_end", row.bPastEnd},
                     {"text", OneLine(UnplacedLine(row))}};
        AddPartId(item, PartId::Record(RecordPart{row.source}), false);
        rows.push_back(std::move(item));
    }
    return rows;
}

Json FailedChecksJson(const InspectResult& inspect)
{
    Json checks = Json::array();
    for (const InspectCheck& check : inspect.checks) {
        if (!check.bPassed) {
            checks.push_back({{"subject", check.strSubject}, {"check", check.strName}, {"detail", check.strDetail}});
        }
    }
    return checks;
}

InspectResult RequireInspectPasses(const IByteSource& image, const RecordSettings& settings, const std::string& strImage,
                                   bool bForce, const MessageFormat& refusal)
{
    InspectResult inspect = InspectImage(image, settings);
    if (!inspect.AllPassed() && !bForce) {
        const std::size_t nFailed = ReportFailedChecks(inspect, stderr);
        throw CRefusal(MakeMessage(refusal, ShownText(strImage), nFailed, inspect.checks.size()));
    }
    return inspect;
}

}  // namespace

int RunExtractCommand(const ExtractArguments& args)
{
    CFileByteSource image;
    OpenImage(args.strImage, image);
    const bool bGivenLayout = args.manifest || args.project;
    for (const auto& [pszOption, value] : {std::pair{kOptPlatform, &args.platform}, std::pair{kOptMode, &args.mode},
                                           std::pair{kOptSysInfoAddr, &args.sysInfoAddr},
                                           std::pair{kOptSysInfoGap, &args.sysInfoGap}}) {
        if (*value && bGivenLayout) {
            throw CUsageError(MakeMessage(texts::kFmtCliExtractOptionUnused, pszOption, args.manifest ? kOptManifest : kOptProject));
        }
    }
    if (!bGivenLayout && !args.platform) {
        throw CUsageError(MakeMessage(texts::kCliExtractNeedsLayout));
    }
    if (args.strDir.empty()) {
        throw CInputError(texts::kErrEmptyPath, {kOptDir});
    }
    const std::filesystem::path folder = PathFromUtf8(FullPathFromWorkingFolder(args.strDir, kOptDir));
    // Removed again, when empty, however the command ends.
    const CNewFolders made(folder);
    if (!made.Made()) {
        throw CUsageError(MakeMessage(texts::kFmtCliExtractDirUnusable, kOptDir, ShownText(Utf8FromPath(folder)).c_str()));
    }

    KnownLayout known;
    std::optional<ManifestLayout> fromManifest;
    if (args.manifest) {
        fromManifest = LayoutFromManifest(*args.manifest, args.strImage, image);
        known = fromManifest->known;
    } else if (args.project) {
        known = LayoutFromProject(*args.project, args.strImage, image);
    } else {
        known = KnownLayoutOfImage(
            ResolveInspectSettings(RecordOptions{*args.platform, args.mode, args.sysInfoAddr, args.sysInfoGap}), image);
    }
    ExtractRequest request{folder,          {}, args.bForce, texts::kExtractRowFileFormat, texts::kExtractProjectName,
                           texts::kFmtCliVerifyRow, args.bOverwrite};
    for (const std::optional<std::string>& input : {std::optional<std::string>(args.strImage), args.manifest, args.project}) {
        if (input) {
            request.inputs.push_back(FullPathFromWorkingFolder(*input, kArgImage));
        }
    }
    // With --json the document says it all; standard error keeps the error lines alone.
    if (args.bJson) {
        SetQuiet(true);
    }
    // The rows are read out, then the image twice more as they are built again and as the project
    // written builds it.
    CProgress progress("extract");
    const CObservedByteSource observed(image, EveryRead(progress, 3 * image.Length()));
    const ExtractOutcome outcome =
        ExtractToFolder(known, observed, request, fromManifest ? fromManifest->unchecked : std::nullopt);
    if (outcome.stop == ExtractStop::None) {
        progress.Complete();
    }
    progress.Finish();
    const ExtractLayout& layout = known.layout;
    const InspectResult& inspect = outcome.inspect;
    Json json = {{"command", "extract"}, {"ok", true}, {"image", args.strImage}, {"dir", Utf8FromPath(folder)}};
    if (outcome.foundImage) {
        fromManifest->RequireImage(*outcome.foundImage, args.strImage, image);
    }
    switch (outcome.stop) {
    case ExtractStop::InspectFailed: {
        const std::size_t nFailed = ReportFailedChecks(inspect, stderr);
        throw CRefusal(MakeMessage(texts::kFmtCliExtractInspectFailed, ShownText(args.strImage).c_str(), nFailed,
                                  inspect.checks.size()));
    }
    case ExtractStop::NothingPlaced:
        for (const UnplacedRow& row : known.unplaced) {
            WriteText(stdout, UnplacedLine(row));
        }
        throw CRefusal(MakeMessage(texts::kCliExtractNothingPlaced));
    case ExtractStop::RowFileIsInput:
        throw CUsageError(MakeMessage(texts::kFmtCliExtractRowIsInput, kOptDir, ShownNames(outcome.names).c_str()));
    case ExtractStop::NamesTaken:
        throw CRefusal(MakeMessage(texts::kFmtCliExtractNamesTaken, kOptDir, ShownNames(outcome.names).c_str()));
    case ExtractStop::FolderBusy:
        throw CRefusal(MakeMessage(texts::kFmtCliExtractFolderBusy, kOptDir, ShownText(outcome.strPath).c_str()));
    default:
        break;
    }
    if (!inspect.AllPassed()) {
        std::size_t nFailed = 0;
        for (const InspectCheck& check : inspect.checks) {
            nFailed += check.bPassed ? 0 : 1;
        }
        WriteText(stdout, FormatText(texts::kFmtCliExtractForced, nFailed, inspect.checks.size()));
        ReportFailedChecks(inspect, stdout);
        json["failed_checks"] = FailedChecksJson(inspect);
    }
    switch (outcome.stop) {
    case ExtractStop::RowFileNotWritten:
        throw CRefusal(MakeMessage(texts::kFmtCliRowFileNotWritten, ShownText(outcome.strPath).c_str()));
    case ExtractStop::RebuildDiffers: {
        const Message failure = RebuildFailure(*outcome.rebuild, args.strImage);
        if (!args.bForce) {
            throw CRefusal(failure);
        }
        PrintRows(layout, {});
        WriteText(stdout, FormatText(texts::kFmtCliExtractNoProject, failure.In(MessageLanguage()).c_str()));
        if (args.bJson) {
            json["ok"] = false;
            json["rows"] = RowsJson(layout, {});
            json["project"] = nullptr;
            json["error"] = OneLine(failure.In(MessageLanguage()));
            json["error_code"] = failure.strCode;
            PrintJson(json);
        }
        return kExitFailed;
    }
    case ExtractStop::ProjectNotWritten:
        throw CRefusal(MakeMessage(texts::kFmtCliProjectNotWritten, ShownText(outcome.strPath).c_str()));
    default:
        break;
    }
    if (!outcome.bProjectWritten) {
        PrintRows(layout, {});
        for (const UnplacedRow& row : known.unplaced) {
            WriteText(stdout, UnplacedLine(row));
        }
        WriteText(stdout, FormatText(texts::kFmtCliExtractNoProject, texts::kCliExtractRowsUnknown));
        if (args.bJson) {
            json["rows"] = RowsJson(layout, {});
            json["unplaced"] = UnplacedJson(known.unplaced);
            json["project"] = nullptr;
            json["no_project_reason"] = texts::kCliExtractRowsUnknown;
            PrintJson(json);
        }
        return kExitSuccess;
    }
    PrintRows(layout, outcome.covered);
    WriteText(stdout, FormatText(texts::kFmtCliExtractProject, ShownText(outcome.strPath).c_str(), ShownText(args.strImage).c_str()));
    if (args.bJson) {
        json["rows"] = RowsJson(layout, outcome.covered);
        json["project"] = outcome.strPath;
        PrintJson(json);
    }
    return kExitSuccess;
}

namespace {

// The image replace reads, and its manifest's layout while the image is not yet known to be the
// manifest's.
struct ReplaceImage {
    CFileByteSource image;
    std::optional<ManifestLayout> fromManifest;

    // Whether the image is the manifest's comes before anything else found wrong.
    void RequireManifestImage(const std::string& strImage)
    {
        if (fromManifest && fromManifest->unchecked) {
            fromManifest->RequireImage(DigestOfWhole(image), strImage, image);
            fromManifest->unchecked.reset();
        }
    }
};

int RunReplace(const ReplaceArguments& args, ReplaceImage& opened)
{
    CFileByteSource& image = opened.image;
    OpenImage(args.strImage, image);
    if (!args.manifest && !args.project) {
        throw CUsageError(MakeMessage(texts::kCliReplaceNeedsLayout));
    }
    std::error_code ec;
    if (const MessageFormat* pFormat = NoFileToReadFormat(args.strFile, ec)) {
        throw CUsageError(MakeMessage(*pFormat, kArgFile, ShownText(args.strFile).c_str()));
    }
    if (args.strOutput.empty()) {
        throw CInputError(texts::kErrEmptyPath, {kOptOutput});
    }
    // Every file the command reads: the new image is made from them, so none can take its place or
    // the manifest's, as no build output can take an input's.
    std::vector<std::string> inputs = {FullPathFromWorkingFolder(args.strImage, kArgImage),
                                       FullPathFromWorkingFolder(args.strFile, kArgFile)};
    const std::string strFile = inputs[1];
    for (const auto& [pszOption, input] : {std::pair{kOptManifest, &args.manifest}, std::pair{kOptProject, &args.project}}) {
        if (*input) {
            inputs.push_back(FullPathFromWorkingFolder(**input, pszOption));
        }
    }
    if (args.manifest) {
        opened.fromManifest = LayoutFromManifest(*args.manifest, args.strImage, image);
    }
    KnownLayout known = opened.fromManifest ? opened.fromManifest->known
                                            : LayoutFromProject(*args.project, args.strImage, image, &inputs);
    // Each row's own file where it is at hand: a row whose hidden bytes would show is taken from it.
    std::map<int, std::optional<std::string>> ownFiles;
    for (const ExtractRow& row : known.layout.rows) {
        ownFiles[row.nRow] = args.manifest ? RowFileAtHand(known.givenNames[row.nRow], *args.manifest)
                                           : std::optional<std::string>(row.strName);
        if (ownFiles[row.nRow]) {
            inputs.push_back(FullPathFromWorkingFolder(*ownFiles[row.nRow], kOptManifest));
        }
    }
    const std::string strOutput = FullPathFromWorkingFolder(args.strOutput, kOptOutput);
    if (NamesAnyOf(strOutput, inputs)) {
        throw CUsageError(MakeMessage(texts::kOutputIsInput, strOutput));
    }
    std::optional<std::string> manifestOut;
    if (args.manifestOut) {
        manifestOut = FullPathFromWorkingFolder(*args.manifestOut, kOptManifestOut);
        inputs.push_back(strOutput);
        if (NamesAnyOf(*manifestOut, inputs)) {
            throw CUsageError(MakeMessage(texts::kFmtCliManifestIsInput, kOptManifestOut, ShownText(*manifestOut).c_str()));
        }
    }

    ExtractLayout& layout = known.layout;
    const int nRows = static_cast<int>(layout.rows.size());
    if (args.nRow < 1 || args.nRow > nRows) {
        throw CUsageError(MakeMessage(texts::kFmtCliReplaceNoRow, args.nRow, nRows));
    }
    // An image of another manifest is refused as that alone, before any failed check is listed.
    if (!InspectImage(image, layout.settings).AllPassed()) {
        opened.RequireManifestImage(args.strImage);
    }
    RequireInspectPasses(image, layout.settings, args.strImage, false, texts::kFmtCliReplaceInspectFailed);
    // The command has no --force: a read-only manifest stays, as a read-only output does.
    std::optional<CManifestTarget> manifestTarget;
    if (manifestOut) {
        manifestTarget.emplace(strOutput, kOptManifestOut, *manifestOut, std::nullopt);
    }

    CInputFile file;
    if (!file.Open(strFile)) {
        throw CUsageError(MakeMessage(texts::kFmtCliNotAFile, kArgFile, ShownText(args.strFile).c_str()));
    }
    const std::uint64_t nFileSize = file.GetLength();
    if (nFileSize > 0xFFFFFFFFULL) {
        throw CUsageError(MakeMessage(texts::kFmtCliReplaceTooLarge, ShownText(args.strFile).c_str(),
                                     static_cast<unsigned long long>(nFileSize)));
    }
    ReplaceRequest request;
    request.nRow = args.nRow;
    request.strFile = strFile;
    request.nFileSize = nFileSize;
    request.bRelayout = args.bRelayout;
    request.ownFiles = ownFiles;
    request.pszFmtRowOfImage = texts::kFmtCliReplaceRowOfImage;
    request.strImageName = args.strImage;
    request.keepApart = inputs;
    request.pszRowFormat = texts::kFmtCliVerifyRow;
    if (opened.fromManifest) {
        request.expectedImage = opened.fromManifest->unchecked;
    }
    // With --json the document says it all; standard error keeps the error lines alone.
    if (args.bJson) {
        SetQuiet(true);
    }
    // The image is read twice as its rows are built again, then the new image, of about its size, written.
    CProgress progress("replace");
    const std::uint64_t nExpected = std::max<std::uint64_t>(3 * image.Length(), 1);
    std::uint64_t nRead = 0;
    request.readObserver = [&](std::uint64_t, std::size_t nCount) {
        nRead += nCount;
        progress.Update(std::min(nRead, nExpected - 1), nExpected);
    };
    request.writeObserver = [&](std::uint64_t nDone, std::uint64_t) {
        progress.Update(std::min(nRead + nDone, nExpected - 1), nExpected);
    };
    BuildManifest manifest;
    const ReplaceOutcome outcome = ReplaceRow(known, image, request, strOutput, nullptr, manifestOut ? &manifest : nullptr);
    if (opened.fromManifest) {
        if (outcome.foundImage) {
            opened.fromManifest->RequireImage(*outcome.foundImage, args.strImage, image);
        }
        opened.fromManifest->unchecked.reset();
    }
    if (outcome.stop == ReplaceStop::None) {
        progress.Complete();
    }
    progress.Finish();
    Json json = {{"command", "replace"}, {"ok", true},       {"image", args.strImage},
                 {"row", args.nRow},     {"file", strFile}, {"output", strOutput}};
    Json messages = Json::array();
    for (const BuildMessage& message : outcome.build.messages) {
        if (message.kind != MessageKind::Done) {
            messages.push_back(BuildMessageJson(message));
        }
    }
    json["messages"] = messages;
    switch (outcome.stop) {
    case ReplaceStop::NoFit: {
        const FileEntry& entry = layout.rows[static_cast<std::size_t>(args.nRow - 1)].entry;
        const std::uint64_t nEnd = std::uint64_t{entry.dwOffset} + nFileSize;
        throw CUsageError(MakeMessage(texts::kFmtCliReplaceNoFit, args.nRow, ShownText(args.strFile).c_str(),
                                     static_cast<unsigned long long>(nFileSize), entry.dwOffset,
                                     static_cast<unsigned long long>(nEnd), layout.nAlign, args.nRow + 1, outcome.nextOffset));
    }
    case ReplaceStop::RowsDiffer:
        throw CRefusal(RebuildFailure(outcome.rebuild, args.strImage));
    case ReplaceStop::HiddenBytesShow: {
        const CoveredRange& shown = outcome.hidden;
        const FileEntry& entry = layout.rows[static_cast<std::size_t>(shown.nRow - 1)].entry;
        throw CRefusal(MakeMessage(texts::kFmtCliReplaceHidden, shown.nRow, static_cast<unsigned long long>(shown.nStart),
                                  static_cast<unsigned long long>(shown.nEnd), shown.strBy.c_str(),
                                  ShownText(known.givenNames[shown.nRow]).c_str(), entry.dwSize,
                                  known.rowDigests[shown.nRow].first.c_str()));
    }
    case ReplaceStop::BuildFailed:
    case ReplaceStop::None:
    case ReplaceStop::ImageNotExpected:  // refused above
        break;
    }
    PrintBuildMessages(outcome.build.messages);
    if (outcome.stop == ReplaceStop::BuildFailed) {
        const bool bSilent = outcome.build.failure.strChinese.empty();
        const Message failure = bSilent ? MakeMessage(texts::kCliBuildEndedSilently) : outcome.build.failure;
        if (bSilent) {
            PrintError(failure);
        }
        if (args.bJson) {
            json["ok"] = false;
            json["error"] = OneLine(failure.In(MessageLanguage()));
            json["error_code"] = failure.strCode;
            PrintJson(json);
        }
        return bSilent ? kExitUsage : ExitCodeOf(failure.cause);
    }
    json["moved"] = Json::array();
    for (const RowMove& move : outcome.moved) {
        WriteText(stdout, FormatText(texts::kFmtCliReplaceMoved, move.nRow, move.dwFrom, move.dwTo));
        json["moved"].push_back({{"row", move.nRow}, {"from", move.dwFrom}, {"to", move.dwTo}});
    }
    if (manifestOut) {
        known.givenNames[args.nRow] = args.strFile;
        NameRowsAsGiven(manifest, known.givenNames);
        if (const std::optional<Message> error = manifestTarget->Commit(manifest)) {
            PrintError(*error);
            if (args.bJson) {
                json["ok"] = false;
                json["error"] = OneLine(error->In(MessageLanguage()));
                json["error_code"] = error->strCode;
                PrintJson(json);
            }
            return ExitCodeOf(error->cause);
        }
    }
    PrintMessageBox(stdout, MakeMessage(texts::kOutputDone));
    if (args.bJson) {
        json["manifest_out"] = manifestOut ? Json(*manifestOut) : Json(nullptr);
        PrintJson(json);
    }
    return kExitSuccess;
}

}  // namespace

int RunReplaceCommand(const ReplaceArguments& args)
{
    ReplaceImage opened;
    try {
        return RunReplace(args, opened);
    } catch (...) {
        opened.RequireManifestImage(args.strImage);
        throw;
    }
}

}  // namespace corva::cli
