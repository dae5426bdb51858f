#pragma once

#include <optional>
#include <string>

#include "core/project/ImageCheckReport.h"

namespace corva {

// The window's image check with a public key: the manifest's minisign signature (the manifest's
// name with .minisig) is checked first, and only a signature that holds lets the manifest be
// used; the report then ends its comparison with a line that names the trusted comment. Without
// a public key it is CheckImageFile. With readback options the image is checked as a dump.
ImageCheckReport CheckSignedImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                      const std::optional<std::string>& strPublicKey, const ImageSettingsChoice& choice,
                                      const std::optional<ReadbackOptions>& readback = std::nullopt);

}  // namespace corva
