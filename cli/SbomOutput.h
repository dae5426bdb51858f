#pragma once

#include <optional>
#include <string>

#include "cli/Arguments.h"
#include "cli/BesideTarget.h"
#include "core/project/SbomJson.h"

namespace corva::cli {

// What the SBOM options and SOURCE_DATE_EPOCH ask for; a format or a SOURCE_DATE_EPOCH that is
// none is a usage error.
SbomOptions SbomOptionsOf(const SbomRequest& request, const std::string& strImageName);

// The name an SBOM gives the image at strPath: its file name.
std::string SbomImageName(const std::string& strPath);

// An SBOM's target is held to the rules of a manifest's (CBesideTarget), with its own texts.
extern const BesideFileTexts kSbomFileTexts;

}  // namespace corva::cli
