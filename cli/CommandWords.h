#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corva::cli {

// A command line as one option value, split into its program and arguments the way a POSIX shell
// splits words (blanks separate; '...' keeps everything; "..." and a backslash keep the next
// character), and nothing more: no variables, globs, pipes or redirections. Nothing when a quote
// is left open.
std::optional<std::vector<std::string>> CommandWords(const std::string& strCommand);

}  // namespace corva::cli
