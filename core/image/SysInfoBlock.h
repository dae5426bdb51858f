#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/image/Platform.h"
#include "core/base/MessageTexts.h"
#include "core/image/RecordType.h"

namespace corva {

// Platform R260: copies at the SYSINFO address and address + interval.
struct SysInfoBlock {
    std::array<std::uint32_t, 8> adwRows;  // offset, size of four rows
    std::uint32_t dwOne;
    std::array<std::uint8_t, 88> abZero;
    std::uint32_t dwBlkCrc;
};
static_assert(sizeof(SysInfoBlock) == 128);
inline constexpr std::uint32_t kSysInfoBlockSize = 128;
inline constexpr std::size_t kSysInfoBlockCrcSpan = 124;

// Row number (1 to 8) of the first of the four rows the block lists; nothing when the mode
// carries no block.
std::optional<int> SysInfoBlockFirstRow(PackMode mode, std::uint32_t bFastboot);

// R260 outside "MCU Only", after the rows: four rows' places, laid twice with the block CRC.
class CSysInfoBlockType final : public IRecordType {
public:
    RecordStage Stage() const override { return RecordStage::AfterRows; }
    std::vector<RecordPlace> Places(const RecordSettings& settings) const override;
    SysInfoUse SysInfoSettingsUse(const RecordSettings& settings) const override;
    FailureText Lay(BuildPlan& plan, CImageWriter& writer) const override;
    std::optional<std::uint32_t> CrcOffset() const override;
    void Inspect(CRecordInspector& inspector) const override;
    void TellRows(CRecordedRows& rows) const override;
    // Normal mode lists four rows after row 1.
    FailureText CheckRowCount(const RecordSettings& settings, std::size_t nRows) const override;
    const MessageFormat& ShortName() const override { return texts::kShortSysInfo; }
};

}  // namespace corva
