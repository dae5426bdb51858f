#include "core/image/RecordType.h"

#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/image/RecordWording.h"

namespace corva {

std::vector<RecordPlace> IRecordType::Places(const RecordSettings&) const
{
    return {};
}

// Builds on the virtual Places, so a type that overrides only that one still gets map places; they
// are marked as not trailing and pType stays null.
std::vector<RecordMapPlace> IRecordType::MapPlaces(const RecordSettings& settings, const RecordMapFacts&) const
{
    std::vector<RecordMapPlace> places;
    for (RecordPlace& place : Places(settings)) {
        places.push_back({std::move(place), false});
    }
    return places;
}

std::string RecordPlace::ReportName() const
{
    return RecordPartName(part);
}

Message RecordOutsideImageText(const RecordPlace& place, std::uint64_t nImageLength)
{
    const auto nOffset = static_cast<unsigned long long>(place.nOffset);
    const auto nEnd = static_cast<unsigned long long>(place.nOffset + place.nSize);
    const auto nLength = static_cast<unsigned>(nImageLength);
    const MessageFormat& format = texts::kRecordOutsideImage;
    return MessageOf(format, FormatText(format.pszEnglish, place.ReportName().c_str(), nOffset, place.nSize, nEnd, nLength),
                     FormatText(format.pszChinese, place.pszName, nOffset, place.nSize, nEnd, nLength));
}

// The same buffer is written at both places, so it has to be complete before the call.
void LayTwice(CImageWriter& writer, const std::array<std::uint64_t, 2>& places, const void* pRecord, std::size_t nSize)
{
    for (std::uint64_t nPlace : places) {
        writer.CopyBytes(nPlace, pRecord, nSize);
    }
}

}  // namespace corva
