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
    bool bImageSame = false;  // length and SHA-256 of the image as the manifest holds them
    std::uint64_t nFoundLength = 0;  // the image's length and SHA-256 as read: the file before any padding
    std::string strFoundSha256;
    std::uint64_t nFileLength = 0;      // the whole file's length,
    std::uint64_t nExpectedLength = 0;  // and the one the manifest gives it, padding included
    std::vector<ManifestMismatch> mismatches;  // in address order of the parts, then the padding
    std::vector<int> uncheckedRows;            // rows that a record or another row lies over

    // The file is the one the manifest describes: its image, its length, and padding of 0xFF alone.
    bool Same() const;
};

// Checks an image file against a manifest alone, when the row files are not at hand, in one pass:
// the image by its SHA-256; each row no record or other row lies over by its SHA-256; each record
// copy by the CRC it stores; the fill as 0xFF; a padded file's padding as 0xFF too (a mismatch of
// kind Padding, without a name: its first wrong byte and their count).
ManifestCheckResult CheckAgainstManifest(const IByteSource& file, const BuildManifest& manifest, const char* pszRowFormat);

}  // namespace corva
