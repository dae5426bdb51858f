#pragma once

#include <optional>
#include <string>

namespace corva::cli {

// Asks for a password at the terminal, without showing what is typed; nothing when there is no
// terminal to ask at. One implementation per operating system.
std::optional<std::string> AskPassword(const char* pszPrompt);

}  // namespace corva::cli
