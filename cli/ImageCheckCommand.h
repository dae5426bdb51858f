#pragma once

#include "cli/Arguments.h"
#include "core/image/ImageCheck.h"

namespace corva::cli {

// The platform, mode and SYSINFO settings of an inspect, checked as the options give them; bad
// input is a usage error.
InspectSettings ResolveInspectSettings(const InspectArguments& args);

// Runs "corva-cli inspect"; returns the exit code.
int RunInspectCommand(const InspectArguments& args);

}  // namespace corva::cli
