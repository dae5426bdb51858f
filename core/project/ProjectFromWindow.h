#pragma once

#include <string>

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/WindowServices.h"
#include "core/project/BuildDriver.h"

namespace corva {

// What a project holds of the window as it stands: the platform, the mode, the alignment, the
// SYSINFO fields that are in use, the fastboot file, the loaded rows, and each offset that a
// replay of the rest would not give by itself. strOutput is the image the project builds.
// A replay of the result through CBuildDriver sets the window up the same way.
BuildChoices ChoicesFromWindow(const CCorvaLogic& logic, const IWindowServices& wnd, const std::string& strOutput);

// What the window holds in a project's terms, from its state alone: the choices ChoicesFromWindow
// starts from, with the offset of every loaded row and the SYSINFO values only where the platform
// and mode let them be typed. Cheap enough to take after every event: two windows with equal
// snapshots give the same project, and a window that a replay sets up again gives a different
// project for every different snapshot.
BuildChoices WindowSnapshot(const CCorvaLogic& logic, const IWindowServices& wnd, const std::string& strOutput);

}  // namespace corva
