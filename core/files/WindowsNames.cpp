#include "core/files/WindowsNames.h"

#include <algorithm>
#include <string>

namespace corva {

namespace {

constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
// Each followed by one digit: COM1 to COM9 and LPT1 to LPT9, also COM0 and the superscripts.
constexpr std::string_view kNumberedDevices[] = {"COM", "LPT"};
constexpr std::string_view kDeviceDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00B9", "\u00B2", "\u00B3"};
constexpr std::string_view kReservedCharacters = "<>:\"|?*";

}  // namespace

bool IsWindowsDeviceName(std::string_view strName)
{
    // The device is named by what comes before an extension or a colon, blanks at its end dropped.
    std::string_view strStem = strName.substr(0, strName.find_first_of(".:"));
    strStem = strStem.substr(0, strStem.find_last_not_of(' ') + 1);
    std::string strUpper(strStem);
    std::transform(strUpper.begin(), strUpper.end(), strUpper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    const std::string_view strDevice = strUpper;
    if (std::find(std::begin(kDevices), std::end(kDevices), strDevice) != std::end(kDevices)) {
        return true;
    }
    const std::string_view strPrefix = strDevice.substr(0, 3);
    return std::find(std::begin(kNumberedDevices), std::end(kNumberedDevices), strPrefix) != std::end(kNumberedDevices) &&
           std::find(std::begin(kDeviceDigits), std::end(kDeviceDigits), strDevice.substr(strPrefix.size())) !=
               std::end(kDeviceDigits);
}

std::optional<char> WindowsReservedCharacter(std::string_view strName)
{
    const auto it = std::find_if(strName.begin(), strName.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || kReservedCharacters.find(c) != std::string_view::npos;
    });
    return it == strName.end() ? std::nullopt : std::optional<char>(*it);
}

}  // namespace corva
