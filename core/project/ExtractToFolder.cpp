#include "core/project/ExtractToFolder.h"

#include <algorithm>

#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/files/OutputFile.h"
#include "core/image/ManifestCheck.h"
#include "core/image/Platforms.h"
#include "core/image/RecordedRows.h"
#include "core/image/StreamDigest.h"
#include "core/project/ProjectFile.h"

namespace corva {

namespace {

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

void RemoveFiles(const std::vector<std::string>& paths)
{
    for (const std::string& strPath : paths) {
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(strPath), ec);
    }
}

bool WriteTextFile(const std::string& strPath, const std::string& strText)
{
    CReplacingOutputFile out;
    return out.Create(strPath) && out.Write(strText.data(), strText.size()) && out.Commit();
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
    LayoutReading reading;
    reading.nImageLength = image.Length();
    reading.nLayoutLength = manifest.image.nLengthWithChecksum;
    // Only whether the image is the manifest's counts here, not how its differences are named.
    if (!CheckAgainstManifest(image, manifest, "%d").bImageSame) {
        reading.mismatch = LayoutMismatch::ManifestOfOtherImage;
        return reading;
    }
    reading.known.layout = LayoutOfManifest(manifest);
    for (const ManifestRow& row : manifest.rows) {
        reading.known.givenNames[row.nRow] = row.strFile;
        reading.known.rowDigests[row.nRow] = {row.strSha256, row.dwCrc32};
    }
    return reading;
}

LayoutReading KnownLayoutOfProject(const BuildChoices& choices, std::map<int, std::string> givenNames,
                                   const IByteSource& image)
{
    LayoutReading reading;
    const ReplayedLayout replayed = ReplayLayout(choices);
    if (!replayed.layout) {
        reading.mismatch = LayoutMismatch::ProjectNotReplayed;
        reading.strDetail = replayed.strFailure;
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
            known.unplaced.push_back({row.nRow, row.strSource, row.offset, row.size, false, nImageLength});
            continue;
        }
        if (std::uint64_t{*row.offset} + *row.size > nImageLength) {
            known.unplaced.push_back({row.nRow, row.strSource, row.offset, row.size, true, nImageLength});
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
                                              const RebuildFailureTexts& texts)
{
    const std::string strShown = ShownText(strImage);
    if (!comparison.outcome.bBuilt) {
        const std::string strFailure =
            comparison.outcome.strFailure.empty() ? std::string(texts.pszEndedSilently) : comparison.outcome.strFailure;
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

ExtractOutcome ExtractToFolder(KnownLayout& known, const IByteSource& image, const ExtractRequest& request)
{
    ExtractOutcome outcome;
    ExtractLayout& layout = known.layout;
    outcome.inspect = InspectImage(image, layout.settings);
    if (!outcome.inspect.AllPassed() && !request.bForce) {
        outcome.stop = ExtractStop::InspectFailed;
        return outcome;
    }
    if (layout.rows.empty()) {
        outcome.stop = ExtractStop::NothingPlaced;
        return outcome;
    }
    NameRowFiles(layout, request.pszRowFileFormat, request.pszProjectName);
    // The image and the layout's file are read until the end: no row file may take their place.
    for (const ExtractRow& row : layout.rows) {
        const std::string strTarget = Utf8FromPath(request.folder / PathFromUtf8(row.strName));
        for (const std::string& strInput : request.inputs) {
            if (NamesSameFile(strTarget, strInput)) {
                outcome.stop = ExtractStop::RowFileIsInput;
                outcome.strPath = strTarget;
                return outcome;
            }
        }
    }
    RowFilesWritten written = WriteRowFiles(image, layout, request.folder);
    if (written.failed) {
        outcome.stop = ExtractStop::RowFileNotWritten;
        outcome.strPath = *written.failed;
        return outcome;
    }
    outcome.rowPaths = std::move(written.paths);
    if (!known.bComplete) {
        return outcome;
    }

    // The project is written only once its build is known to give the image back, byte for byte.
    outcome.rebuild = RebuildAndCompare(ChoicesForRows(layout, outcome.rowPaths), layout, image, request.pszRegionRowFormat);
    if (!outcome.rebuild->Same()) {
        outcome.stop = ExtractStop::RebuildDiffers;
        if (!request.bForce) {
            RemoveFiles(std::exchange(outcome.rowPaths, {}));
        }
        return outcome;
    }
    const std::string strProject = Utf8FromPath(request.folder / PathFromUtf8(request.pszProjectName));
    outcome.strPath = strProject;
    if (!WriteTextFile(strProject, ProjectText(outcome.rebuild->outcome.choices, Utf8FromPath(request.folder)))) {
        outcome.stop = ExtractStop::ProjectNotWritten;
        return outcome;
    }
    outcome.bProjectWritten = true;
    outcome.covered = CoveredRanges(outcome.rebuild->outcome.layout, request.pszRegionRowFormat);
    return outcome;
}

}  // namespace corva
