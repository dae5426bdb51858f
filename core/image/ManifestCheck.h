#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/Manifest.h"
#include "core/image/RecordPart.h"

namespace corva {

// One part of an image that does not match its manifest.
struct ManifestMismatch {
    std::string strName;  // "row N" (strRowFormat), a record copy's name, or empty for the fill
    std::uint64_t nAddress = 0;                // where the part starts; the fill's first wrong byte
    std::optional<std::uint32_t> expectedCrc;  // records: the CRC the manifest holds, and the one found
    std::optional<std::uint32_t> foundCrc;
    std::uint64_t nFillBytes = 0;              // the fill: how many bytes are not 0xFF
    PartId id = {};
};

struct ManifestCheckResult {
    bool bImageSame = false;  // length and SHA-256 of the whole file as the manifest holds them
    std::uint64_t nFoundLength = 0;  // the whole file's length and SHA-256 as read
    std::string strFoundSha256;
    std::vector<ManifestMismatch> mismatches;  // in address order of the parts
    std::vector<int> uncheckedRows;            // rows that a record or another row lies over
};

// Checks an image against a manifest alone, when the row files are not at hand, in one pass:
// the whole file by its SHA-256; each row no record or other row lies over by its SHA-256; each
// record copy by the CRC it stores; the fill as 0xFF.
ManifestCheckResult CheckAgainstManifest(const IByteSource& image, const BuildManifest& manifest, const char* pszRowFormat);

}  // namespace corva
