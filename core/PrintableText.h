#pragma once

#include <string>
#include <string_view>

namespace corva {

// How a text from outside the program (a file name above all) is shown, so that the user can
// tell which file is meant: each byte that is not part of valid UTF-8 as "\xHH"; with
// Controls::Escaped also each control character the way the JSON output writes it ("\n", "\t",
// "\u001b"), so that a name stays on its line. Everything else, "\" included, stays as it is.
enum class Controls { Kept, Escaped };
std::string PrintableText(std::string_view strText, Controls controls = Controls::Escaped);

// Whether the text is valid UTF-8 throughout.
bool IsUtf8(std::string_view strText);

}  // namespace corva
