#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

// Runs "corva-cli extract"; returns the exit code.
int RunExtractCommand(const ExtractArguments& args);

// Runs "corva-cli replace"; returns the exit code.
int RunReplaceCommand(const ReplaceArguments& args);

}  // namespace corva::cli
