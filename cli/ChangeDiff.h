#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

// Whether diff was asked what changed in words (two manifests, or --fields) rather than for the
// parts whose bytes differ.
bool WantsChanges(const DiffArguments& args);

// Runs that diff: 0 when nothing changed, 1 when something did.
int RunChangeDiff(const DiffArguments& args);

}  // namespace corva::cli
