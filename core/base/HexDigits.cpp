#include "core/base/HexDigits.h"

#include <algorithm>

#include "core/base/ShownText.h"

namespace corva {

bool IsHexDigit(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

std::optional<std::string> FirstNonHexDigit(std::string_view strDigits)
{
    const auto it = std::find_if_not(strDigits.begin(), strDigits.end(), IsHexDigit);
    if (it == strDigits.end()) {
        return std::nullopt;
    }
    const std::string_view strRest = strDigits.substr(static_cast<std::size_t>(it - strDigits.begin()));
    // A byte that starts no UTF-8 sequence is named alone.
    return std::string(strRest.substr(0, std::max<std::size_t>(Utf8SequenceLength(strRest), 1)));
}

}  // namespace corva
