#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/image/Manifest.h"

namespace corva {

enum class SbomFormat {
    CycloneDx,  // CycloneDX 1.5 JSON
    Spdx,       // SPDX 2.3 JSON
};

// The formats' names on the command line, by SbomFormat.
inline constexpr std::array<const char*, 2> kSbomFormatNames = {"cyclonedx", "spdx"};

struct SbomOptions {
    SbomFormat format = SbomFormat::CycloneDx;
    std::string strImageName;  // the image's file name, as the main component names it
    // Seconds since 1970 (UTC). A time stamp only when one is asked for, so that the same build
    // gives the same bytes; SPDX requires a creation time all the same, and takes the time stamp,
    // else SOURCE_DATE_EPOCH, else 1970-01-01T00:00:00Z.
    std::optional<std::int64_t> timestamp;
    std::optional<std::int64_t> sourceDateEpoch;
};

// The software bill of materials of one build's image, from its manifest: the image as the main
// component with its SHA-256 and length, each row as a firmware component with the SHA-256 of its
// bytes and its place, the platform and the settings, and corva-cli as the tool. No serial number
// or namespace is random: SPDX's namespace is derived from the document's own content.
std::string SbomText(const BuildManifest& manifest, const SbomOptions& options);

// "YYYY-MM-DDThh:mm:ssZ".
std::string UtcTimeText(std::int64_t nSeconds);

}  // namespace corva
