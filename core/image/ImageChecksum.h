#pragma once

#include "core/base/MessageTexts.h"
#include "core/image/RecordType.h"

namespace corva {

// R260: the block CRC of the whole image, four bytes after it.
class CImageChecksumType final : public IRecordType {
public:
    RecordStage Stage() const override { return RecordStage::AfterRows; }
    std::vector<RecordMapPlace> MapPlaces(const RecordSettings& settings, const RecordMapFacts& facts) const override;
    std::uint32_t TrailingBytes() const override { return 4; }
    FailureText Lay(BuildPlan& plan, CImageWriter& writer) const override;
    std::optional<std::uint32_t> CrcOffset() const override;
    void Inspect(CRecordInspector& inspector) const override;
    const MessageFormat& ShortName() const override { return texts::kShortChecksum; }
};

}  // namespace corva
