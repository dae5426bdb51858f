#include "core/project/ExtractToFolder.h"

#include <algorithm>
#include <memory>

#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"
#include "core/files/FolderLock.h"
#include "core/files/FullPath.h"
#include "core/files/OutputFile.h"
#include "core/image/Platforms.h"
#include "core/image/RecordedRows.h"
#include "core/image/StreamDigest.h"
#include "core/project/ProjectFile.h"

namespace corva {

namespace {

// The largest alignment the window takes that every offset keeps.
std::uint32_t AlignmentOf(const ExtractLayout& layout)
{
    // Halves from 4096 down to 8. Offsets 0x3000 and 0x4800 fail at 4096, since 0x4800 leaves
    // 0x800, and give 2048. With no rows the test holds at once and 4096 is returned.
    for (std::uint32_t nAlign = 4096; nAlign > 4; nAlign /= 2) {
        if (std::all_of(layout.rows.begin(), layout.rows.end(),
                        [&](const ExtractRow& row) { return row.entry.dwOffset % nAlign == 0; })) {
            return nAlign;
        }
    }
    // Reached when some offset is not a multiple of 8.
    return 4;
}

// The row's bytes as they lie in the image, into a file made by Create.
bool WriteRowBytes(const IByteSource& image, const FileEntry& entry, CReplacingOutputFile& out)
{
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    std::vector<std::uint8_t> buffer(std::min<std::size_t>(entry.dwSize, kChunkBytes));
    for (std::uint64_t nDone = 0; nDone < entry.dwSize;) {
        const auto nCount = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), entry.dwSize - nDone));
        if (image.ReadAt(entry.dwOffset + nDone, buffer.data(), nCount) != nCount || !out.Write(buffer.data(), nCount)) {
            out.Discard();
            return false;
        }
        nDone += nCount;
    }
    return true;
}

bool WriteRowFile(const IByteSource& image, const FileEntry& entry, const std::string& strPath)
{
    CReplacingOutputFile out;
    return out.Create(strPath) && WriteRowBytes(image, entry, out) && out.Commit();
}

void RemoveFiles(const std::vector<std::string>& paths)
{
    for (const std::string& strPath : paths) {
        // The error code form does not throw on a failed removal, so the remaining files are still
        // tried.
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(strPath), ec);
    }
}

// A file of the extract, written beside its name until every file is ready.
struct StagedFile {
    std::string strPath;
    bool bExisted = false;  // a regular file the user had there, which --overwrite replaces
    std::unique_ptr<CReplacingOutputFile> out = std::make_unique<CReplacingOutputFile>();
};

CReplacingOutputFile::ETarget TargetRule(const StagedFile& file)
{
    return file.bExisted ? CReplacingOutputFile::ETarget::kReplaceFileNotLink : CReplacingOutputFile::ETarget::kFreeNameOnly;
}

// Every file gets its name, or, when one cannot, none keeps one it got new.
bool CommitAll(std::vector<StagedFile>& files, std::string& strFailed)
{
    std::vector<std::string> made;
    for (StagedFile& file : files) {
        if (!file.out->Commit()) {
            strFailed = file.strPath;
            RemoveFiles(made);
            return false;
        }
        if (!file.bExisted) {
            made.push_back(file.strPath);
        }
    }
    return true;
}

// The names the extract would write that it must not: inputs under any name, and, unless told to
// replace regular files, anything already there. The folder's lock file is never replaced.
ExtractStop CheckNames(std::vector<StagedFile>& files, const std::vector<std::string>& inputs, bool bOverwrite,
                       std::vector<std::string>& refused)
{
    for (const StagedFile& file : files) {
        if (std::any_of(inputs.begin(), inputs.end(),
                        [&](const std::string& strInput) { return NamesSameFile(file.strPath, strInput); })) {
            refused.push_back(file.strPath);
        }
    }
    if (!refused.empty()) {
        return ExtractStop::RowFileIsInput;
    }
    for (StagedFile& file : files) {
        std::error_code ec;
        const std::filesystem::path path = PathFromUtf8(file.strPath);
        const std::filesystem::file_type type = std::filesystem::symlink_status(path, ec).type();
        if (type == std::filesystem::file_type::not_found) {
            continue;
        }
        file.bExisted = bOverwrite && type == std::filesystem::file_type::regular && path.filename() != CFolderLock::Name();
        if (!file.bExisted) {
            refused.push_back(file.strPath);
        }
    }
    return refused.empty() ? ExtractStop::None : ExtractStop::NamesTaken;
}

// The choices with every temporary row file named as it will be named.
void NameAsCommitted(BuildChoices& choices, const std::vector<StagedFile>& rows, const std::vector<std::string>& tempPaths)
{
    const auto Final = [&](std::string& strPath) {
        const auto it = std::find(tempPaths.begin(), tempPaths.end(), strPath);
        if (it != tempPaths.end()) {
            strPath = rows[static_cast<std::size_t>(it - tempPaths.begin())].strPath;
        }
    };
    for (std::string& strFile : choices.files) {
        Final(strFile);
    }
    if (choices.fastboot) {
        Final(*choices.fastboot);
    }
}

}  // namespace

std::optional<std::pair<std::string, std::uint32_t>> RowFileDigest(const std::string& strPath, std::uint32_t nSize)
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

std::uint64_t ImageLengthOf(const RecordSettings& settings, std::uint64_t nFileLength)
{
    const std::uint64_t nTrailing = PlatformTrailingBytes(settings.platform);
    return nFileLength >= nTrailing ? nFileLength - nTrailing : 0;
}

LayoutReading KnownLayoutOfManifest(const BuildManifest& manifest, const IByteSource& image)
{
    // The SHA-256 of the whole file and the bytes it holds: whether it is a manifest's image, byte
    // for byte, needs no more. The rows' own hashes would only repeat it.
    return KnownLayoutOfManifest(manifest, image, DigestOfWhole(image));
}

LayoutReading KnownLayoutOfManifest(const BuildManifest& manifest, const IByteSource& image, const ImageDigest& found)
{
    LayoutReading reading;
    reading.nImageLength = image.Length();
    reading.nLayoutLength = manifest.image.nLengthWithChecksum;
    // Only whether the image is the manifest's counts here, not how its differences are named. The
    // rows are taken from the image itself, so the file must be the image alone, without padding.
    const auto& [strFoundSha256, nFoundLength] = found;
    if (nFoundLength != manifest.image.nLengthWithChecksum || strFoundSha256 != manifest.image.strSha256) {
        reading.mismatch = LayoutMismatch::ManifestOfOtherImage;
        reading.nImageLength = nFoundLength;
        reading.strImageSha256 = strFoundSha256;
        reading.strLayoutSha256 = manifest.image.strSha256;
        return reading;
    }
    reading.known.layout = LayoutOfManifest(manifest);
    // The image's hashes say nothing of the rows: one past its end is refused before any is written.
    const std::uint64_t nImageEnd = ImageLengthOf(manifest.settings, image.Length());
    for (const ExtractRow& row : reading.known.layout.rows) {
        if (std::uint64_t{row.entry.dwOffset} + row.entry.dwSize > nImageEnd) {
            reading.mismatch = LayoutMismatch::ManifestRowPastEnd;
            reading.nImageLength = nImageEnd;
            reading.pastEnd = row;
            return reading;
        }
    }
    for (const ManifestRow& row : manifest.rows) {
        reading.known.givenNames[row.nRow] = row.strFile;
        reading.known.rowDigests[row.nRow] = {row.strSha256, row.dwCrc32};
    }
    return reading;
}

std::string ManifestMismatchText(const LayoutReading& reading, const std::string& strManifest, const std::string& strImage,
                                 const ManifestMismatchTexts& texts)
{
    using ULL = unsigned long long;
    const std::string strShownManifest = ShownText(strManifest);
    const std::string strShownImage = ShownText(strImage);
    if (reading.mismatch == LayoutMismatch::ManifestRowPastEnd) {
        const FileEntry& entry = reading.pastEnd.entry;
        return FormatText(texts.pszFmtRowPastEnd, strShownManifest.c_str(), reading.pastEnd.nRow, entry.dwOffset, entry.dwSize,
                          static_cast<ULL>(std::uint64_t{entry.dwOffset} + entry.dwSize), strShownImage.c_str(),
                          static_cast<ULL>(reading.nImageLength));
    }
    const bool bLength = reading.nImageLength != reading.nLayoutLength;
    const bool bSha256 = reading.strImageSha256 != reading.strLayoutSha256;
    if (!bLength) {
        return FormatText(texts.pszFmtSha256, strShownManifest.c_str(), strShownImage.c_str(), static_cast<ULL>(reading.nImageLength),
                          reading.strImageSha256.c_str(), ShownText(reading.strLayoutSha256).c_str());
    }
    return FormatText(bSha256 ? texts.pszFmtBoth : texts.pszFmtLength, strShownManifest.c_str(), strShownImage.c_str(),
                      static_cast<ULL>(reading.nImageLength), static_cast<ULL>(reading.nLayoutLength));
}

LayoutReading KnownLayoutOfProject(const BuildChoices& choices, std::map<int, std::string> givenNames,
                                   const IByteSource& image)
{
    LayoutReading reading;
    const ReplayedLayout replayed = ReplayLayout(choices);
    if (!replayed.layout) {
        reading.mismatch = LayoutMismatch::ProjectNotReplayed;
        reading.detail = replayed.failure;
        return reading;
    }
    KnownLayout& known = reading.known;
    known.layout = LayoutOfMapInput(*replayed.layout);
    known.givenNames = std::move(givenNames);
    for (const ExtractRow& row : known.layout.rows) {
        if (const std::optional<std::pair<std::string, std::uint32_t>> digest = RowFileDigest(row.strName, row.entry.dwSize)) {
            known.rowDigests[row.nRow] = *digest;
        }
    }
    // A project of no rows replays to the output button too; its image would be empty.
    if (!known.layout.rows.empty()) {
        const FileEntry& last = known.layout.rows.back().entry;
        reading.nLayoutLength = std::uint64_t{last.dwOffset} + last.dwSize;
    }
    reading.nImageLength = ImageLengthOf(known.layout.settings, image.Length());
    if (reading.nLayoutLength != reading.nImageLength) {
        reading.mismatch = LayoutMismatch::ProjectLengthDiffers;
    }
    return reading;
}

KnownLayout KnownLayoutOfImage(RecordSettings settings, const IByteSource& image)
{
    const RecordedLayout recorded = RowsRecordedInImage(image, settings, InspectImage(image, settings));
    settings.bFastboot = recorded.bFastboot;
    const std::uint64_t nImageLength = ImageLengthOf(settings, image.Length());

    KnownLayout known;
    known.layout.settings = settings;
    for (const RecordedRow& row : recorded.rows) {
        if (!row.Placed()) {
            known.unplaced.push_back({row.nRow, row.source, row.offset, row.size, false, nImageLength});
            continue;
        }
        if (std::uint64_t{*row.offset} + *row.size > nImageLength) {
            known.unplaced.push_back({row.nRow, row.source, row.offset, row.size, true, nImageLength});
            continue;
        }
        known.layout.rows.push_back({row.nRow, {row.dwLeadWord, *row.offset, *row.size}, {}});
    }
    const auto nRows = static_cast<int>(known.layout.rows.size());
    known.bComplete = recorded.nRowCount && *recorded.nRowCount == nRows && known.unplaced.empty() &&
                      std::all_of(known.layout.rows.begin(), known.layout.rows.end(),
                                  [n = 0](const ExtractRow& row) mutable { return row.nRow == ++n; });
    known.layout.nAlign = AlignmentOf(known.layout);
    return known;
}

// Writes all rows or leaves none of them: the first failure removes the files already written and
// returns only the failed path. The names must be set beforehand, as they form the target paths.
RowFilesWritten WriteRowFiles(const IByteSource& image, const ExtractLayout& layout, const std::filesystem::path& folder)
{
    RowFilesWritten written;
    for (const ExtractRow& row : layout.rows) {
        const std::string strPath = Utf8FromPath(folder / PathFromUtf8(row.strName));
        if (!WriteRowFile(image, row.entry, strPath)) {
            RemoveFiles(written.paths);
            written.paths.clear();
            written.failed = strPath;
            return written;
        }
        written.paths.push_back(strPath);
    }
    return written;
}

std::optional<std::string> RebuildFailureText(const RebuildComparison& comparison, const std::string& strImage,
                                              const RebuildFailureTexts& texts, Language language)
{
    const std::string strShown = ShownText(strImage);
    if (!comparison.outcome.bBuilt) {
        const std::string& strBox = comparison.outcome.failure.In(language);
        const std::string strFailure = strBox.empty() ? std::string(texts.pszEndedSilently) : strBox;
        return FormatText(texts.pszFmtFailed, strShown.c_str(), ShownText(strFailure).c_str());
    }
    const CompareResult& compare = comparison.compare;
    if (compare.Same()) {
        return std::nullopt;
    }
    if (compare.first && compare.first->found) {
        const FirstDifference& first = *compare.first;
        const std::string strWhere = !first.strName.empty()            ? first.strName
                                     : compare.PastEnd(first.nAddress) ? texts.pszPastEnd
                                                                       : texts.pszFill;
        const std::string strBuilt = first.expected ? FormatText("0x%02X", *first.expected) : texts.pszNoByte;
        return FormatText(texts.pszFmtDiffers, strShown.c_str(), static_cast<unsigned long long>(first.nAddress),
                          strWhere.c_str(), *first.found, strBuilt.c_str());
    }
    return FormatText(texts.pszFmtLength, strShown.c_str(), static_cast<unsigned long long>(compare.nFoundLength),
                      static_cast<unsigned long long>(compare.nExpectedLength));
}

ExtractOutcome ExtractToFolder(KnownLayout& known, const IByteSource& image, const ExtractRequest& request,
                               const std::optional<ImageDigest>& expectedImage)
{
    ExtractOutcome outcome;
    ExtractLayout& layout = known.layout;
    // The rows are read out through it: the image is hashed from that one read.
    std::optional<CDigestingByteSource> digesting;
    if (expectedImage) {
        digesting.emplace(image);
    }
    const IByteSource& rowSource = digesting ? static_cast<const IByteSource&>(*digesting) : image;
    // An image that is not the one expected is the reason for any stop: nothing else about it counts.
    const auto Stopped = [&](ExtractStop stop) {
        outcome.stop = stop;
        if (digesting) {
            if (ImageDigest found = digesting->Finish(); found != *expectedImage) {
                outcome.stop = ExtractStop::ImageNotExpected;
                outcome.foundImage = std::move(found);
            }
        }
        return outcome.stop != ExtractStop::None;
    };
    outcome.inspect = InspectImage(image, layout.settings);
    if (!outcome.inspect.AllPassed() && !request.bForce) {
        Stopped(ExtractStop::InspectFailed);
        return outcome;
    }
    if (layout.rows.empty()) {
        Stopped(ExtractStop::NothingPlaced);
        return outcome;
    }
    // A project's row files are read until the end, and are the user's: no row file takes their place.
    std::vector<std::string> inputs = request.inputs;
    for (const ExtractRow& row : layout.rows) {
        if (!row.strName.empty() && PathFromUtf8(row.strName).is_absolute()) {
            inputs.push_back(row.strName);
        }
    }
    NameRowFiles(layout, request.pszRowFileFormat, request.pszProjectName);
    const auto InFolder = [&](const std::string& strName) { return Utf8FromPath(request.folder / PathFromUtf8(strName)); };

    CFolderLock lock;
    switch (lock.Take(request.folder)) {
    case CFolderLock::ETake::kTaken:
        break;
    case CFolderLock::ETake::kHeld:
        outcome.strPath = Utf8FromPath(request.folder);
        Stopped(ExtractStop::FolderBusy);
        return outcome;
    case CFolderLock::ETake::kFailed:
        outcome.strPath = InFolder(layout.rows.front().strName);
        Stopped(ExtractStop::RowFileNotWritten);
        return outcome;
    }
    // The row files in row order, then the project when one is written.
    std::vector<StagedFile> files;
    for (const ExtractRow& row : layout.rows) {
        files.push_back({InFolder(row.strName)});
    }
    if (known.bComplete) {
        files.push_back({InFolder(request.pszProjectName)});
    }
    if (const ExtractStop refused = CheckNames(files, inputs, request.bOverwrite, outcome.names); refused != ExtractStop::None) {
        outcome.strPath = outcome.names.front();
        Stopped(refused);
        return outcome;
    }

    std::vector<std::string> tempPaths;
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        StagedFile& row = files[i];
        if (!row.out->Create(row.strPath, TargetRule(row)) || !WriteRowBytes(rowSource, layout.rows[i].entry, *row.out)) {
            outcome.strPath = row.strPath;
            Stopped(ExtractStop::RowFileNotWritten);
            return outcome;
        }
        // The rows are flushed only once the rebuild has passed: the disk takes them meanwhile.
        row.out->StartFlush();
        tempPaths.push_back(row.out->TemporaryPath());
    }
    // Nothing is committed before the image is known to be the one expected.
    if (Stopped(ExtractStop::None)) {
        return outcome;
    }
    const auto CommitFiles = [&] {
        std::string strFailed;
        if (!CommitAll(files, strFailed)) {
            outcome.stop = strFailed == InFolder(request.pszProjectName) ? ExtractStop::ProjectNotWritten
                                                                          : ExtractStop::RowFileNotWritten;
            outcome.strPath = strFailed;
            return false;
        }
        for (std::size_t i = 0; i < layout.rows.size(); ++i) {
            outcome.rowPaths.push_back(files[i].strPath);
        }
        return true;
    };
    if (!known.bComplete) {
        CommitFiles();
        return outcome;
    }

    // The project is written only once its build is known to give the image back, byte for byte.
    outcome.rebuild = RebuildAndCompare(ChoicesForRows(layout, tempPaths), layout, image, request.pszRegionRowFormat);
    if (!outcome.rebuild->Same()) {
        outcome.stop = ExtractStop::RebuildDiffers;
        // Forced, the rows are kept without a project.
        if (request.bForce) {
            files.pop_back();
            CommitFiles();
        }
        return outcome;
    }
    NameAsCommitted(outcome.rebuild->outcome.choices, files, tempPaths);
    StagedFile& project = files.back();
    outcome.strPath = project.strPath;
    const std::string strText = ProjectText(outcome.rebuild->outcome.choices, Utf8FromPath(request.folder));
    if (!project.out->Create(project.strPath, TargetRule(project)) || !project.out->Write(strText.data(), strText.size())) {
        outcome.stop = ExtractStop::ProjectNotWritten;
        return outcome;
    }
    if (!CommitFiles()) {
        return outcome;
    }
    outcome.bProjectWritten = true;
    outcome.covered = CoveredRanges(outcome.rebuild->outcome.layout, request.pszRegionRowFormat);
    return outcome;
}

std::string ShownNames(const std::vector<std::string>& names)
{
    std::string strNames;
    for (const std::string& strName : names) {
        strNames += (strNames.empty() ? "" : ", ") + ShownText(strName);
    }
    return strNames;
}

}  // namespace corva
