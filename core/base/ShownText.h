#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corva {

// The length of the well-formed UTF-8 sequence that str starts with; 0 when it starts with none
// (a stray, overlong or surrogate form, a code point beyond U+10FFFF, or a cut sequence).
std::size_t Utf8SequenceLength(std::string_view str);

// Where the first byte that is not part of well-formed UTF-8 lies; npos when all of it is.
std::size_t FirstNonUtf8Byte(std::string_view str);

// A value, key or path as a message quotes it: whole and on one line, valid UTF-8 whatever it
// holds. Control characters show as in JSON ("\n", "\u0000"), bytes that are not UTF-8 as "\xff";
// everything else, the backslashes of Windows paths included, shows as it is. A whole message,
// whose line breaks are its own, keeps its control characters and has only its bytes escaped.
enum class ControlChars { Escaped, Kept };
std::string ShownText(std::string_view str, ControlChars controls = ControlChars::Escaped);

}  // namespace corva
