#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/ImageCompare.h"
#include "core/image/LayoutMap.h"
#include "core/image/Manifest.h"
#include "core/project/BuildDriver.h"

namespace corva {

struct VerifyOutcome {
    CompareResult compare;
    std::vector<int> changedRows;    // rows whose file no longer has the manifest's SHA-256
    bool bImageHashDiffers = false;  // the manifest's image is not the one the files give now
    std::string strManifestSha256;   // with a manifest: the image's SHA-256 it holds,
    std::string strBuiltSha256;      // and that of the image the files give now

    bool Same() const { return compare.Same() && changedRows.empty() && !bImageHashDiffers; }
};

// An image checked against the image a build gives.
struct VerifyRun {
    std::optional<VerifyOutcome> outcome;  // nothing when the expected image could not be made
    // Why not: the text of the box that ended the replay or the build, or the step the replay
    // could not take; empty when the build ended without a box.
    Message failure;
    LayoutMapInput layout;  // the rows and settings of the build as the replay left them
};

// Replays a project's choices up to the output button, then renders the expected image beside the
// image given and compares them, in one pass and constant memory. Region names of rows follow
// pszRowFormat.
VerifyRun VerifyAgainstBuild(const IByteSource& image, const BuildChoices& choices, const char* pszRowFormat);

// Renders the build the manifest stores, its rows' bytes from rowPaths, beside the image given and
// compares them in one pass, then holds the rows and the image to the manifest's digests. A padded
// manifest's padding is compared too.
VerifyRun VerifyAgainstManifest(const IByteSource& image, const BuildManifest& manifest,
                                const std::vector<std::string>& rowPaths, const char* pszRowFormat);
// The same with each expected chunk passed through mask first (its offset, its bytes), for a
// comparison that passes over some of the image.
using ExpectedMask = std::function<void(std::uint64_t nPos, std::uint8_t* pData, std::size_t nCount)>;
VerifyRun VerifyAgainstManifest(const IByteSource& image, const BuildManifest& manifest,
                                const std::vector<std::string>& rowPaths, const char* pszRowFormat, const ExpectedMask& mask);

// A row file named in a manifest: as given from the working folder, else beside the manifest.
std::optional<std::string> RowFileAtHand(const std::string& strFile, const std::string& strManifest);

// Every row file of a manifest as RowFileAtHand finds it (full paths), in row order; nothing when
// one is not at hand.
std::optional<std::vector<std::string>> RowFilesAtHand(const BuildManifest& manifest, const std::string& strManifest);

}  // namespace corva
