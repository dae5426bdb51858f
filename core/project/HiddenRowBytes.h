#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/image/LayoutMap.h"
#include "core/project/ImageExtract.h"

namespace corva {

// The bytes of each row, other than row nReplaced, that the image built from `before` holds from
// a record or a later row and that a build from `after` would show: a row taken from that image
// holds the covering bytes there, not its file's. Addresses are those of `before`.
std::vector<CoveredRange> HiddenBytesShown(const LayoutMapInput& before, const LayoutMapInput& after, int nReplaced,
                                           const char* pszRowFormat);

// strPath when its first nSize bytes have the SHA-256 strSha256 (lowercase hex).
std::optional<std::string> FileWithDigest(const std::optional<std::string>& path, std::uint32_t nSize,
                                          const std::string& strSha256);

}  // namespace corva
