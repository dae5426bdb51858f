#include "core/base/SizeText.h"

#include <charconv>

#include "core/base/NumberText.h"

namespace corva {

namespace {

constexpr std::uint64_t kLargestSize = std::uint64_t{1} << 32;

}  // namespace

std::optional<std::uint64_t> SizeOfText(std::string_view str)
{
    const bool bHex = str.size() > 2 && str[0] == '0' && (str[1] == 'x' || str[1] == 'X');
    std::string_view strDigits = bHex ? str.substr(2) : str;
    std::uint64_t nUnit = 1;
    if (!bHex && !strDigits.empty()) {
        switch (strDigits.back()) {
        case 'K':
        case 'k':
            nUnit = std::uint64_t{1} << 10;
            break;
        case 'M':
        case 'm':
            nUnit = std::uint64_t{1} << 20;
            break;
        default:
            break;
        }
        if (nUnit > 1) {
            strDigits.remove_suffix(1);
        }
    }
    const std::string_view strAllowed = bHex ? "0123456789abcdefABCDEF" : "0123456789";
    std::uint64_t nValue = 0;
    const auto [pEnd, ec] = std::from_chars(strDigits.data(), strDigits.data() + strDigits.size(), nValue, bHex ? 16 : 10);
    const bool bValid = !strDigits.empty() && strDigits.find_first_not_of(strAllowed) == std::string_view::npos &&
                        ec == std::errc() && pEnd == strDigits.data() + strDigits.size() && nValue <= kLargestSize / nUnit;
    if (!bValid) {
        return std::nullopt;
    }
    return nValue * nUnit;
}

std::string HexSize(std::uint64_t n)
{
    return FormatText("0x%08llX", static_cast<unsigned long long>(n));
}

}  // namespace corva
