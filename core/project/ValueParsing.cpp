#include "core/project/ValueParsing.h"

#include <algorithm>
#include <charconv>

#include "core/base/HexDigits.h"
#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"

namespace corva {

namespace {

template <typename T>
bool ParseWhole(std::string_view strDigits, int nBase, T& value)
{
    if (strDigits.empty()) {
        return false;
    }
    const auto [pEnd, ec] = std::from_chars(strDigits.data(), strDigits.data() + strDigits.size(), value, nBase);
    // The whole text must be used up, and a value too large for T fails: 4294967296 does not fit
    // 32 bits.
    return ec == std::errc() && pEnd == strDigits.data() + strDigits.size();
}

bool IsAllDigits(std::string_view str, std::string_view strDigits)
{
    // Refuses a sign too, which from_chars would accept for an int, as in "-4".
    return !str.empty() && str.find_first_not_of(strDigits) == std::string_view::npos;
}

// Names are written in lower case, and taken in any case: the docs write platforms as "R220".
bool SameNameIgnoringCase(std::string_view strName, std::string_view strText)
{
    const auto Lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    return strName.size() == strText.size() &&
           std::equal(strName.begin(), strName.end(), strText.begin(), [&](char a, char b) { return a == Lower(b); });
}

template <typename Enum, std::size_t N>
Enum ParseName(const std::array<const char*, N>& names, const texts::InputErrorText& error, const std::string& strWhere,
               const std::string& strText)
{
    const auto it =
        std::find_if(names.begin(), names.end(), [&](const char* pszName) { return SameNameIgnoringCase(pszName, strText); });
    if (it == names.end()) {
        throw CInputError(error, {strWhere, ShownText(strText)});
    }
    return static_cast<Enum>(it - names.begin());
}

}  // namespace

ChipPlatform ParsePlatform(const std::string& strWhere, const std::string& strText)
{
    return ParseName<ChipPlatform>(texts::kPlatformNames, texts::kErrUnknownPlatform, strWhere, strText);
}

PackMode ParsePackMode(const std::string& strWhere, const std::string& strText)
{
    return ParseName<PackMode>(texts::kPackModeNames, texts::kErrUnknownPackMode, strWhere, strText);
}

std::uint32_t ParseNumber32(const std::string& strWhere, const std::string& strText)
{
    const std::string_view str = strText;
    std::uint32_t dwValue = 0;
    const bool bHex = str.size() > 2 && str[0] == '0' && (str[1] == 'x' || str[1] == 'X');
    const bool bValid = bHex ? IsAllDigits(str.substr(2), "0123456789abcdefABCDEF") && ParseWhole(str.substr(2), 16, dwValue)
                             : IsAllDigits(str, "0123456789") && ParseWhole(str, 10, dwValue);
    if (!bValid) {
        // It does begin with 0x: the character that keeps it from being a number is named.
        if (const std::optional<std::string> strBad = bHex ? FirstNonHexDigit(str.substr(2)) : std::nullopt) {
            throw CInputError(texts::kErrBadHexDigit, {strWhere, ShownText(strText), ShownText(*strBad)});
        }
        throw CInputError(texts::kErrBadNumber, {strWhere, ShownText(strText)});
    }
    return dwValue;
}

int ParseDecimal(const std::string& strWhere, const std::string& strText)
{
    int nValue = 0;
    if (!IsAllDigits(strText, "0123456789") || !ParseWhole(strText, 10, nValue)) {
        throw CInputError(texts::kErrBadDecimal, {strWhere, ShownText(strText)});
    }
    return nValue;
}

std::pair<int, std::uint32_t> ParseRowOffset(const std::string& strWhere, const std::string& strText)
{
    const std::size_t nEquals = strText.find('=');
    int nRow = 0;
    // The npos test comes first, since substr(0, npos) would take the whole text as the row.
    if (nEquals == std::string::npos || !IsAllDigits(std::string_view(strText).substr(0, nEquals), "0123456789") ||
        !ParseWhole(std::string_view(strText).substr(0, nEquals), 10, nRow) || nRow < 1 || nRow > kMaxRows) {
        throw CInputError(texts::kErrBadOffset, {strWhere, ShownText(strText)});
    }
    // "3=0x1000" gives {3, 4096}; a second '=' lands in the offset text and is refused there.
    return {nRow, ParseNumber32(strWhere, strText.substr(nEquals + 1))};
}

const char* PlatformName(ChipPlatform platform)
{
    // at() throws std::out_of_range for an enum value beyond the table.
    return texts::kPlatformNames.at(static_cast<std::size_t>(platform));
}

const char* PackModeName(PackMode mode)
{
    return texts::kPackModeNames.at(static_cast<std::size_t>(mode));
}

}  // namespace corva
