#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/files/FileIo.h"
#include "core/base/MessageTexts.h"
#include "core/image/RecordType.h"

namespace corva {

// Platform R260 with a fastboot file: at byte 0 of row 1's file and again at a multiple of 4096.
struct BurnImageHeader {
    std::array<std::uint8_t, 16> abHead;
    std::uint32_t dwRow2Offset;
    std::uint32_t dwFastbootWord28;
    std::uint32_t dwFastbootWord32;
    std::uint32_t dwHdrCrc28;
};
static_assert(sizeof(BurnImageHeader) == 32);

// Where in row 1's file the copy of the header at byte 0 lies (the first multiple of 4096 that
// holds the same 32 bytes); nothing when there is none.
std::optional<std::uint64_t> FindBurnImageCopy(const CInputFile& row1File);

// R260 with a fastboot file, right after row 1: the header at byte 0 of row 1's file and its copy,
// rewritten with row 2's offset and the fastboot words, and both laid.
class CBurnImageHeaderType final : public IRecordType {
public:
    RecordStage Stage() const override { return RecordStage::AfterFirstRow; }
    std::vector<RecordMapPlace> MapPlaces(const RecordSettings& settings, const RecordMapFacts& facts) const override;
    FailureText Lay(BuildPlan& plan, CImageWriter& writer) const override;
    std::optional<std::uint32_t> CrcOffset() const override;
    void Inspect(CRecordInspector& inspector) const override;
    void TellRows(CRecordedRows& rows) const override;
    const MessageFormat& ShortName() const override { return texts::kShortBurnImage; }
    bool BelongsInRow1() const override { return true; }
    // With a fastboot file, the copy's second place is where row 1's file repeats the header.
    bool FindsCopyInRow1(const RecordSettings& settings) const override;
};

}  // namespace corva
