#include "core/image/Manifest.h"

#include <cstring>

#include "core/image/Platforms.h"

namespace corva {

std::vector<ManifestRecordPlace> ManifestRecordPlaces(const LayoutMapInput& input)
{
    std::vector<ManifestRecordPlace> places;
    const std::optional<RecordMapFacts> facts = MapRecordFacts(input);
    if (!facts) {
        return places;
    }
    for (const IRecordType* pRecord : PlatformRecords(input.settings.platform)) {
        const std::optional<std::uint32_t> crcOffset = pRecord->CrcOffset();
        for (RecordMapPlace& map : pRecord->MapPlaces(input.settings, *facts)) {
            std::optional<std::uint64_t> crcAt;
            if (crcOffset) {
                // The type gives the CRC's offset within a copy; a copy at 4096 with its CRC at 60
                // has it at 4156 in the output.
                crcAt = map.place.nOffset + *crcOffset;
            }
            places.push_back({std::move(map.place), crcAt});
        }
    }
    return places;
}

void CaptureRecordCrcs(const std::vector<ManifestRecordPlace>& places, RenderDigests& digests)
{
    digests.captures.clear();
    for (const ManifestRecordPlace& place : places) {
        // A copy without a CRC still gets a capture, of zero bytes, so that capture i belongs to
        // place i.
        digests.captures.push_back({place.crcAt.value_or(0), std::vector<std::uint8_t>(place.crcAt ? 4 : 0)});
    }
}

BuildManifest MakeBuildManifest(const RecordSettings& settings, std::uint32_t nAlign, const std::vector<PlanRow>& rows,
                                const std::vector<ManifestRecordPlace>& places, std::uint64_t nImageLength,
                                const RenderDigests& digests)
{
    BuildManifest manifest{settings, nAlign, {}, {}, {}, {}, {}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StreamDigest& file = digests.files.at(i);
        manifest.rows.push_back({static_cast<int>(i) + 1, rows[i].strPath, rows[i].entry, HexText(file.sha256.Final()),
                                 file.crc32.Value(), rows[i].strSourceSha256});
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        ManifestRecord record{places[i].place.ReportName(), places[i].place.nOffset, places[i].place.nSize, {}, places[i].place.part};
        if (places[i].crcAt) {
            std::uint32_t dwCrc = 0;
            std::memcpy(&dwCrc, digests.captures.at(i).bytes.data(), sizeof dwCrc);
            record.crc = dwCrc;
        }
        manifest.records.push_back(std::move(record));
    }
    manifest.image = {nImageLength, digests.image.nLength, HexText(digests.image.sha256.Final()),
                      digests.image.crc32.Value(), digests.image.dwSum};
    return manifest;
}

}  // namespace corva
