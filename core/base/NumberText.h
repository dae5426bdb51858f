#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corva {

// Reads a hexadecimal field text: the first two characters are skipped, every other non-digit
// counts as a zero digit, and digits beyond the eighth from the right add nothing (the value is
// taken modulo 2^32), so the shifted display form reads back exactly.
std::uint32_t ParseHexText(std::string_view strText);

// "0x" and eight upper-case digits.
std::string FormatHexText(std::uint32_t dwValue);

// Nine blanks, then FormatHexText: the form the refresh timer shows for half a second.
std::string FormatHexTextShifted(std::uint32_t dwValue);

// Reads a signed decimal field text as the window platform does: optional blanks, an optional
// sign and digits; anything else, or a number out of range, gives 0.
int ParseDecimalText(std::string_view strText);

// printf-style formatting of a message text.
std::string FormatText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

}  // namespace corva
