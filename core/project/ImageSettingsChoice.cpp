#include "core/project/ImageSettingsChoice.h"

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/image/SettingsFromRecords.h"

namespace corva {

ChosenSettings ChooseImageSettings(const IByteSource& image, const ImageSettingsChoice& choice)
{
    if (!choice.bFromRecords) {
        return {choice.settings, SettingsOrigin::Given};
    }
    if (const std::optional<RecordSettings> found = SettingsFromRecords(image, choice.settings)) {
        return {*found, SettingsOrigin::Records};
    }
    return {choice.settings, SettingsOrigin::GivenRecordsSilent};
}

std::string ChosenSettingsLine(const ChosenSettings& chosen)
{
    const RecordSettings& s = chosen.settings;
    return FormatText(texts::kFmtSettingsTaken, texts::kPlatformItems.at(static_cast<std::size_t>(s.platform)),
                      texts::kPackModeItems.at(static_cast<std::size_t>(s.mode)), s.nSysInfoAddr, s.nSysInfoGap,
                      texts::kSettingsOrigins.at(static_cast<std::size_t>(chosen.origin)));
}

}  // namespace corva
