#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "core/dialog/ControlIds.h"

namespace corva {

// Records are copied byte for byte into the image, which is little-endian.
static_assert(std::endian::native == std::endian::little, "image records are laid out as host structs");

enum class ChipPlatform : int { R200 = 0, R220 = 1, R260 = 2 };
enum class PackMode : int { Normal = 0, McuOnly = 1, CpuOnly = 2 };

inline constexpr std::uint32_t kUpdfMagic = 0x46445055;  // "UPDF"

struct FileEntry {
    std::uint32_t dwLeadWord;
    std::uint32_t dwOffset;
    std::uint32_t dwSize;
};
static_assert(sizeof(FileEntry) == 12);

struct ImageHeader {
    std::uint32_t dwMagic;
    std::uint32_t nFileCount;
    std::uint32_t dwImageLen;
    std::uint32_t dwImageCrc;
    std::uint32_t dwReserved1;
    std::uint32_t dwReserved2;
    std::array<FileEntry, kMaxRows> entries;
};
static_assert(sizeof(ImageHeader) == 120);
inline constexpr std::size_t kImageHeaderFixedBytes = 24;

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

// Platform R220: copies at 0 and 4096.
struct LoaderHeader {
    std::array<std::uint8_t, 32> abHead;
    std::uint32_t dwNextOffset;
    std::array<std::uint8_t, 24> abFill;
    std::uint32_t dwHdrCrc;
};
static_assert(sizeof(LoaderHeader) == 64);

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

// Platform R260 with a fastboot file: at byte 0 of row 1's file and again at a multiple of 4096.
struct BurnImageHeader {
    std::array<std::uint8_t, 16> abHead;
    std::uint32_t dwRow2Offset;
    std::uint32_t dwFastbootWord28;
    std::uint32_t dwFastbootWord32;
    std::uint32_t dwHdrCrc28;
};
static_assert(sizeof(BurnImageHeader) == 32);

// Everything the tool knows about the merge being prepared.
struct MergeState {
    std::array<std::string, kMaxRows> m_strPath;
    std::array<std::string, kMaxRows> m_strFileName;
    std::array<int, kMaxRows> m_nLabelId{};
    std::array<int, kMaxRows> m_nOffsetId{};
    std::array<int, kMaxRows> m_nSizeId{};
    std::array<int, kMaxRows> m_nPathId{};
    std::array<int, kMaxRows> m_nOpenId{};
    ImageHeader m_hdr{};
    SysInfoRecord m_sysInfo{};
    LoaderHeader m_ldrHdr{};
    SysInfoBlock m_sysInfoBlk{};
    std::uint32_t m_nAlign = 0;
    std::uint32_t m_nSysInfoAddr = 0;
    std::uint32_t m_nSysInfoGap = 0;
    std::uint32_t m_bFastboot = 0;
    std::uint32_t m_dwFastbootWord32 = 0;
    std::uint32_t m_dwFastbootWord28 = 0;
    std::int32_t m_nRefreshRow = 0;

    // What creating the dialog sets on the all-zero object.
    MergeState();
    // What the dialog's initialisation sets.
    void InitForDialog();

    FileEntry& Entry(int nRow) { return m_hdr.entries[static_cast<std::size_t>(nRow)]; }
    const FileEntry& Entry(int nRow) const { return m_hdr.entries[static_cast<std::size_t>(nRow)]; }
    int FileCount() const { return static_cast<int>(m_hdr.nFileCount); }
    // End of a row in 32-bit arithmetic, as every layout rule computes it.
    std::uint32_t RowEnd(int nRow) const { return Entry(nRow).dwOffset + Entry(nRow).dwSize; }
};

}  // namespace corva
