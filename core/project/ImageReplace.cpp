#include "core/project/ImageReplace.h"

#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FullPath.h"
#include "core/project/HiddenRowBytes.h"

namespace corva {

namespace {

// Each row as a file of its own read in place from the image, named after the image and apart
// from every file read from disk.
std::vector<std::string> StandInRows(const ExtractLayout& layout, const CFileByteSource& image, const ReplaceRequest& request,
                                     FileStandIns& standIns)
{
    std::vector<std::string> paths;
    for (const ExtractRow& row : layout.rows) {
        std::string strName = FormatText(request.pszFmtRowOfImage, ShownText(request.strImageName).c_str(), row.nRow);
        while (NamesAnyOf(strName, request.keepApart) || standIns.count(strName) != 0) {
            strName += '~';
        }
        standIns.emplace(strName, image.File().Slice(row.entry.dwOffset, row.entry.dwSize));
        paths.push_back(std::move(strName));
    }
    return paths;
}

// A row read from the image stands for its own file, first word included, which a record may
// cover in the image.
void RowsAsTheirOwnFiles(BuildManifest& manifest, const KnownLayout& known, int nReplaced)
{
    for (ManifestRow& row : manifest.rows) {
        const auto it = known.rowDigests.find(row.nRow);
        if (row.nRow != nReplaced && it != known.rowDigests.end()) {
            row.strSha256 = it->second.first;
            row.dwCrc32 = it->second.second;
            row.entry.dwLeadWord = known.layout.rows[static_cast<std::size_t>(row.nRow - 1)].entry.dwLeadWord;
        }
    }
}

}  // namespace

ReplaceOutcome ReplaceRow(const KnownLayout& known, const CFileByteSource& image, const ReplaceRequest& request,
                          const std::string& strOutput, const CImageWriter::Sink* pSink, BuildManifest* pManifest)
{
    ReplaceOutcome outcome;
    const ExtractLayout& layout = known.layout;
    const CObservedByteSource observed(image, request.readObserver);
    // The comparison reads the image through it: the image is hashed from that one read.
    std::optional<CDigestingByteSource> digesting;
    if (request.expectedImage) {
        digesting.emplace(observed);
    }
    // An image that is not the one expected is the reason for any stop: nothing else about it counts.
    const auto ImageNotExpected = [&] {
        if (digesting) {
            if (ImageDigest found = digesting->Finish(); found != *request.expectedImage) {
                outcome.stop = ReplaceStop::ImageNotExpected;
                outcome.foundImage = std::move(found);
                return true;
            }
        }
        return false;
    };
    if (const std::optional<std::uint32_t> next = RowCollision(layout, request.nRow, request.nFileSize); next && !request.bRelayout) {
        if (!ImageNotExpected()) {
            outcome.stop = ReplaceStop::NoFit;
            outcome.nextOffset = *next;
        }
        return outcome;
    }

    // Taken apart, the rows must give the image back exactly, or the new image would differ from a
    // build with the file in place by more than the row.
    FileStandIns standIns;
    std::vector<std::string> paths = StandInRows(layout, image, request, standIns);
    const IByteSource& compared = digesting ? static_cast<const IByteSource&>(*digesting) : observed;
    outcome.rebuild = RebuildAndCompare(ChoicesForRows(layout, paths), layout, compared, request.pszRowFormat, &standIns);
    if (ImageNotExpected()) {
        return outcome;
    }
    if (!outcome.rebuild.Same()) {
        outcome.stop = ReplaceStop::RowsDiffer;
        return outcome;
    }

    const auto nIndex = static_cast<std::size_t>(request.nRow - 1);
    paths[nIndex] = request.strFile;
    std::map<int, std::uint32_t> offsets = LayoutOffsets(layout);
    if (request.bRelayout) {
        std::erase_if(offsets, [&](const auto& offset) { return offset.first > request.nRow; });
    }
    // Where the rows go, before anything is written: a row taken from the image holds what lay over
    // it, which must stay covered in the new image unless the row's own file takes its place.
    if (const RebuildOutcome planned = RebuildLayout(ChoicesForRows(layout, paths), offsets, &standIns); planned.bBuilt) {
        for (const CoveredRange& shown :
             HiddenBytesShown(outcome.rebuild.outcome.layout, planned.layout, request.nRow, request.pszRowFormat)) {
            const auto nShown = static_cast<std::size_t>(shown.nRow - 1);
            const auto itDigest = known.rowDigests.find(shown.nRow);
            const auto itOwn = request.ownFiles.find(shown.nRow);
            const std::optional<std::string> own =
                itDigest == known.rowDigests.end() || itOwn == request.ownFiles.end()
                    ? std::nullopt
                    : FileWithDigest(itOwn->second, layout.rows[nShown].entry.dwSize, itDigest->second.first);
            if (!own) {
                outcome.stop = ReplaceStop::HiddenBytesShow;
                outcome.hidden = shown;
                return outcome;
            }
            paths[nShown] = *own;
        }
    }
    BuildChoices choices = ChoicesForRows(layout, paths);
    choices.strOutput = strOutput;
    outcome.build = Rebuild(choices, offsets, pSink, pManifest, &standIns, request.writeObserver);
    if (!outcome.build.bBuilt) {
        outcome.stop = ReplaceStop::BuildFailed;
        return outcome;
    }
    for (std::size_t i = nIndex + 1; i < layout.rows.size() && i < outcome.build.layout.rows.size(); ++i) {
        const std::uint32_t dwFrom = layout.rows[i].entry.dwOffset;
        const std::uint32_t dwTo = outcome.build.layout.rows[i].entry.dwOffset;
        if (dwFrom != dwTo) {
            outcome.moved.push_back({static_cast<int>(i) + 1, dwFrom, dwTo});
        }
    }
    if (pManifest) {
        RowsAsTheirOwnFiles(*pManifest, known, request.nRow);
    }
    return outcome;
}

}  // namespace corva
