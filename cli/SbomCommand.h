#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

// Runs "corva-cli sbom": the SBOM of a manifest's image; returns the exit code.
int RunSbomCommand(const SbomArguments& args);

}  // namespace corva::cli
