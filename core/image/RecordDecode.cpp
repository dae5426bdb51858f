#include "core/image/RecordDecode.h"

#include <algorithm>
#include <cstring>

#include "core/image/Platforms.h"
#include "core/image/RecordChecks.h"

namespace corva {

std::uint32_t InspectField::Word() const
{
    std::uint32_t dwWord = 0;
    std::memcpy(&dwWord, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof dwWord));
    return dwWord;
}

bool InspectResult::AllPassed() const
{
    return std::all_of(checks.begin(), checks.end(), [](const InspectCheck& check) { return check.bPassed; });
}

InspectResult InspectImage(const IByteSource& source, const InspectSettings& settings)
{
    InspectResult result;
    result.nFileLength = source.Length();
    result.nImageLength = result.nFileLength;
    const auto records = PlatformRecords(settings.platform);
    CRecordInspector inspector(source, settings, PlatformRecordPlaces(settings), result);

    // Bytes after the image (the trailing checksum) are not part of it; a file too short to hold
    // them is reported by the records that own them, and nothing else is read.
    std::uint64_t nTrailing = 0;
    for (const IRecordType* pRecord : records) {
        nTrailing += pRecord->TrailingBytes();
    }
    if (result.nFileLength < nTrailing) {
        for (const IRecordType* pRecord : records) {
            if (pRecord->TrailingBytes() != 0) {
                pRecord->Inspect(inspector);
            }
        }
        return result;
    }
    result.nImageLength = result.nFileLength - nTrailing;
    for (const IRecordType* pRecord : records) {
        pRecord->Inspect(inspector);
    }
    return result;
}

LayoutMapView InspectMapView(const InspectResult& result)
{
    LayoutMapView view;
    view.nImageLength = result.nImageLength;
    if (result.nImageLength > 0) {
        view.blocks.push_back({MapBlockKind::Fill, 0, result.nImageLength, 0, {}, false});
    }
    for (const InspectRecord& record : result.records) {
        const bool bTrailing = record.nOffset >= result.nImageLength;
        view.blocks.push_back({bTrailing ? MapBlockKind::Checksum : MapBlockKind::Record, record.nOffset,
                               record.nOffset + record.nLength, 0, record.strName, false});
        view.blocks.back().record = record.part.kind;
    }
    std::stable_sort(view.blocks.begin() + (view.blocks.empty() ? 0 : 1), view.blocks.end(),
                     [](const MapBlock& a, const MapBlock& b) { return a.nStart < b.nStart; });
    return view;
}

}  // namespace corva
