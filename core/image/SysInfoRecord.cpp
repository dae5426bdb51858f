#include "core/image/SysInfoRecord.h"

#include <algorithm>

#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/image/BuildPlan.h"
#include "core/image/RecordChecks.h"
#include "core/image/RecordWording.h"
#include "core/image/RecordedRows.h"

namespace corva {

namespace {

// SYSINFO address 0 or 0x3C000 takes the fixed slots; any other address keeps the interval, and
// an interval of 0 stands for 0x20000.
constexpr std::array<std::uint32_t, 2> kDefaultSlotAddrs = {0, 0x3C000};
constexpr SysInfoSlots kDefaultSlots = {0x3C000, 0x3E000};
constexpr std::uint32_t kIntervalWhenZero = 0x20000;

constexpr FieldSpec kFields[] = {
    {"dwUpdfWord12", offsetof(SysInfoRecord, dwUpdfWord12), 4},
    {"dwRow2Offset", offsetof(SysInfoRecord, dwRow2Offset), 4},
    {"dwRow2Size", offsetof(SysInfoRecord, dwRow2Size), 4},
    {"dwUpdfWord32", offsetof(SysInfoRecord, dwUpdfWord32), 4},
    {"dwUpdfOffset", offsetof(SysInfoRecord, dwUpdfOffset), 4},
    {"dwRow1Size", offsetof(SysInfoRecord, dwRow1Size), 4},
    {"dwRecCrc", offsetof(SysInfoRecord, dwRecCrc), 4},
};
constexpr FixedWord kFixed[] = {
    {offsetof(SysInfoRecord, dwZero12), 0},
    {offsetof(SysInfoRecord, dwOne16), 1},
    {offsetof(SysInfoRecord, dwZero28), 0},
};
constexpr RecordSpec kSpec = {
    RecordKind::SysInfoRecord, sizeof(SysInfoRecord), kFields, kFixed,
    offsetof(SysInfoRecord, abFill), offsetof(SysInfoRecord, dwRecCrc), 0xFF,
    CrcKind::Mpeg2, kSysInfoRecordCrcSpan, offsetof(SysInfoRecord, dwRecCrc),
};

}  // namespace

// Address 0x3C000 gives 0x3C000 and 0x3E000 whatever the interval; address 0x40000 with interval 0
// gives 0x40000 and 0x60000.
SysInfoSlots SysInfoSlotsFor(std::uint32_t nSysInfoAddr, std::uint32_t nSysInfoGap)
{
    if (std::find(kDefaultSlotAddrs.begin(), kDefaultSlotAddrs.end(), nSysInfoAddr) != kDefaultSlotAddrs.end()) {
        return kDefaultSlots;
    }
    return {nSysInfoAddr, std::uint64_t{nSysInfoAddr} + (nSysInfoGap != 0 ? nSysInfoGap : kIntervalWhenZero)};
}

std::vector<RecordPlace> CSysInfoRecordType::Places(const RecordSettings& settings) const
{
    const SysInfoSlots slots = SysInfoSlotsFor(settings.nSysInfoAddr, settings.nSysInfoGap);
    return {{texts::kRecordSysInfo[0], slots.nFirst, sizeof(SysInfoRecord), RecordPart{kSpec.kind, 1}},
            {texts::kRecordSysInfo[1], slots.nSecond, sizeof(SysInfoRecord), RecordPart{kSpec.kind, 2}}};
}

FailureText CSysInfoRecordType::Lay(BuildPlan& plan, CImageWriter& writer) const
{
    SysInfoRecord& rec = plan.words.m_sysInfo;
    const auto& rows = plan.rows;
    const int nRows = static_cast<int>(rows.size());
    rec.dwZero12 = 0;
    rec.dwOne16 = 1;
    rec.dwZero28 = 0;
    rec.dwRow1Size = plan.Entry(0).dwSize;
    rec.dwRow2Size = plan.Entry(1).dwSize;
    rec.dwRow2Offset = plan.Entry(1).dwOffset;

    if (nRows <= 2) {
        rec.dwUpdfWord32 = 0;
    } else {
        const auto update = std::find_if(rows.begin() + 2, rows.end(),
                                         [](const PlanRow& row) { return row.entry.dwLeadWord == kUpdfMagic; });
        if (update == rows.end()) {
            // Without an update row the fields would keep whatever an earlier build found, so the
            // same rows could give different images.
            rec.dwUpdfWord12 = 0;
            rec.dwUpdfWord32 = 0;
            rec.dwUpdfOffset = 0;
        } else {
            if (!update->file) {
                return MakeMessage(texts::kNotExist, update->strPath);
            }
            ReadAvailableWordBytes(*update->file, 12, rec.dwUpdfWord12);
            ReadAvailableWordBytes(*update->file, 32, rec.dwUpdfWord32);
            rec.dwUpdfOffset = update->entry.dwOffset;
        }
    }
    rec.dwRecCrc = Crc32Mpeg2(&rec, kSysInfoRecordCrcSpan);

    const SysInfoSlots slots = SysInfoSlotsFor(plan.settings.nSysInfoAddr, plan.settings.nSysInfoGap);
    const std::array<std::uint64_t, 2> places = {slots.nFirst, slots.nSecond};
    for (std::uint64_t nPlace : places) {
        writer.Zero(nPlace, sizeof rec);
    }
    // The image CRC covers the image with both slots zero, before the records go in.
    writer.MarkImageCrc();
    LayTwice(writer, places, &rec, sizeof rec);
    return std::nullopt;
}

std::optional<std::uint32_t> CSysInfoRecordType::CrcOffset() const
{
    return kSpec.nCrcOffset;
}

void CSysInfoRecordType::Inspect(CRecordInspector& inspector) const
{
    // Places returns two entries for any settings, so both indexes hold without a size check.
    const std::vector<RecordPlace> places = Places(inspector.Settings());
    inspector.InspectPair(kSpec, places[0].nOffset, places[1].nOffset);
}

// Row 1's size, and row 2's place.
void CSysInfoRecordType::TellRows(CRecordedRows& rows) const
{
    const SysInfoSlots slots = SysInfoSlotsFor(rows.Settings().nSysInfoAddr, rows.Settings().nSysInfoGap);
    const std::optional<SysInfoRecord> rec = rows.ReadAt<SysInfoRecord>(slots.nFirst);
    if (rec && Crc32Mpeg2(&*rec, kSysInfoRecordCrcSpan) == rec->dwRecCrc) {
        rows.Tell(1, std::nullopt, rec->dwRow1Size, kSpec.kind);
        rows.Tell(2, rec->dwRow2Offset, rec->dwRow2Size, kSpec.kind);
    }
}

}  // namespace corva
