#pragma once

#include <span>

#include "core/image/Platform.h"
#include "core/image/RecordType.h"

namespace corva {

// The records a platform's images carry, in the order a build lays them within each stage and
// inspect checks them. A new platform is a new table; a new record type is a new file and a row here.
std::span<const IRecordType* const> PlatformRecords(ChipPlatform platform);

// The platform's records in the order they tell what an image says about its rows: the first to
// tell a fact about a row keeps it.
std::span<const IRecordType* const> PlatformRowFactRecords(ChipPlatform platform);

// Every copy of the platform's records whose place the settings fix, in table order.
std::vector<RecordPlace> PlatformRecordPlaces(const RecordSettings& settings);

// How the platform's records in this mode follow the SYSINFO settings: the strictest of them.
SysInfoUse PlatformSysInfoUse(const RecordSettings& settings);
// Whether a build with these settings finds in row 1's file where a record's second copy goes
// (the R260 BurnImage header, with a fastboot file).
bool PlatformFindsCopyInRow1(const RecordSettings& settings);
// The bytes the platform's records add after the image itself (its checksum).
std::uint32_t PlatformTrailingBytes(ChipPlatform platform);

}  // namespace corva
