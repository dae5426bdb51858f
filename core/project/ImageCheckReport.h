#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/image/LayoutMap.h"
#include "core/image/Platform.h"
#include "core/project/ImageSettingsChoice.h"
#include "core/project/ReadbackVerify.h"

namespace corva {

// What the window's image check shows: inspect's records and checks, and with a project or a
// manifest the comparison with the image it gives, as lines of text; and the image's map.
struct ImageCheckReport {
    std::string strError;  // the image or the file beside it could not be taken; nothing else is set
    bool bInspectPassed = false;
    std::vector<std::string> inspectLines;
    std::optional<bool> verifySame;  // set when a project or a manifest was given
    std::vector<std::string> verifyLines;
    LayoutMapView map;
    // What inspect was told, when no project or manifest gave it.
    std::optional<ChosenSettings> settings;
};

// Checks the image file. strWith, when given, is a manifest or else a project: its build is the
// expected image and its settings the ones inspect checks against. Without it, inspect takes the
// settings chosen and the map shows the records inspect found.
ImageCheckReport CheckImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                const ImageSettingsChoice& choice);
// The same for a dump read back from a board (回读校验): strWith must be a manifest whose row
// files are at hand; the image at readback's base is compared outside its ignored regions, then
// the bytes after it, and inspect reads the image where it lies in the dump.
ImageCheckReport CheckImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                const ImageSettingsChoice& choice, const std::optional<ReadbackOptions>& readback);

}  // namespace corva
