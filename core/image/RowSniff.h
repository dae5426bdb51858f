#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "core/image/Platform.h"

namespace corva {

// What a row's file looks like when it is not what a row should hold.
enum class RowLook {
    R200Header,      // an UPDF header with a plausible file table at byte 0
    R200SysInfo,     // both SYSINFO record copies, with valid CRCs
    R220Loader,      // both loader header copies, with valid CRCs
    R260SysInfo,     // both SYSINFO block copies, with valid CRCs
    R260Checksum,    // a BurnImage header with a valid CRC at byte 0 and a trailing image checksum that matches
    IntelHex,        // address records under a name that does not say so
    SRecord,
    Elf,
    AllFF,
    AllZero,
    TooShort,        // shorter than the record the build reads from it
};

struct RowFinding {
    RowLook look;
    // R200Header: the rows of its file table. The SYSINFO looks: where the two copies lie.
    // TooShort: the bytes the build reads.
    std::uint64_t nFirst = 0;
    std::uint64_t nSecond = 0;
};

// Where the row stands in the build: what the platform expects its file to carry.
struct RowRole {
    ChipPlatform platform = ChipPlatform::R200;
    PackMode mode = PackMode::Normal;
    std::uint32_t nSysInfoAddr = 0;
    std::uint32_t nSysInfoGap = 0;
    int nRow = 0;  // 1 to 8
    // R200: the first row from row 3 on that begins with "UPDF", whose header is there by design.
    bool bUpdateRow = false;

    bool operator==(const RowRole&) const = default;
};

// The row's file, sniffed: reads a bounded prefix and the few fixed places where records sit; the
// whole file only block by block where a checksum or a fill must be seen whole, the checksum only
// once a cheap test has matched. strPath is the name the user gave, which may say HEX, S-record or
// ELF.
std::vector<RowFinding> SniffRowFile(const CInputFile& file, const std::string& strPath, const RowRole& role);

}  // namespace corva
