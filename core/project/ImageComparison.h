#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image/ImageDiff.h"
#include "core/image/LayoutMap.h"
#include "core/project/ImageSettingsChoice.h"

namespace corva {

// What the window's comparison of two images shows: where the layout came from, the verdict and
// every part of corva-cli's diff, in Chinese; and the first image's map, each part a block, those
// that differ marked.
struct ImageComparison {
    std::string strError;  // an image or the file beside them could not be taken; nothing else is set
    std::vector<std::string> lines;  // the layout, then the verdict
    std::optional<ChosenSettings> settings;  // the records' settings, when the first image's records gave the layout
    ImageDiff diff;
    std::vector<std::string> partNames;  // one for each part of diff
    LayoutMapView map;
};

// Compares image A with image B in the layout strWith gives (a manifest, else a project), or,
// without it, the one image A's records give as read with the settings chosen.
ImageComparison CompareImageFiles(const std::string& strA, const std::string& strB, const std::optional<std::string>& strWith,
                                  const ImageSettingsChoice& choice);

// The part's range and what differs in it, as the list shows them.
std::string ComparePartRange(const DiffPart& part);
std::string ComparePartResult(const DiffPart& part);

// The bytes of both images from the part's first difference on, nRows rows of 16, within the
// part: a heading, then for each row the first image's bytes, the second's and marks under those
// that differ. Nothing for a part that is the same.
std::vector<std::string> FirstDifferingBytes(const std::string& strA, const std::string& strB, const DiffPart& part,
                                             const std::string& strPartName, std::size_t nRows = 4);

}  // namespace corva
