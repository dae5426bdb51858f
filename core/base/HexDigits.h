#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corva {

bool IsHexDigit(char ch);

// The first character of strDigits (the part of a "0x" text after its prefix) that is no
// hexadecimal digit, with every byte of its UTF-8 sequence, so that a message can name it;
// nullopt when each character is a digit.
std::optional<std::string> FirstNonHexDigit(std::string_view strDigits);

}  // namespace corva
