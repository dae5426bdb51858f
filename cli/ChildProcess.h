#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corva::cli {

// A program run without a shell: its standard input fed from a text, its standard output
// collected; its standard error stays the user's. One implementation per operating system.
struct ChildOutcome {
    int nExitCode = 0;
    std::string strOutput;
};
// Nothing when the program could not be started.
std::optional<ChildOutcome> RunChild(const std::vector<std::string>& words, const std::string& strInput);

}  // namespace corva::cli
