#pragma once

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
    std::string strFailure;
    LayoutMapInput layout;  // the rows and settings of the build as the replay left them
};

// Replays the choices up to the output button, offsets the manifest holds that the replay did
// not give typed in as a user would, then renders the expected image beside the image given
// and compares them, in one pass and constant memory. Region names of rows follow pszRowFormat.
// A file padded to padTo bytes is compared with its padding.
VerifyRun VerifyAgainstBuild(const IByteSource& image, BuildChoices choices, const BuildManifest* pManifest,
                             const char* pszRowFormat, std::optional<std::uint64_t> padTo = std::nullopt);

// A row file named in a manifest: as given from the working folder, else beside the manifest.
std::optional<std::string> RowFileAtHand(const std::string& strFile, const std::string& strManifest);

// The build a manifest describes, its files as RowFileAtHand finds them (full paths), strImage as
// the output; nothing when a row file is not at hand.
std::optional<BuildChoices> ChoicesFromManifest(const BuildManifest& manifest, const std::string& strManifest,
                                                const std::string& strImage);

}  // namespace corva
