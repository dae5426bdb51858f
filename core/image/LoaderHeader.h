#pragma once

#include <array>
#include <cstdint>

#include "core/base/MessageTexts.h"
#include "core/image/RecordType.h"

namespace corva {

// Platform R220: copies at 0 and 4096.
struct LoaderHeader {
    std::array<std::uint8_t, 32> abHead;
    std::uint32_t dwNextOffset;
    std::array<std::uint8_t, 24> abFill;
    std::uint32_t dwHdrCrc;
};
static_assert(sizeof(LoaderHeader) == 64);

// Whether the header's CRC is the one a build lays: over all 64 bytes, its own word as 0.
bool LoaderHeaderCrcHolds(const LoaderHeader& hdr);

// R220, after the rows: the first 32 bytes of row 1's file (bytes it does not have stay 0xFF),
// where row 2 starts, and the block CRC, laid at 0 and 4096.
class CLoaderHeaderType final : public IRecordType {
public:
    RecordStage Stage() const override { return RecordStage::AfterRows; }
    std::vector<RecordPlace> Places(const RecordSettings& settings) const override;
    FailureText Lay(BuildPlan& plan, CImageWriter& writer) const override;
    std::optional<std::uint32_t> CrcOffset() const override;
    void Inspect(CRecordInspector& inspector) const override;
    void TellRows(CRecordedRows& rows) const override;
    const MessageFormat& ShortName() const override { return texts::kShortLoaderHeader; }
    bool BelongsInRow1() const override { return true; }
};

}  // namespace corva
