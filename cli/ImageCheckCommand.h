#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

// Runs "corva-cli inspect"; returns the exit code.
int RunInspectCommand(const InspectArguments& args);

}  // namespace corva::cli
