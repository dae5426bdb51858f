#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/DigestingByteSource.h"
#include "core/image/ImageWriter.h"
#include "core/image/Manifest.h"
#include "core/project/ExtractToFolder.h"
#include "core/project/ImageExtract.h"

namespace corva {

// One row of an image given a new file, the others as the image holds them.
struct ReplaceRequest {
    int nRow = 0;  // 1 to the layout's rows
    std::string strFile;  // the new row's file, as it is opened
    std::uint64_t nFileSize = 0;
    // The rows after it go where the window puts them; otherwise every row keeps its offset.
    bool bRelayout = false;
    // Each row's own file where it is at hand, by row number: taken in place of the image's bytes
    // for a row whose hidden bytes would show, once it has the SHA-256 the layout records.
    std::map<int, std::optional<std::string>> ownFiles;
    // The name of each row read from the image (image name, row), kept apart from every name in
    // keepApart: the files the command reads from disk.
    const char* pszFmtRowOfImage = "%s (row %d)";
    std::string strImageName;
    std::vector<std::string> keepApart;
    const char* pszRowFormat = "row %d";  // how the comparison and the hidden ranges name a row
    // Told of each read of the image and how far the new image's write has come, for progress.
    CObservedByteSource::Observer readObserver;
    CImageWriter::ProgressCallback writeObserver;
    // The digest the image must have, when no one has checked it yet: it is taken as the rebuild
    // is compared with the image, and a mismatch stops the replace before any other stop.
    std::optional<ImageDigest> expectedImage;
};

enum class ReplaceStop {
    None,             // built
    NoFit,            // the file runs into the next row, which keeps its offset: nextOffset
    RowsDiffer,       // the rows read from the image do not give it again: rebuild
    HiddenBytesShow,  // a row's hidden bytes would show and its own file is not at hand: hidden
    BuildFailed,      // the build of the new image ended: build
    ImageNotExpected,  // foundImage: the image is not the one expectedImage describes
};

struct RowMove {
    int nRow = 0;
    std::uint32_t dwFrom = 0;
    std::uint32_t dwTo = 0;
};

struct ReplaceOutcome {
    ReplaceStop stop = ReplaceStop::None;
    std::uint32_t nextOffset = 0;
    RebuildComparison rebuild;
    CoveredRange hidden;
    RebuildOutcome build;        // the new image's build: its messages and where it put the rows
    std::vector<RowMove> moved;  // rows after the new one whose offset changed
    std::optional<ImageDigest> foundImage;  // with ImageNotExpected
};

// Builds the image again with row nRow's bytes from the new file: the bytes a fresh build with
// the file in that row gives. The other rows are read from the image in place, nothing copied; a
// row that holds bytes of a record or another row which the new layout would show is taken from
// its own file, or the replace stops. Every stop comes before anything is written. The image goes
// to pSink when given, else to strOutput; pManifest takes the new image's manifest, each row
// read from the image standing for its own file as the layout records it.
ReplaceOutcome ReplaceRow(const KnownLayout& known, const CFileByteSource& image, const ReplaceRequest& request,
                          const std::string& strOutput, const CImageWriter::Sink* pSink, BuildManifest* pManifest);

}  // namespace corva
