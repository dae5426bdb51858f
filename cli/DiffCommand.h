#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

// Runs "corva-cli diff"; returns 0 when the images are the same, 1 when they differ.
int RunDiffCommand(const DiffArguments& args);

}  // namespace corva::cli
