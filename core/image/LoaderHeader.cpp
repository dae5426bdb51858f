#include "core/image/LoaderHeader.h"

#include <cstring>

#include "core/base/Crc.h"
#include "core/base/Texts.h"
#include "core/image/BuildPlan.h"
#include "core/image/RecordChecks.h"
#include "core/image/RecordWording.h"
#include "core/image/RecordedRows.h"

namespace corva {

namespace {

constexpr std::array<std::uint64_t, 2> kPlaces = {0, 4096};

constexpr FieldSpec kFields[] = {
    {"abHead", offsetof(LoaderHeader, abHead), 32},
    {"dwNextOffset", offsetof(LoaderHeader, dwNextOffset), 4},
    {"dwHdrCrc", offsetof(LoaderHeader, dwHdrCrc), 4},
};
constexpr RecordSpec kSpec = {
    RecordKind::LoaderHeader, sizeof(LoaderHeader), kFields, {},
    offsetof(LoaderHeader, abFill), offsetof(LoaderHeader, dwHdrCrc), 0xFF,
    CrcKind::Block, sizeof(LoaderHeader), offsetof(LoaderHeader, dwHdrCrc),
};

}  // namespace

bool LoaderHeaderCrcHolds(const LoaderHeader& hdr)
{
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(&hdr), reinterpret_cast<const std::uint8_t*>(&hdr) + sizeof hdr);
    return HasValidCrc(kSpec, bytes);
}

std::vector<RecordPlace> CLoaderHeaderType::Places(const RecordSettings&) const
{
    return {{texts::kRecordLoaderHeader[0], kPlaces[0], sizeof(LoaderHeader), RecordPart{kSpec.kind, 1}},
            {texts::kRecordLoaderHeader[1], kPlaces[1], sizeof(LoaderHeader), RecordPart{kSpec.kind, 2}}};
}

FailureText CLoaderHeaderType::Lay(BuildPlan& plan, CImageWriter& writer) const
{
    LoaderHeader& hdr = plan.words.m_ldrHdr;
    // Bytes not set below keep this 0xFF: abFill, and the end of abHead when the file is short. A
    // 20-byte file leaves bytes 20 to 31 so.
    std::memset(&hdr, 0xFF, sizeof hdr);
    if (!plan.rows.empty() && plan.rows[0].file) {
        std::array<std::uint8_t, sizeof hdr.abHead> abHead{};
        const std::size_t nRead = plan.rows[0].file->ReadAt(0, abHead.data(), abHead.size());
        std::memcpy(hdr.abHead.data(), abHead.data(), nRead);
    }
    // Entry counts from 0, so 1 is row 2.
    hdr.dwNextOffset = plan.Entry(1).dwOffset;
    // The CRC is taken over the whole header, its own field included, so that field must be zero
    // and the others final by then.
    hdr.dwHdrCrc = 0;
    hdr.dwHdrCrc = BlockCrc32(&hdr, sizeof hdr);
    LayTwice(writer, kPlaces, &hdr, sizeof hdr);
    return std::nullopt;
}

std::optional<std::uint32_t> CLoaderHeaderType::CrcOffset() const
{
    return kSpec.nCrcOffset;
}

void CLoaderHeaderType::Inspect(CRecordInspector& inspector) const
{
    inspector.InspectPair(kSpec, kPlaces[0], kPlaces[1]);
}

// Where row 2 starts.
void CLoaderHeaderType::TellRows(CRecordedRows& rows) const
{
    const std::optional<LoaderHeader> hdr = rows.ReadAt<LoaderHeader>(kPlaces[0]);
    if (hdr && LoaderHeaderCrcHolds(*hdr)) {
        rows.Tell(2, hdr->dwNextOffset, std::nullopt, kSpec.kind);
    }
}

}  // namespace corva
