#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/image/Platform.h"
#include "core/project/ImageSettingsChoice.h"

namespace corva {

// What the window's import of an image shows: the rows written to the folder and what lies over
// them, the project written when its build gives the image back, or why it stopped.
struct ImageImportReport {
    std::string strError;  // why no project came of it; empty when one did
    std::vector<std::string> lines;
    std::optional<std::string> project;  // the project written, whose build gives the image
    std::optional<ChosenSettings> settings;  // what the records were read with, when nothing beside the image gave it
};

// Takes the image file apart into strFolder (made when missing). strWith, when given, is a
// manifest or else a project of the image; without it the image's own records, read with the
// settings chosen, place the rows. An image that fails inspect is not imported.
ImageImportReport ImportImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                  const ImageSettingsChoice& choice, const std::string& strFolder);

}  // namespace corva
