#include "core/image/RecordedRows.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/base/Crc.h"
#include "core/base/Texts.h"
#include "core/image/BurnImageHeader.h"
#include "core/image/ImageHeader.h"
#include "core/image/LoaderHeader.h"
#include "core/image/SysInfoBlock.h"
#include "core/image/SysInfoRecord.h"

namespace corva {

namespace {

template <typename Record>
std::optional<Record> ReadRecordAt(const IByteSource& image, std::uint64_t nOffset)
{
    Record record{};
    if (image.ReadAt(nOffset, &record, sizeof record) != sizeof record) {
        return std::nullopt;
    }
    return record;
}

class CRecordedRows {
public:
    explicit CRecordedRows(RecordedLayout& layout) : m_layout(layout) {}

    // The first record to tell a fact about a row keeps it; the rows stay in row order.
    void Tell(int nRow, std::optional<std::uint32_t> offset, std::optional<std::uint32_t> size, RecordKind source,
              std::uint32_t dwLeadWord = 0)
    {
        auto it = std::find_if(m_layout.rows.begin(), m_layout.rows.end(), [&](const RecordedRow& row) { return row.nRow == nRow; });
        if (it == m_layout.rows.end()) {
            it = m_layout.rows.insert(std::upper_bound(m_layout.rows.begin(), m_layout.rows.end(), nRow,
                                                       [](int n, const RecordedRow& row) { return n < row.nRow; }),
                                      RecordedRow{nRow, {}, {}, dwLeadWord, source});
        }
        if (!it->offset && offset) {
            it->offset = offset;
        }
        if (!it->size && size) {
            it->size = size;
        }
    }

private:
    RecordedLayout& m_layout;
};

bool HasRecord(const InspectResult& inspect, RecordKind kind)
{
    return std::any_of(inspect.records.begin(), inspect.records.end(),
                       [&](const InspectRecord& record) { return record.part.kind == kind; });
}

}  // namespace

RecordedLayout RowsRecordedInImage(const IByteSource& image, const RecordSettings& settings, const InspectResult& inspect)
{
    RecordedLayout layout;
    CRecordedRows rows(layout);
    switch (settings.platform) {
    case ChipPlatform::R200: {
        // Inspect takes the header as in view only where it agrees with the image's length.
        const std::optional<ImageHeader> hdr = ReadRecordAt<ImageHeader>(image, 0);
        if (hdr && HasRecord(inspect, RecordKind::ImageHeader) && hdr->nFileCount >= 1 && hdr->nFileCount <= kMaxRows) {
            layout.nRowCount = static_cast<int>(hdr->nFileCount);
            for (std::uint32_t i = 0; i < hdr->nFileCount; ++i) {
                const FileEntry& entry = hdr->entries[i];
                rows.Tell(static_cast<int>(i) + 1, entry.dwOffset, entry.dwSize, RecordKind::ImageHeader, entry.dwLeadWord);
            }
        }
        const SysInfoSlots slots = SysInfoSlotsFor(settings.nSysInfoAddr, settings.nSysInfoGap);
        const std::optional<SysInfoRecord> rec = ReadRecordAt<SysInfoRecord>(image, slots.nFirst);
        if (rec && Crc32Mpeg2(&*rec, kSysInfoRecordCrcSpan) == rec->dwRecCrc) {
            rows.Tell(1, std::nullopt, rec->dwRow1Size, RecordKind::SysInfoRecord);
            rows.Tell(2, rec->dwRow2Offset, rec->dwRow2Size, RecordKind::SysInfoRecord);
        }
        break;
    }
    case ChipPlatform::R220: {
        const std::optional<LoaderHeader> hdr = ReadRecordAt<LoaderHeader>(image, 0);
        if (hdr && LoaderHeaderCrcHolds(*hdr)) {
            rows.Tell(2, hdr->dwNextOffset, std::nullopt, RecordKind::LoaderHeader);
        }
        break;
    }
    case ChipPlatform::R260: {
        const std::optional<BurnImageHeader> burn = ReadRecordAt<BurnImageHeader>(image, 0);
        if (burn && BlockCrc32(&*burn, offsetof(BurnImageHeader, dwHdrCrc28)) == burn->dwHdrCrc28) {
            layout.bFastboot = 1;
            rows.Tell(2, burn->dwRow2Offset, std::nullopt, RecordKind::BurnImageHeader);
        }
        const std::optional<int> firstRow = SysInfoBlockFirstRow(settings.mode, layout.bFastboot);
        const std::optional<SysInfoBlock> blk = ReadRecordAt<SysInfoBlock>(image, settings.nSysInfoAddr);
        if (firstRow && blk && BlockCrc32(&*blk, kSysInfoBlockCrcSpan) == blk->dwBlkCrc) {
            for (int j = 0; j < 4 && *firstRow + j <= kMaxRows; ++j) {
                const std::uint32_t dwOffset = blk->adwRows[static_cast<std::size_t>(2 * j)];
                const std::uint32_t dwSize = blk->adwRows[static_cast<std::size_t>(2 * j + 1)];
                // The block lists four rows whether the image has them or not; a row not there is 0, 0.
                if (dwOffset != 0 || dwSize != 0) {
                    rows.Tell(*firstRow + j, dwOffset, dwSize, RecordKind::SysInfoBlock);
                }
            }
        }
        break;
    }
    }
    return layout;
}

}  // namespace corva
