#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Message.h"
#include "core/image/ImageHeader.h"
#include "core/image/ImageWriter.h"
#include "core/image/LayoutMap.h"
#include "core/image/OutputForm.h"
#include "core/image/Platform.h"
#include "core/image/RecordType.h"

namespace corva {

struct ManifestRow {
    int nRow = 0;
    std::string strFile;
    FileEntry entry{};
    std::string strSha256;  // of the row's bytes as used: the first entry.dwSize bytes of its file
    std::uint32_t dwCrc32 = 0;
    std::string strSourceSha256 = {};  // of the HEX, S-record or ELF file the row was decoded from; empty for a raw row
};

struct ManifestRecord {
    std::string strName;
    std::uint64_t nStart = 0;
    std::uint32_t nSize = 0;
    std::optional<std::uint32_t> crc;  // as stored in the copy, for records that store one
    std::optional<RecordPart> part = std::nullopt;  // which record copy the name says, when this version knows the name
};

struct ManifestImage {
    std::uint64_t nLength = 0;               // the image without the trailing checksum
    std::uint64_t nLengthWithChecksum = 0;   // the file
    std::string strSha256;                   // these three of the file's bytes
    std::uint32_t dwCrc32 = 0;
    std::uint32_t dwSum = 0;
};

// What one build wrote: its settings, each row's bytes, each record copy and the image, all taken
// in the pass that wrote the image.
struct BuildManifest {
    RecordSettings settings;
    std::uint32_t nAlign = 0;
    std::vector<ManifestRow> rows;
    std::vector<ManifestRecord> records;
    ManifestImage image;
    // How the file was written: padded to a flash's size, encoded as address records. The image's
    // hashes are those of the raw image and its checksum all the same.
    OutputForm form;
    // The warnings the build gave, as its --json output lists them; a manifest without any has no
    // such key, as manifests had before builds recorded them.
    std::vector<Message> warnings;
};

// A record copy on the map, with the place of its stored CRC in the output when it has one.
struct ManifestRecordPlace {
    RecordPlace place;
    std::optional<std::uint64_t> crcAt;
};

// The record copies MapRecordPlaces lists, in its order.
std::vector<ManifestRecordPlace> ManifestRecordPlaces(const LayoutMapInput& input);

// Sets captures for the stored CRCs of the copies, before a render.
void CaptureRecordCrcs(const std::vector<ManifestRecordPlace>& places, RenderDigests& digests);

// The manifest of a render that succeeded, with the digests it filled and the captures set above.
BuildManifest MakeBuildManifest(const RecordSettings& settings, std::uint32_t nAlign, const std::vector<PlanRow>& rows,
                                const std::vector<ManifestRecordPlace>& places, std::uint64_t nImageLength,
                                const RenderDigests& digests);

}  // namespace corva
