#pragma once

#include <optional>
#include <string>

#include "cli/BesideTarget.h"
#include "core/image/Manifest.h"

namespace corva::cli {

// A manifest written beside an image, as CBesideTarget writes one.
class CManifestTarget {
public:
    // As CBesideTarget's, with the manifest's texts.
    CManifestTarget(const std::string& strImage, const char* pszOption, const std::string& strPath,
                    std::optional<bool> force);

    // Writes the manifest in place; the error line when it could not be written.
    std::optional<Message> Commit(const BuildManifest& manifest);

private:
    CBesideTarget m_target;
};

}  // namespace corva::cli
