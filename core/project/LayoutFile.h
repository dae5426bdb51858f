#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/image/Manifest.h"
#include "core/project/BuildDriver.h"

namespace corva {

// A file the window takes beside an image, to say how it was built: a manifest, else a project.
struct LayoutFile {
    std::optional<BuildManifest> manifest;
    std::optional<BuildChoices> project;    // the project's choices, when it is one
    std::map<int, std::string> givenNames;  // the project's row files as it names them
    std::string strError;                   // neither: why, as the window says it
};

LayoutFile ReadLayoutFile(const std::string& strPath);

}  // namespace corva
