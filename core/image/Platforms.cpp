#include "core/image/Platforms.h"

#include <algorithm>
#include <array>

#include "core/image/BurnImageHeader.h"
#include "core/image/ImageChecksum.h"
#include "core/image/ImageHeader.h"
#include "core/image/LoaderHeader.h"
#include "core/image/SysInfoBlock.h"
#include "core/image/SysInfoRecord.h"

namespace corva {

namespace {

// The record types hold no state; one instance of each serves every build.
const CImageHeaderType kHeaderAndFileTable(true);
const CImageHeaderType kFileTableOnly(false);
const CSysInfoRecordType kSysInfoRecord;
const CLoaderHeaderType kLoaderHeader;
const CSysInfoBlockType kSysInfoBlock;
const CBurnImageHeaderType kBurnImageHeader;
const CImageChecksumType kImageChecksum;

const std::array<const IRecordType*, 2> kR200 = {&kHeaderAndFileTable, &kSysInfoRecord};
const std::array<const IRecordType*, 2> kR220 = {&kFileTableOnly, &kLoaderHeader};
const std::array<const IRecordType*, 3> kR260 = {&kSysInfoBlock, &kBurnImageHeader, &kImageChecksum};
// The BurnImage header says whether row 2 is a fastboot file, which decides the rows the SYSINFO
// block lists, and its word for row 2 is the one believed.
const std::array<const IRecordType*, 3> kR260RowFacts = {&kBurnImageHeader, &kSysInfoBlock, &kImageChecksum};

}  // namespace

std::span<const IRecordType* const> PlatformRecords(ChipPlatform platform)
{
    switch (platform) {
    case ChipPlatform::R200:
        return kR200;
    case ChipPlatform::R220:
        return kR220;
    case ChipPlatform::R260:
        return kR260;
    }
    // A value outside the enumerators ends here; with the empty span the queries report no places
    // and SysInfoUse::None.
    return {};
}

std::span<const IRecordType* const> PlatformRowFactRecords(ChipPlatform platform)
{
    return platform == ChipPlatform::R260 ? std::span<const IRecordType* const>(kR260RowFacts) : PlatformRecords(platform);
}

std::vector<RecordPlace> PlatformRecordPlaces(const RecordSettings& settings)
{
    std::vector<RecordPlace> places;
    for (const IRecordType* pRecord : PlatformRecords(settings.platform)) {
        for (RecordPlace& place : pRecord->Places(settings)) {
            places.push_back(std::move(place));
        }
    }
    return places;
}

bool PlatformFindsCopyInRow1(const RecordSettings& settings)
{
    const auto records = PlatformRecords(settings.platform);
    return std::any_of(records.begin(), records.end(),
                       [&](const IRecordType* pRecord) { return pRecord->FindsCopyInRow1(settings); });
}

std::uint32_t PlatformTrailingBytes(ChipPlatform platform)
{
    std::uint32_t nBytes = 0;
    for (const IRecordType* pRecord : PlatformRecords(platform)) {
        nBytes += pRecord->TrailingBytes();
    }
    return nBytes;
}

SysInfoUse PlatformSysInfoUse(const RecordSettings& settings)
{
    SysInfoUse use = SysInfoUse::None;
    for (const IRecordType* pRecord : PlatformRecords(settings.platform)) {
        // Relies on SysInfoUse listing its values from least to most strict: Optional from one
        // record and None from another give Optional.
        use = std::max(use, pRecord->SysInfoSettingsUse(settings));
    }
    return use;
}

}  // namespace corva
