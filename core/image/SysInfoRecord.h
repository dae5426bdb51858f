#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/base/MessageTexts.h"
#include "core/image/RecordType.h"

namespace corva {

// Platform R200: two copies in the image.
struct SysInfoRecord {
    std::uint32_t dwUpdfWord12;
    std::uint32_t dwRow2Offset;
    std::uint32_t dwRow2Size;
    std::uint32_t dwZero12;
    std::uint32_t dwOne16;
    std::uint32_t dwUpdfWord32;
    std::uint32_t dwUpdfOffset;
    std::uint32_t dwZero28;
    std::uint32_t dwRow1Size;
    std::array<std::uint8_t, 48> abFill;  // 0xFF for the dialog's whole life
    std::uint32_t dwRecCrc;
};
static_assert(sizeof(SysInfoRecord) == 88);
inline constexpr std::size_t kSysInfoRecordCrcSpan = 84;

// Image offsets of the two copies. Kept 64 bits wide so that a second slot past 4 GiB is seen as
// such instead of wrapping to a small offset.
struct SysInfoSlots {
    std::uint64_t nFirst;
    std::uint64_t nSecond;
};
SysInfoSlots SysInfoSlotsFor(std::uint32_t nSysInfoAddr, std::uint32_t nSysInfoGap);

// R200, after the rows: the record with the update row's words (from its open file), both slots
// zeroed, the image CRC taken, then both copies laid.
class CSysInfoRecordType final : public IRecordType {
public:
    RecordStage Stage() const override { return RecordStage::AfterRows; }
    std::vector<RecordPlace> Places(const RecordSettings& settings) const override;
    SysInfoUse SysInfoSettingsUse(const RecordSettings&) const override { return SysInfoUse::Optional; }
    FailureText Lay(BuildPlan& plan, CImageWriter& writer) const override;
    std::optional<std::uint32_t> CrcOffset() const override;
    void Inspect(CRecordInspector& inspector) const override;
    void TellRows(CRecordedRows& rows) const override;
    const MessageFormat& ShortName() const override { return texts::kShortSysInfo; }
};

}  // namespace corva
