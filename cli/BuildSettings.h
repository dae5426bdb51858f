#pragma once

#include "cli/Arguments.h"
#include "core/project/BuildDriver.h"

namespace corva::cli {

struct ResolvedBuild {
    BuildChoices choices;
    bool bMap = false;
    bool bJson = false;
};

// Merges the command line over the project file over the defaults and checks the input; bad
// input is a usage error.
ResolvedBuild ResolveBuild(const BuildArguments& args);

}  // namespace corva::cli
