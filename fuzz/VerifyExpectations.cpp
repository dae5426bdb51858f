#include "fuzz/VerifyExpectations.h"

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/image/BurnImageHeader.h"
#include "core/image/Platforms.h"

namespace corva::fuzz {

namespace {

constexpr std::uint64_t kBurnImageHeaderSize = sizeof(BurnImageHeader);

// Ranges are half-open, so 0 to 32 and 32 to 64 only touch and do not overlap; an empty range
// overlaps nothing.
bool Overlap(const ByteRange& a, const ByteRange& b)
{
    return a.nSize != 0 && b.nSize != 0 && a.nOffset < b.nOffset + b.nSize && b.nOffset < a.nOffset + a.nSize;
}

RecordKind PlatformRecordKind(ChipPlatform platform)
{
    switch (platform) {
    case ChipPlatform::R200:
        return RecordKind::SysInfoRecord;
    case ChipPlatform::R220:
        return RecordKind::LoaderHeader;
    case ChipPlatform::R260:
        return RecordKind::SysInfoBlock;
    }
    return RecordKind::SysInfoRecord;
}

// Copies at the same offset are left out, since the second then replaces the first whole and both
// still read well.
bool CopiesPartlyOverlap(const std::vector<RecordPlace>& places)
{
    return places.size() == 2 && places[0].nOffset != places[1].nOffset &&
           Overlap({places[0].nOffset, places[0].nSize}, {places[1].nOffset, places[1].nSize});
}

bool BurnImageCovered(const BuiltLayout& layout, const std::vector<RecordPlace>& places)
{
    // Both later rows and platform records are laid after the BurnImage headers, so either can
    // damage them.
    std::vector<ByteRange> later = layout.laterRows;
    for (const RecordPlace& place : places) {
        later.push_back({place.nOffset, place.nSize});
    }
    for (const ByteRange copy : {ByteRange{0, kBurnImageHeaderSize}, ByteRange{layout.nBurnImageCopy, kBurnImageHeaderSize}}) {
        for (const ByteRange& range : later) {
            if (Overlap(copy, range)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> UnexplainedFailures(const InspectResult& result, const BuiltLayout& layout)
{
    RecordSettings placement = layout.settings;
    placement.bFastboot = layout.bBurnImage ? 1 : 0;
    const std::vector<RecordPlace> places = PlatformRecordPlaces(placement);
    const RecordKind record = PlatformRecordKind(layout.settings.platform);
    const bool bCopiesOverlap = CopiesPartlyOverlap(places);
    const bool bR260 = layout.settings.platform == ChipPlatform::R260;
    const bool bBurnImageExplained = bR260 && (!layout.bBurnImage || BurnImageCovered(layout, places));

    std::vector<std::string> failures;
    for (const InspectCheck& check : result.checks) {
        if (check.bPassed) {
            continue;
        }
        if (bCopiesOverlap && check.subject.kind == record &&
                               (check.subject.nCopy == 1 || check.subject.nCopy == RecordPart::kBoth)) {
            continue;
        }
        if (bBurnImageExplained && check.subject.kind == RecordKind::BurnImageHeader) {
            continue;
        }
        if (layout.bHeaderCovered && check.subject.kind == RecordKind::ImageHeader) {
            continue;
        }
        failures.push_back(check.strSubject + ": " + check.strName + ": " + check.strDetail);
    }
    return failures;
}

}  // namespace corva::fuzz
