#include "fuzz/ReplaceExpectation.h"

#include <cstdint>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/project/ImageReplace.h"
#include "fuzz/FuzzSupport.h"

namespace corva::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

CImageWriter::Sink SinkInto(Bytes& bytes)
{
    return [&bytes](const std::uint8_t* pData, std::size_t nCount) {
        bytes.insert(bytes.end(), pData, pData + nCount);
        return true;
    };
}

}  // namespace

void CheckReplaceGivesFreshBuild(const BuildManifest& manifest, const std::string& strImage, int nRow,
                                 const std::string& strNewFile, bool bRelayout, bool bOwnFilesAtHand)
{
    CFileByteSource image;
    FUZZ_CHECK(image.Open(strImage));
    LayoutReading reading = KnownLayoutOfManifest(manifest, image);
    FUZZ_CHECK(reading.mismatch == LayoutMismatch::None);
    const KnownLayout& known = reading.known;
    const ExtractLayout& layout = known.layout;

    CInputFile newFile;
    FUZZ_CHECK(newFile.Open(strNewFile));
    ReplaceRequest request;
    request.nRow = nRow;
    request.strFile = strNewFile;
    request.nFileSize = newFile.GetLength();
    request.bRelayout = bRelayout;
    request.strImageName = strImage;
    request.keepApart = {strImage, strNewFile};
    std::vector<std::string> paths;
    for (const ManifestRow& row : manifest.rows) {
        paths.push_back(row.strFile);
        request.keepApart.push_back(row.strFile);
        request.ownFiles[row.nRow] = bOwnFilesAtHand ? std::optional<std::string>(row.strFile) : std::nullopt;
    }
    Bytes replaced;
    const CImageWriter::Sink replacedSink = SinkInto(replaced);
    const ReplaceOutcome outcome = ReplaceRow(known, image, request, {}, &replacedSink, nullptr);
    if (outcome.stop != ReplaceStop::None) {
        FUZZ_CHECK(outcome.stop == ReplaceStop::BuildFailed || replaced.empty());
        return;
    }

    paths.at(static_cast<std::size_t>(nRow - 1)) = strNewFile;
    std::map<int, std::uint32_t> offsets = LayoutOffsets(layout);
    if (bRelayout) {
        std::erase_if(offsets, [&](const auto& offset) { return offset.first > nRow; });
    }
    Bytes fresh;
    const CImageWriter::Sink freshSink = SinkInto(fresh);
    const RebuildOutcome freshBuild = Rebuild(ChoicesForRows(layout, paths), offsets, &freshSink, nullptr);
    FUZZ_CHECK(freshBuild.bBuilt);
    FUZZ_CHECK(fresh == replaced);
}

}  // namespace corva::fuzz
