#include "cli/ExtractCommand.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "cli/BuildSettings.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageCheckCommand.h"
#include "cli/InputFileCheck.h"
#include "cli/ManifestOption.h"
#include "core/project/ManifestJson.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/dialog/CorvaLogic.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/files/OutputFile.h"
#include "core/files/PlatformFile.h"
#include "core/image/ImageCheck.h"
#include "core/image/ManifestCheck.h"
#include "core/image/RecordedRows.h"
#include "core/image/StreamDigest.h"
#include "core/project/ImageExtract.h"
#include "core/project/ProjectFile.h"

namespace corva::cli {

namespace {

// An image the command cannot take apart exactly, or a file it could not write: not bad usage, a
// failed command.
class CRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the command knows of an image's rows before it writes any.
struct KnownLayout {
    ExtractLayout layout;
    bool bComplete = true;                  // every row of the image is in the layout
    std::vector<std::string> unplacedLines;  // rows the image names without placing them
    std::map<int, std::string> givenNames;   // each row's file as the manifest or project names it
    // Each row's file as a manifest records it: the manifest's own record, or the project's file
    // read; the rows taken from the image stand for these files.
    std::map<int, std::pair<std::string, std::uint32_t>> rowDigests;
};

void OpenImage(const std::string& strImage, CFileByteSource& image)
{
    std::error_code ec;
    if (const char* pszFormat = NoFileToReadFormat(strImage, ec)) {
        throw CUsageError(FormatText(pszFormat, kArgImage, ShownText(strImage).c_str()));
    }
    if (!image.Open(strImage)) {
        throw CUsageError(FormatText(texts::kFmtCliInspectUnreadable, ShownText(strImage).c_str()));
    }
}

bool SameFile(const std::string& strA, const std::string& strB)
{
    if (PathFromUtf8(strA).lexically_normal() == PathFromUtf8(strB).lexically_normal()) {
        return true;
    }
    const auto identity = platform::PathIdentity(PathFromUtf8(strA));
    return identity && identity == platform::PathIdentity(PathFromUtf8(strB));
}

std::uint64_t ImageLengthOf(const RecordSettings& settings, std::uint64_t nFileLength)
{
    // R260 images carry their checksum after the image.
    const std::uint64_t nTrailing = settings.platform == ChipPlatform::R260 ? 4 : 0;
    return nFileLength >= nTrailing ? nFileLength - nTrailing : 0;
}

KnownLayout LayoutFromManifest(const std::string& strManifest, const std::string& strImage, const IByteSource& image)
{
    const BuildManifest manifest = LoadManifestOption(strManifest);
    const ManifestCheckResult check = CheckAgainstManifest(image, manifest, texts::kFmtCliVerifyRow);
    if (!check.bImageSame) {
        throw CRefusal(FormatText(texts::kFmtCliManifestMismatch, ShownText(strManifest).c_str(), ShownText(strImage).c_str(),
                                  static_cast<unsigned long long>(image.Length()),
                                  static_cast<unsigned long long>(manifest.image.nLengthWithChecksum)));
    }
    KnownLayout known{LayoutOfManifest(manifest), true, {}, {}, {}};
    for (const ManifestRow& row : manifest.rows) {
        known.givenNames[row.nRow] = row.strFile;
        known.rowDigests[row.nRow] = {row.strSha256, row.dwCrc32};
    }
    return known;
}

// SHA-256 and CRC-32 of a file's first nSize bytes, as a build's manifest takes them.
std::optional<std::pair<std::string, std::uint32_t>> FileDigest(const std::string& strPath, std::uint32_t nSize)
{
    CInputFile file;
    if (!file.Open(strPath)) {
        return std::nullopt;
    }
    StreamDigest digest;
    std::vector<std::uint8_t> buffer(std::min<std::size_t>(nSize, std::size_t{1} << 20));
    for (std::uint64_t nDone = 0; nDone < nSize;) {
        const auto nCount = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), nSize - nDone));
        if (file.ReadAt(nDone, buffer.data(), nCount) != nCount) {
            return std::nullopt;
        }
        digest.Update(buffer.data(), nCount);
        nDone += nCount;
    }
    return std::pair{HexText(digest.sha256.Final()), digest.crc32.Value()};
}

KnownLayout LayoutFromProject(const std::string& strProject, const std::string& strImage, const IByteSource& image)
{
    BuildArguments buildArgs;
    buildArgs.project = strProject;
    // Only replayed up to the output button: nothing is written there.
    buildArgs.output = strImage;
    const ResolvedBuild resolved = ResolveBuild(buildArgs);
    const ReplayedLayout replayed = ReplayLayout(resolved.choices);
    if (!replayed.layout) {
        throw CUsageError(FormatText(texts::kFmtCliProjectReplayFailed, ShownText(strProject).c_str(),
                                     replayed.strFailure.c_str()));
    }
    KnownLayout known{LayoutOfMapInput(*replayed.layout), true, {}, resolved.givenNames, {}};
    for (const ExtractRow& row : known.layout.rows) {
        if (const std::optional<std::pair<std::string, std::uint32_t>> digest = FileDigest(row.strName, row.entry.dwSize)) {
            known.rowDigests[row.nRow] = *digest;
        }
    }
    const FileEntry& last = known.layout.rows.back().entry;
    const std::uint64_t nEnd = std::uint64_t{last.dwOffset} + last.dwSize;
    if (nEnd != ImageLengthOf(known.layout.settings, image.Length())) {
        throw CRefusal(FormatText(texts::kFmtCliProjectLengthMismatch, ShownText(strProject).c_str(),
                                  static_cast<unsigned long long>(nEnd), ShownText(strImage).c_str(),
                                  static_cast<unsigned long long>(ImageLengthOf(known.layout.settings, image.Length()))));
    }
    return known;
}

// The largest alignment the window takes that every offset keeps.
std::uint32_t AlignmentOf(const ExtractLayout& layout)
{
    for (std::uint32_t nAlign = 4096; nAlign > 4; nAlign /= 2) {
        if (std::all_of(layout.rows.begin(), layout.rows.end(),
                        [&](const ExtractRow& row) { return row.entry.dwOffset % nAlign == 0; })) {
            return nAlign;
        }
    }
    return 4;
}

KnownLayout LayoutFromImage(const ExtractArguments& args, const IByteSource& image)
{
    const RecordOptions options{*args.platform, args.mode, args.sysInfoAddr, args.sysInfoGap};
    RecordSettings settings = ResolveInspectSettings(options);
    const RecordedLayout recorded = RowsRecordedInImage(image, settings, InspectImage(image, settings));
    settings.bFastboot = recorded.bFastboot;
    const std::uint64_t nImageLength = ImageLengthOf(settings, image.Length());

    KnownLayout known;
    known.layout.settings = settings;
    for (const RecordedRow& row : recorded.rows) {
        if (!row.Placed()) {
            const std::string strKnown = row.offset ? FormatText(texts::kFmtCliExtractOffsetOnly, *row.offset)
                                                    : FormatText(texts::kFmtCliExtractSizeOnly, row.size.value_or(0));
            known.unplacedLines.push_back(FormatText(texts::kFmtCliExtractNotPlaced, row.nRow, row.strSource.c_str(), strKnown.c_str()));
            continue;
        }
        if (std::uint64_t{*row.offset} + *row.size > nImageLength) {
            known.unplacedLines.push_back(FormatText(texts::kFmtCliExtractOutside, row.nRow, row.strSource.c_str(), *row.offset,
                                                     *row.size, static_cast<unsigned long long>(nImageLength)));
            continue;
        }
        known.layout.rows.push_back({row.nRow, {row.dwLeadWord, *row.offset, *row.size}, {}});
    }
    const auto nRows = static_cast<int>(known.layout.rows.size());
    known.bComplete = recorded.nRowCount && *recorded.nRowCount == nRows && known.unplacedLines.empty() &&
                      std::all_of(known.layout.rows.begin(), known.layout.rows.end(),
                                  [n = 0](const ExtractRow& row) mutable { return row.nRow == ++n; });
    known.layout.nAlign = AlignmentOf(known.layout);
    return known;
}

// Every failed inspect check on standard error; how many failed.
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

bool WriteRowFile(const IByteSource& image, const FileEntry& entry, const std::string& strPath)
{
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    CReplacingOutputFile out;
    if (!out.Create(strPath)) {
        return false;
    }
    std::vector<std::uint8_t> buffer(std::min<std::size_t>(entry.dwSize, kChunkBytes));
    for (std::uint64_t nDone = 0; nDone < entry.dwSize;) {
        const auto nCount = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), entry.dwSize - nDone));
        if (image.ReadAt(entry.dwOffset + nDone, buffer.data(), nCount) != nCount || !out.Write(buffer.data(), nCount)) {
            out.Discard();
            return false;
        }
        nDone += nCount;
    }
    return out.Commit();
}

// Each row's bytes as they lie in the image, to a file in the folder.
std::vector<std::string> WriteRowFiles(const IByteSource& image, const ExtractLayout& layout, const std::filesystem::path& folder)
{
    std::vector<std::string> paths;
    for (const ExtractRow& row : layout.rows) {
        const std::string strPath = Utf8FromPath(folder / PathFromUtf8(row.strName));
        if (!WriteRowFile(image, row.entry, strPath)) {
            for (const std::string& strWritten : paths) {
                std::error_code ec;
                std::filesystem::remove(PathFromUtf8(strWritten), ec);
            }
            throw CRefusal(FormatText(texts::kFmtCliRowFileNotWritten, ShownText(strPath).c_str()));
        }
        paths.push_back(strPath);
    }
    return paths;
}

// Why the rows do not give the image again, or nothing when they do.
std::optional<std::string> RebuildFailure(const RebuildComparison& comparison, const std::string& strImage)
{
    const std::string strShown = ShownText(strImage);
    if (!comparison.outcome.bBuilt) {
        const std::string strFailure =
            comparison.outcome.strFailure.empty() ? std::string(texts::kCliBuildEndedSilently) : comparison.outcome.strFailure;
        return FormatText(texts::kFmtCliRebuildFailed, strShown.c_str(), ShownText(strFailure).c_str());
    }
    const CompareResult& compare = comparison.compare;
    if (compare.Same()) {
        return std::nullopt;
    }
    if (compare.first && compare.first->found) {
        const FirstDifference& first = *compare.first;
        const std::string strWhere = !first.strName.empty()                  ? first.strName
                                     : compare.PastEnd(first.nAddress) ? texts::kCliVerifyPastEnd
                                                                             : texts::kCliVerifyFill;
        const std::string strBuilt = first.expected ? FormatText("0x%02X", *first.expected) : texts::kCliVerifyNoByte;
        return FormatText(texts::kFmtCliRebuildDiffers, strShown.c_str(), static_cast<unsigned long long>(first.nAddress),
                          strWhere.c_str(), *first.found, strBuilt.c_str());
    }
    return FormatText(texts::kFmtCliRebuildLength, strShown.c_str(), static_cast<unsigned long long>(compare.nFoundLength),
                      static_cast<unsigned long long>(compare.nExpectedLength));
}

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

bool WriteTextFile(const std::string& strPath, const std::string& strText)
{
    CReplacingOutputFile out;
    return out.Create(strPath) && out.Write(strText.data(), strText.size()) && out.Commit();
}

// A folder of its own under the system's temporary folder, removed with what it holds.
class CTemporaryFolder {
public:
    CTemporaryFolder()
    {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::random_device random;
        for (int nTry = 0; !ec && nTry < 16; ++nTry) {
            const std::filesystem::path path = base / FormatText("corva-replace-%08x%08x", random(), random());
            if (std::filesystem::create_directory(path, ec) && !ec) {
                m_path = path;
                return;
            }
        }
        throw CRefusal(FormatText(texts::kFmtCliReplaceTempDir, ec ? ec.message().c_str() : ""));
    }
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;
    ~CTemporaryFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

InspectResult RequireInspectPasses(const IByteSource& image, const RecordSettings& settings, const std::string& strImage,
                                   bool bForce, const char* pszRefusalFormat)
{
    InspectResult inspect = InspectImage(image, settings);
    if (!inspect.AllPassed() && !bForce) {
        const std::size_t nFailed = ReportFailedChecks(inspect, stderr);
        throw CRefusal(FormatText(pszRefusalFormat, ShownText(strImage).c_str(), nFailed, inspect.checks.size()));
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
            throw CUsageError(FormatText(texts::kFmtCliExtractOptionUnused, pszOption, args.manifest ? kOptManifest : kOptProject));
        }
    }
    if (!bGivenLayout && !args.platform) {
        throw CUsageError(texts::kCliExtractNeedsLayout);
    }
    if (args.strDir.empty()) {
        throw CInputError(texts::kErrEmptyPath, {kOptDir});
    }
    const std::filesystem::path folder = PathFromUtf8(FullPathFromWorkingFolder(args.strDir, kOptDir));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        throw CUsageError(FormatText(texts::kFmtCliExtractDirUnusable, kOptDir, ShownText(Utf8FromPath(folder)).c_str()));
    }

    KnownLayout known = args.manifest  ? LayoutFromManifest(*args.manifest, args.strImage, image)
                        : args.project ? LayoutFromProject(*args.project, args.strImage, image)
                                       : LayoutFromImage(args, image);
    ExtractLayout& layout = known.layout;
    const InspectResult inspect =
        RequireInspectPasses(image, layout.settings, args.strImage, args.bForce, texts::kFmtCliExtractInspectFailed);
    if (layout.rows.empty()) {
        for (const std::string& strLine : known.unplacedLines) {
            WriteText(stdout, strLine);
        }
        throw CRefusal(texts::kCliExtractNothingPlaced);
    }
    NameRowFiles(layout, texts::kCliRowFileFormat, texts::kCliProjectFileName);
    // The image and the layout's file are read until the end: no row file may take their place.
    for (const ExtractRow& row : layout.rows) {
        const std::string strTarget = Utf8FromPath(folder / PathFromUtf8(row.strName));
        for (const std::optional<std::string>& input : {std::optional<std::string>(args.strImage), args.manifest, args.project}) {
            if (input && SameFile(strTarget, FullPathFromWorkingFolder(*input, kArgImage))) {
                throw CUsageError(FormatText(texts::kFmtCliExtractRowIsInput, kOptDir, ShownText(strTarget).c_str()));
            }
        }
    }
    if (!inspect.AllPassed()) {
        std::size_t nFailed = 0;
        for (const InspectCheck& check : inspect.checks) {
            nFailed += check.bPassed ? 0 : 1;
        }
        WriteText(stdout, FormatText(texts::kFmtCliExtractForced, nFailed, inspect.checks.size()));
        ReportFailedChecks(inspect, stdout);
    }
    const std::vector<std::string> paths = WriteRowFiles(image, layout, folder);

    if (!known.bComplete) {
        PrintRows(layout, {});
        for (const std::string& strLine : known.unplacedLines) {
            WriteText(stdout, strLine);
        }
        WriteText(stdout, FormatText(texts::kFmtCliExtractNoProject, texts::kCliExtractRowsUnknown));
        return kExitSuccess;
    }

    // The project is written only once its build is known to give the image back, byte for byte.
    const RebuildComparison comparison = RebuildAndCompare(ChoicesForRows(layout, paths), layout, image, texts::kFmtCliVerifyRow);
    if (const std::optional<std::string> failure = RebuildFailure(comparison, args.strImage)) {
        if (!args.bForce) {
            for (const std::string& strPath : paths) {
                std::filesystem::remove(PathFromUtf8(strPath), ec);
            }
            throw CRefusal(*failure);
        }
        PrintRows(layout, {});
        WriteText(stdout, FormatText(texts::kFmtCliExtractNoProject, failure->c_str()));
        return kExitFailed;
    }
    const std::string strProject = Utf8FromPath(folder / PathFromUtf8(texts::kCliProjectFileName));
    if (!WriteTextFile(strProject, ProjectText(comparison.outcome.choices, Utf8FromPath(folder)))) {
        throw CRefusal(FormatText(texts::kFmtCliProjectNotWritten, ShownText(strProject).c_str()));
    }
    PrintRows(layout, CoveredRanges(comparison.outcome.layout, texts::kFmtCliVerifyRow));
    WriteText(stdout, FormatText(texts::kFmtCliExtractProject, ShownText(strProject).c_str(), ShownText(args.strImage).c_str()));
    return kExitSuccess;
}

int RunReplaceCommand(const ReplaceArguments& args)
{
    CFileByteSource image;
    OpenImage(args.strImage, image);
    if (!args.manifest && !args.project) {
        throw CUsageError(texts::kCliReplaceNeedsLayout);
    }
    std::error_code ec;
    if (const char* pszFormat = NoFileToReadFormat(args.strFile, ec)) {
        throw CUsageError(FormatText(pszFormat, kArgFile, ShownText(args.strFile).c_str()));
    }
    if (args.strOutput.empty()) {
        throw CInputError(texts::kErrEmptyPath, {kOptOutput});
    }
    const std::string strImage = FullPathFromWorkingFolder(args.strImage, kArgImage);
    const std::string strFile = FullPathFromWorkingFolder(args.strFile, kArgFile);
    const std::string strOutput = FullPathFromWorkingFolder(args.strOutput, kOptOutput);
    // The new image is made from the old one: it cannot take its place, as no build output can
    // take an input's.
    if (SameFile(strOutput, strImage)) {
        std::string strText = FormatText(texts::kFmtOutputIsInput, strOutput.c_str());
        while (!strText.empty() && strText.back() == '\n') {
            strText.pop_back();
        }
        throw CUsageError(strText);
    }
    std::optional<std::string> manifestOut;
    if (args.manifestOut) {
        manifestOut = FullPathFromWorkingFolder(*args.manifestOut, kOptManifestOut);
        std::vector<std::string> taken = {strImage, strFile, strOutput};
        for (const std::optional<std::string>& input : {args.manifest, args.project}) {
            if (input) {
                taken.push_back(FullPathFromWorkingFolder(*input, kOptManifest));
            }
        }
        for (const std::string& strTaken : taken) {
            if (SameFile(strTaken, *manifestOut)) {
                throw CUsageError(FormatText(texts::kFmtCliManifestIsInput, kOptManifestOut, ShownText(*manifestOut).c_str()));
            }
        }
    }

    KnownLayout known = args.manifest ? LayoutFromManifest(*args.manifest, args.strImage, image)
                                      : LayoutFromProject(*args.project, args.strImage, image);
    ExtractLayout& layout = known.layout;
    const int nRows = static_cast<int>(layout.rows.size());
    if (args.nRow < 1 || args.nRow > nRows) {
        throw CUsageError(FormatText(texts::kFmtCliReplaceNoRow, args.nRow, nRows));
    }
    RequireInspectPasses(image, layout.settings, args.strImage, false, texts::kFmtCliReplaceInspectFailed);

    CInputFile file;
    if (!file.Open(strFile)) {
        throw CUsageError(FormatText(texts::kFmtCliNotAFile, kArgFile, ShownText(args.strFile).c_str()));
    }
    const std::uint64_t nFileSize = file.GetLength();
    if (nFileSize > 0xFFFFFFFFULL) {
        throw CUsageError(FormatText(texts::kFmtCliReplaceTooLarge, ShownText(args.strFile).c_str(),
                                     static_cast<unsigned long long>(nFileSize)));
    }
    const auto nIndex = static_cast<std::size_t>(args.nRow - 1);
    if (const std::optional<std::uint32_t> next = RowCollision(layout, args.nRow, nFileSize); next && !args.bRelayout) {
        const FileEntry& entry = layout.rows[nIndex].entry;
        const std::uint64_t nEnd = std::uint64_t{entry.dwOffset} + nFileSize;
        throw CUsageError(FormatText(texts::kFmtCliReplaceNoFit, args.nRow, ShownText(args.strFile).c_str(),
                                     static_cast<unsigned long long>(nFileSize), entry.dwOffset,
                                     static_cast<unsigned long long>(nEnd), layout.nAlign, args.nRow + 1, *next));
    }

    // The other rows come from the image: taken apart, they must give it back exactly, or the new
    // image would differ from a build with the file in place by more than the row.
    NameRowFiles(layout, texts::kCliRowFileFormat, texts::kCliProjectFileName);
    const CTemporaryFolder folder;
    std::vector<std::string> paths = WriteRowFiles(image, layout, folder.Path());
    const RebuildComparison comparison = RebuildAndCompare(ChoicesForRows(layout, paths), layout, image, texts::kFmtCliVerifyRow);
    if (const std::optional<std::string> failure = RebuildFailure(comparison, args.strImage)) {
        throw CRefusal(*failure);
    }

    paths[nIndex] = strFile;
    BuildChoices choices = ChoicesForRows(layout, paths);
    choices.strOutput = strOutput;
    std::map<int, std::uint32_t> offsets = LayoutOffsets(layout);
    if (args.bRelayout) {
        std::erase_if(offsets, [&](const auto& offset) { return offset.first > args.nRow; });
    }
    BuildManifest manifest;
    const RebuildOutcome outcome = Rebuild(choices, offsets, nullptr, manifestOut ? &manifest : nullptr);
    for (const BuildMessage& message : outcome.messages) {
        if (message.kind != MessageKind::Done) {
            PrintMessageBox(stderr, message.strText);
        }
    }
    if (!outcome.bBuilt) {
        if (outcome.strFailure.empty()) {
            PrintError(texts::kCliBuildEndedSilently);
        }
        return kExitFailed;
    }
    for (std::size_t i = nIndex + 1; i < layout.rows.size() && i < outcome.layout.rows.size(); ++i) {
        const std::uint32_t dwBefore = layout.rows[i].entry.dwOffset;
        const std::uint32_t dwAfter = outcome.layout.rows[i].entry.dwOffset;
        if (dwBefore != dwAfter) {
            WriteText(stdout, FormatText(texts::kFmtCliReplaceMoved, static_cast<int>(i) + 1, dwBefore, dwAfter));
        }
    }
    if (manifestOut) {
        known.givenNames[args.nRow] = args.strFile;
        NameRowsAsGiven(manifest, known.givenNames);
        for (ManifestRow& row : manifest.rows) {
            const auto it = known.rowDigests.find(row.nRow);
            if (row.nRow != args.nRow && it != known.rowDigests.end()) {
                row.strSha256 = it->second.first;
                row.dwCrc32 = it->second.second;
            }
        }
        if (!WriteManifestFile(*manifestOut, manifest)) {
            PrintError(FormatText(texts::kFmtCliManifestNotWritten, ShownText(*manifestOut).c_str()));
            return kExitFailed;
        }
    }
    PrintMessageBox(stdout, texts::kMsgOutputDone);
    return kExitSuccess;
}

}  // namespace corva::cli
