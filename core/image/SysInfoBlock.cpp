#include "core/image/SysInfoBlock.h"

#include <algorithm>

#include "core/base/Crc.h"
#include "core/base/MessageTexts.h"
#include "core/image/BuildPlan.h"
#include "core/image/RecordChecks.h"
#include "core/image/RecordWording.h"
#include "core/image/RecordedRows.h"

namespace corva {

namespace {

struct BlockRowsRule {
    PackMode mode;
    bool bFastboot;
    int nFirstRow;
};

// The rows the block lists start after the fastboot row and at row 1 in "CPU Only", which has no
// row 1 image before the blocks; "MCU Only" carries no block.
constexpr std::array<BlockRowsRule, 4> kBlockRows = {{
    {PackMode::Normal, false, 2},
    {PackMode::Normal, true, 3},
    {PackMode::CpuOnly, false, 1},
    {PackMode::CpuOnly, true, 2},
}};
constexpr int kBlockRowCount = 4;

// The four (offset, size) pairs list four consecutive rows, which rows depending on the mode and
// the fastboot import; numbered here by their place in the block.
constexpr FieldSpec kFields[] = {
    {"dwOffset1", 0, 4}, {"dwSize1", 4, 4}, {"dwOffset2", 8, 4}, {"dwSize2", 12, 4},
    {"dwOffset3", 16, 4}, {"dwSize3", 20, 4}, {"dwOffset4", 24, 4}, {"dwSize4", 28, 4},
    {"dwBlkCrc", offsetof(SysInfoBlock, dwBlkCrc), 4},
};
constexpr FixedWord kFixed[] = {
    {offsetof(SysInfoBlock, dwOne), 1},
};
constexpr RecordSpec kSpec = {
    RecordKind::SysInfoBlock, sizeof(SysInfoBlock), kFields, kFixed,
    offsetof(SysInfoBlock, abZero), offsetof(SysInfoBlock, dwBlkCrc), 0x00,
    CrcKind::Block, kSysInfoBlockCrcSpan, offsetof(SysInfoBlock, dwBlkCrc),
};

std::array<std::uint64_t, 2> BlockPlaces(const RecordSettings& settings)
{
    // An interval of 0 puts both copies at the same place, as the platform defines it.
    return {settings.nSysInfoAddr, std::uint64_t{settings.nSysInfoAddr} + settings.nSysInfoGap};
}

}  // namespace

std::optional<int> SysInfoBlockFirstRow(PackMode mode, std::uint32_t bFastboot)
{
    const auto it = std::find_if(kBlockRows.begin(), kBlockRows.end(), [&](const BlockRowsRule& rule) {
        return rule.mode == mode && rule.bFastboot == (bFastboot != 0);
    });
    if (it == kBlockRows.end()) {
        return std::nullopt;
    }
    return it->nFirstRow;
}

std::vector<RecordPlace> CSysInfoBlockType::Places(const RecordSettings& settings) const
{
    if (!SysInfoBlockFirstRow(settings.mode, settings.bFastboot)) {
        return {};
    }
    const auto places = BlockPlaces(settings);
    return {{texts::kRecordSysInfoBlock[0], places[0], sizeof(SysInfoBlock), RecordPart{kSpec.kind, 1}},
            {texts::kRecordSysInfoBlock[1], places[1], sizeof(SysInfoBlock), RecordPart{kSpec.kind, 2}}};
}

FailureText CSysInfoBlockType::CheckRowCount(const RecordSettings& settings, std::size_t nRows) const
{
    constexpr std::size_t kNormalMinRows = 5;
    if (settings.mode == PackMode::Normal && nRows < kNormalMinRows) {
        return MakeMessage(texts::kR260NeedsFiles, nRows);
    }
    return std::nullopt;
}

SysInfoUse CSysInfoBlockType::SysInfoSettingsUse(const RecordSettings& settings) const
{
    return SysInfoBlockFirstRow(settings.mode, settings.bFastboot) ? SysInfoUse::Required : SysInfoUse::None;
}

FailureText CSysInfoBlockType::Lay(BuildPlan& plan, CImageWriter& writer) const
{
    SysInfoBlock& blk = plan.words.m_sysInfoBlk;
    blk = {};
    const std::optional<int> firstRow = SysInfoBlockFirstRow(plan.settings.mode, plan.settings.bFastboot);
    if (!firstRow) {
        return std::nullopt;
    }
    for (int j = 0; j < kBlockRowCount; ++j) {
        const FileEntry& entry = plan.Entry(static_cast<std::size_t>(*firstRow - 1 + j));
        blk.adwRows[static_cast<std::size_t>(2 * j)] = entry.dwOffset;
        blk.adwRows[static_cast<std::size_t>(2 * j + 1)] = entry.dwSize;
    }
    blk.dwOne = 1;
    blk.dwBlkCrc = BlockCrc32(&blk, kSysInfoBlockCrcSpan);
    LayTwice(writer, BlockPlaces(plan.settings), &blk, sizeof blk);
    return std::nullopt;
}

std::optional<std::uint32_t> CSysInfoBlockType::CrcOffset() const
{
    return kSpec.nCrcOffset;
}

void CSysInfoBlockType::Inspect(CRecordInspector& inspector) const
{
    const std::vector<RecordPlace> places = Places(inspector.Settings());
    if (places.size() == 2) {
        inspector.InspectPair(kSpec, places[0].nOffset, places[1].nOffset);
    }
}

// The places of the rows the block lists, as the fastboot file the image holds decides them.
void CSysInfoBlockType::TellRows(CRecordedRows& rows) const
{
    const RecordSettings& settings = rows.Settings();
    const std::optional<int> firstRow = SysInfoBlockFirstRow(settings.mode, rows.Layout().bFastboot);
    const std::optional<SysInfoBlock> blk = rows.ReadAt<SysInfoBlock>(settings.nSysInfoAddr);
    if (!firstRow || !blk || BlockCrc32(&*blk, kSysInfoBlockCrcSpan) != blk->dwBlkCrc) {
        return;
    }
    for (int j = 0; j < kBlockRowCount && *firstRow + j <= kMaxRows; ++j) {
        const std::uint32_t dwOffset = blk->adwRows[static_cast<std::size_t>(2 * j)];
        const std::uint32_t dwSize = blk->adwRows[static_cast<std::size_t>(2 * j + 1)];
        // The block lists its rows whether the image has them or not; a row not there is 0, 0.
        if (dwOffset != 0 || dwSize != 0) {
            rows.Tell(*firstRow + j, dwOffset, dwSize, kSpec.kind);
        }
    }
}

}  // namespace corva
