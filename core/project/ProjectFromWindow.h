#pragma once

#include <string>

#include "core/project/BuildDriver.h"
#include "core/dialog/CorvaLogic.h"
#include "core/dialog/WindowServices.h"

namespace corva {

// What a project holds of the window as it stands: the platform, the mode, the alignment, the
// SYSINFO fields that are in use, the fastboot file, the loaded rows, and each offset that a
// replay of the rest would not give by itself. strOutput is the image the project builds.
// A replay of the result through CBuildDriver sets the window up the same way.
BuildChoices ChoicesFromWindow(const CCorvaLogic& logic, const IWindowServices& wnd, const std::string& strOutput);

}  // namespace corva
