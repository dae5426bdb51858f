#pragma once

#include <string>

#include "core/files/ByteSource.h"
#include "core/image/Platform.h"

namespace corva {

// The settings an image without a project or manifest is read with: the ones given, or, with
// bFromRecords, what the image's own records say, the ones given where they tell nothing.
struct ImageSettingsChoice {
    RecordSettings settings;
    bool bFromRecords = false;

    ImageSettingsChoice() = default;
    ImageSettingsChoice(const RecordSettings& given, bool bRecords = false) : settings(given), bFromRecords(bRecords) {}
};

enum class SettingsOrigin { Given, Records, GivenRecordsSilent };

struct ChosenSettings {
    RecordSettings settings;
    SettingsOrigin origin = SettingsOrigin::Given;
};

ChosenSettings ChooseImageSettings(const IByteSource& image, const ImageSettingsChoice& choice);

// Which platform, mode and SYSINFO places were taken, and where they came from, in Chinese.
std::string ChosenSettingsLine(const ChosenSettings& chosen);

}  // namespace corva
