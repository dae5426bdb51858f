/*
 * Turns the build state of an image into the fixed records each platform expects and hands them to
 * the image writer as ordered writes. Nothing reaches an output here: each step fills a record
 * held in the state or in a local, computes its CRC last, and records the same bytes at two
 * places. Because a later write covers an earlier one, a step that patches a row file's bytes has
 * to run after that row was recorded. The places checked before a build come from the same helpers
 * and constants that the laying steps use, so the check and the image agree.
 */
#include "core/image/ImageRecords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "core/image/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva {

namespace {

// SYSINFO address 0 or 0x3C000 takes the fixed slots; any other address keeps the interval, and
// an interval of 0 stands for 0x20000.
constexpr std::array<std::uint32_t, 2> kDefaultSlotAddrs = {0, 0x3C000};
constexpr SysInfoSlots kDefaultSlots = {0x3C000, 0x3E000};
constexpr std::uint32_t kIntervalWhenZero = 0x20000;

// One combination of mode and fastboot setting, with the 1-based row at which the block's list
// starts. A combination without an entry means that no block is laid.
struct BlockRowsRule {
    PackMode mode;
    bool bFastboot;
    int nFirstRow;
};

// The rows the R260 SYSINFO block lists start after the fastboot row and at row 1 in "CPU Only",
// which has no row 1 image before the blocks; "MCU Only" carries no block.
constexpr std::array<BlockRowsRule, 4> kBlockRows = {{
    {PackMode::Normal, false, 2},
    {PackMode::Normal, true, 3},
    {PackMode::CpuOnly, false, 1},
    {PackMode::CpuOnly, true, 2},
}};
// Rows listed in one block, at two words each. It equals the number of rules above only by
// coincidence, so adding a rule must not change it.
constexpr int kBlockRowCount = 4;

constexpr std::array<std::uint64_t, 2> kLoaderHeaderPlaces = {0, 4096};
constexpr std::uint64_t kBurnImageStride = 4096;

// The sum is made in 64 bits, so an address near 4 GiB gives a second place past the image instead
// of wrapping to a low offset.
std::array<std::uint64_t, 2> SysInfoBlockPlaces(const MergeState& st)
{
    // An interval of 0 puts both copies at the same place, as the platform defines it.
    return {st.m_nSysInfoAddr, std::uint64_t{st.m_nSysInfoAddr} + st.m_nSysInfoGap};
}

// The writer takes its own copy of the bytes at each call, so the record must be complete, CRC
// included, before it comes here.
void LayTwice(CImageWriter& writer, const std::array<std::uint64_t, 2>& places, const void* pRecord, std::size_t nSize)
{
    for (std::uint64_t nPlace : places) {
        writer.CopyBytes(nPlace, pRecord, nSize);
    }
}

}  // namespace

SysInfoSlots SysInfoSlotsFor(std::uint32_t nSysInfoAddr, std::uint32_t nSysInfoGap)
{
    // The fixed slots ignore the interval: address 0x3C000 with interval 0x20000 still gives
    // 0x3C000 and 0x3E000. Address 0x10000 with interval 0 gives 0x10000 and 0x30000.
    if (std::find(kDefaultSlotAddrs.begin(), kDefaultSlotAddrs.end(), nSysInfoAddr) != kDefaultSlotAddrs.end()) {
        return kDefaultSlots;
    }
    return {nSysInfoAddr, std::uint64_t{nSysInfoAddr} + (nSysInfoGap != 0 ? nSysInfoGap : kIntervalWhenZero)};
}

std::optional<int> SysInfoBlockFirstRow(PackMode mode, std::uint32_t bFastboot)
{
    // The flag arrives as a 32-bit word, so it is reduced to zero or nonzero before the
    // comparison; a value such as 2 counts as set.
    const auto it = std::find_if(kBlockRows.begin(), kBlockRows.end(), [&](const BlockRowsRule& rule) {
        return rule.mode == mode && rule.bFastboot == (bFastboot != 0);
    });
    if (it == kBlockRows.end()) {
        return std::nullopt;
    }
    return it->nFirstRow;
}

// Lists the copies whose places follow from the settings alone. The BurnImage copy is not among
// them because its place depends on the contents of row 1's file; FixBurnImageHeader checks that
// one itself. The list is empty when the platform and mode match no branch.
std::vector<RecordPlace> PlatformRecordPlaces(const MergeState& st, ChipPlatform platform, PackMode mode)
{
    std::vector<RecordPlace> places;
    if (platform == ChipPlatform::R200) {
        const SysInfoSlots slots = SysInfoSlotsFor(st.m_nSysInfoAddr, st.m_nSysInfoGap);
        places.push_back({texts::kRecordSysInfo[0], slots.nFirst, sizeof(SysInfoRecord)});
        places.push_back({texts::kRecordSysInfo[1], slots.nSecond, sizeof(SysInfoRecord)});
    } else if (platform == ChipPlatform::R220) {
        for (std::size_t i = 0; i < kLoaderHeaderPlaces.size(); ++i) {
            places.push_back({texts::kRecordLoaderHeader[i], kLoaderHeaderPlaces[i], sizeof(LoaderHeader)});
        }
    } else if (platform == ChipPlatform::R260 && SysInfoBlockFirstRow(mode, st.m_bFastboot)) {
        const auto blockPlaces = SysInfoBlockPlaces(st);
        for (std::size_t i = 0; i < blockPlaces.size(); ++i) {
            places.push_back({texts::kRecordSysInfoBlock[i], blockPlaces[i], sizeof(SysInfoBlock)});
        }
    }
    return places;
}

std::string RecordOutsideImageText(const RecordPlace& place, std::uint64_t nImageLength)
{
    // The third number is the exclusive end: a record of 32 bytes at 4096 is reported as ending at
    // 4128.
    return FormatText(texts::kFmtRecordOutsideImage, place.pszName, static_cast<unsigned long long>(place.nOffset),
                      place.nSize, static_cast<unsigned long long>(place.nOffset + place.nSize),
                      static_cast<unsigned>(nImageLength));
}

void LayImageHeader(const MergeState& st, ChipPlatform platform, CImageWriter& writer)
{
    if (platform == ChipPlatform::R200) {
        // The image CRC is not known when the header is laid; 0 keeps a rebuild byte-identical
        // instead of carrying the previous build's CRC into this image.
        const std::array<std::uint32_t, 6> adwFixed = {st.m_hdr.dwMagic,    st.m_hdr.nFileCount, st.m_hdr.dwImageLen, 0,
                                                      st.m_hdr.dwReserved1, st.m_hdr.dwReserved2};
        static_assert(sizeof adwFixed == kImageHeaderFixedBytes);
        writer.CopyBytes(0, adwFixed.data(), sizeof adwFixed);
    }
    if (platform == ChipPlatform::R200 || platform == ChipPlatform::R220) {
        // The count is a plain header field, so it is capped at the table's capacity; a larger
        // value would read past the entries. A count of 0 copies no entries.
        const auto nRows = std::min<std::size_t>(st.m_hdr.nFileCount, kMaxRows);
        // The table starts after the six fixed words, at byte 24, on both platforms, although R220
        // does not get those words from here.
        writer.CopyBytes(kImageHeaderFixedBytes, st.m_hdr.entries.data(), nRows * sizeof(FileEntry));
    }
}

void ReadLoaderHead(MergeState& st, const CInputFile& row1File)
{
    // The read goes through a local buffer and only the bytes obtained are copied on. A 20-byte
    // file replaces the first 20 bytes and leaves the other 12 as they were, so the 0xFF fill must
    // be in place before this call.
    std::array<std::uint8_t, sizeof st.m_ldrHdr.abHead> abHead{};
    const std::size_t nRead = row1File.ReadAt(0, abHead.data(), abHead.size());
    std::memcpy(st.m_ldrHdr.abHead.data(), abHead.data(), nRead);
}

std::optional<std::uint64_t> FindBurnImageCopy(const CInputFile& row1File)
{
    BurnImageHeader block{};
    if (row1File.ReadAt(0, &block, sizeof block) != sizeof block) {
        return std::nullopt;
    }
    const std::uint64_t nFileLength = row1File.GetLength();
    // Position 0 is the original and is skipped. The whole header must fit before the end of the
    // file: at a length of 8192 only 4096 is tried, since a header at 8192 would run past the end.
    for (std::uint64_t nPos = kBurnImageStride; nPos + sizeof block <= nFileLength; nPos += kBurnImageStride) {
        BurnImageHeader copy{};
        if (row1File.ReadAt(nPos, &copy, sizeof copy) == sizeof copy && std::memcmp(&copy, &block, sizeof block) == 0) {
            return nPos;
        }
    }
    return std::nullopt;
}

// The header is read from the file rather than the image, since the writer holds no composed bytes
// before rendering. Its two writes must be recorded after row 1's own, or the row would cover them
// again.
FailureText FixBurnImageHeader(const MergeState& st, const CInputFile& row1File, CImageWriter& writer)
{
    BurnImageHeader block{};
    if (row1File.ReadAt(0, &block, sizeof block) != sizeof block) {
        return texts::kMsgBurnImageInvalid;
    }
    const std::optional<std::uint64_t> copyPos = FindBurnImageCopy(row1File);
    if (!copyPos) {
        return texts::kMsgBurnImageInvalid;
    }
    const std::array<std::uint64_t, 2> places = {0, *copyPos};
    // Both places are checked before either is written, so a failure leaves the writer's list of
    // operations unchanged.
    for (std::size_t i = 0; i < places.size(); ++i) {
        const RecordPlace place = {texts::kRecordBurnImage[i], places[i], sizeof block};
        if (!writer.Contains(place.nOffset, place.nSize)) {
            return RecordOutsideImageText(place, writer.ImageLength());
        }
    }
    block.dwRow2Offset = st.Entry(1).dwOffset;
    block.dwFastbootWord28 = st.m_dwFastbootWord28;
    block.dwFastbootWord32 = st.m_dwFastbootWord32;
    // The CRC runs from the start of the block up to the CRC field itself, so the fields above
    // have to be set first.
    block.dwHdrCrc28 = BlockCrc32(&block, offsetof(BurnImageHeader, dwHdrCrc28));
    LayTwice(writer, places, &block, sizeof block);
    return std::nullopt;
}

FailureText LaySysInfoRecord(MergeState& st, const RowFiles& files, CImageWriter& writer)
{
    SysInfoRecord& rec = st.m_sysInfo;
    rec.dwZero12 = 0;
    rec.dwOne16 = 1;
    rec.dwZero28 = 0;
    rec.dwRow1Size = st.Entry(0).dwSize;
    rec.dwRow2Size = st.Entry(1).dwSize;
    rec.dwRow2Offset = st.Entry(1).dwOffset;

    if (st.FileCount() <= 2) {
        rec.dwUpdfWord32 = 0;
    } else {
        int nUpdateRow = -1;
        // The search starts at the third row, index 2, and stops at the first row with the magic
        // word; later rows that also carry it are ignored.
        for (int i = 2; i < st.FileCount(); ++i) {
            if (st.Entry(i).dwLeadWord == kUpdfMagic) {
                nUpdateRow = i;
                break;
            }
        }
        if (nUpdateRow < 0) {
            // Without an update row the fields would keep whatever an earlier build found, so the
            // same rows could give different images.
            rec.dwUpdfWord12 = 0;
            rec.dwUpdfWord32 = 0;
            rec.dwUpdfOffset = 0;
        } else {
            const auto& file = files[static_cast<std::size_t>(nUpdateRow)];
            // A row without an open file ends the build here, before either slot is zeroed or the
            // CRC mark is set.
            if (!file) {
                return FormatText(texts::kFmtNotExist, st.m_strPath[static_cast<std::size_t>(nUpdateRow)].c_str());
            }
            ReadAvailableWordBytes(*file, 12, rec.dwUpdfWord12);
            ReadAvailableWordBytes(*file, 32, rec.dwUpdfWord32);
            rec.dwUpdfOffset = st.Entry(nUpdateRow).dwOffset;
        }
    }
    // Computed after the last field is filled; any change to a covered field below this line would
    // leave the stored CRC stale.
    rec.dwRecCrc = Crc32Mpeg2(&rec, kSysInfoRecordCrcSpan);

    const SysInfoSlots slots = SysInfoSlotsFor(st.m_nSysInfoAddr, st.m_nSysInfoGap);
    const std::array<std::uint64_t, 2> places = {slots.nFirst, slots.nSecond};
    // Both slots are zeroed before the mark because row data, or the initial 0xFF fill, may lie
    // there and would otherwise enter the image CRC.
    for (std::uint64_t nPlace : places) {
        writer.Zero(nPlace, sizeof rec);
    }
    // The image CRC covers the image with both slots zero, before the records go in.
    writer.MarkImageCrc();
    LayTwice(writer, places, &rec, sizeof rec);
    return std::nullopt;
}

// The file's first bytes must already be in the header, put there by ReadLoaderHead, since the CRC
// covers them too.
void LayLoaderHeader(MergeState& st, CImageWriter& writer)
{
    LoaderHeader& hdr = st.m_ldrHdr;
    hdr.dwNextOffset = st.Entry(1).dwOffset;
    // The CRC spans the whole header, its own field included. Without this reset, a second build
    // from the same state would take in the previous CRC and give a different value.
    hdr.dwHdrCrc = 0;
    hdr.dwHdrCrc = BlockCrc32(&hdr, sizeof hdr);
    LayTwice(writer, kLoaderHeaderPlaces, &hdr, sizeof hdr);
}

void LaySysInfoBlock(MergeState& st, PackMode mode, CImageWriter& writer)
{
    const std::optional<int> firstRow = SysInfoBlockFirstRow(mode, st.m_bFastboot);
    if (!firstRow) {
        return;
    }
    SysInfoBlock& blk = st.m_sysInfoBlk;
    // Offset and size go in pairs, and the 1-based row becomes a 0-based entry. With first row 2,
    // j = 0 puts entry 1 in words 0 and 1, and j = 3 puts entry 4 in words 6 and 7.
    for (int j = 0; j < kBlockRowCount; ++j) {
        const FileEntry& entry = st.Entry(*firstRow - 1 + j);
        blk.adwRows[static_cast<std::size_t>(2 * j)] = entry.dwOffset;
        blk.adwRows[static_cast<std::size_t>(2 * j + 1)] = entry.dwSize;
    }
    // Set before the CRC is taken, as are the row words; both copies then carry identical bytes.
    blk.dwOne = 1;
    blk.dwBlkCrc = BlockCrc32(&blk, kSysInfoBlockCrcSpan);
    LayTwice(writer, SysInfoBlockPlaces(st), &blk, sizeof blk);
}

void ImageChecksum(CImageWriter& writer)
{
    // This sets a flag only. The four bytes are computed while rendering, but the writer's file
    // length grows at once, so call it before checking that length against the output form.
    writer.AppendChecksum();
}

}  // namespace corva
