#pragma once

#include <string>

#include "cli/Arguments.h"
#include "core/image/Manifest.h"

namespace corva::cli {

// The manifest a --manifest option (or pszOption) names, read back; a usage error that names the
// option and says whether the file could not be read or is no manifest.
BuildManifest LoadManifestOption(const std::string& strPath, const char* pszOption = kOptManifest);

}  // namespace corva::cli
