#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "core/image/ImageWriter.h"
#include "core/dialog/MergeState.h"

namespace corva {

// The message that ends a build, or nothing when the step succeeded.
using FailureText = std::optional<std::string>;

// The row files a build holds open, by row index; a row whose file is not open has none. Every
// read of a row file during a build goes to these, so a file replaced meanwhile cannot give a
// record that disagrees with the bytes in the image.
using RowFiles = std::array<std::shared_ptr<const CInputFile>, kMaxRows>;

// Image offsets of the two R200 SYSINFO record copies. Kept 64 bits wide so that a second slot
// past 4 GiB is seen as such instead of wrapping to a small offset.
struct SysInfoSlots {
    std::uint64_t nFirst;
    std::uint64_t nSecond;
};
SysInfoSlots SysInfoSlotsFor(std::uint32_t nSysInfoAddr, std::uint32_t nSysInfoGap);

// Row number (1 to 8) of the first of the four rows the R260 SYSINFO block lists; nothing when
// the mode carries no block.
std::optional<int> SysInfoBlockFirstRow(PackMode mode, std::uint32_t bFastboot);

// A record copy laid at a place fixed by the settings, for the bounds check before the build.
struct RecordPlace {
    const char* pszName;
    std::uint64_t nOffset;
    std::uint32_t nSize;
};
std::vector<RecordPlace> PlatformRecordPlaces(const MergeState& st, ChipPlatform platform, PackMode mode);
// The message for a record copy that does not fit in an image of nImageLength bytes.
std::string RecordOutsideImageText(const RecordPlace& place, std::uint64_t nImageLength);

// R200: the header and the file table; R220: the file table only; R260: nothing.
void LayImageHeader(const MergeState& st, ChipPlatform platform, CImageWriter& writer);
// R220, row 1: the first 32 bytes of the file into the loader header; bytes the file does not
// have stay 0xFF.
void ReadLoaderHead(MergeState& st, const CInputFile& row1File);
// R260 with a fastboot file: where in row 1's file the copy of the BurnImage header at byte 0
// lies (the first multiple of 4096 that holds the same 32 bytes); nothing when there is none.
std::optional<std::uint64_t> FindBurnImageCopy(const CInputFile& row1File);
// R260 with a fastboot file, right after row 1: rewrites the BurnImage header block at byte 0 of
// row 1's file and its copy at a multiple of 4096, and lays both.
FailureText FixBurnImageHeader(const MergeState& st, const CInputFile& row1File, CImageWriter& writer);
// R200: fills the SYSINFO record (the update words from the update row's open file), zeroes both
// slots, marks the image CRC and lays both copies.
FailureText LaySysInfoRecord(MergeState& st, const RowFiles& files, CImageWriter& writer);
// R220: completes the loader header and lays it at 0 and 4096.
void LayLoaderHeader(MergeState& st, CImageWriter& writer);
// R260 outside "MCU Only": fills the SYSINFO block and lays both copies.
void LaySysInfoBlock(MergeState& st, PackMode mode, CImageWriter& writer);
// R260: the block CRC of the image follows it in the file.
void ImageChecksum(CImageWriter& writer);

}  // namespace corva
