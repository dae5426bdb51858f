#pragma once

#include "cli/Arguments.h"
#include "core/image/RecordDecode.h"

namespace corva::cli {

// The record settings the options give; options that do not fit the platform are a usage error.
InspectSettings ResolveInspectSettings(const RecordOptions& options);

// Runs "corva-cli inspect"; returns the exit code.
int RunInspectCommand(const InspectArguments& args);

}  // namespace corva::cli
