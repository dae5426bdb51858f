#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

// Runs "corva-cli build"; returns the exit code.
int RunBuildCommand(const BuildArguments& args);

}  // namespace corva::cli
