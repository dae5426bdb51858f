#pragma once

#include "core/dialog/CorvaLogic.h"
#include "core/image/LayoutMap.h"

namespace corva {

// The map's input as the window stands: its rows, the selected platform and mode, the settings.
LayoutMapInput LayoutMapInputOf(const CCorvaLogic& logic);
LayoutMapView MakeLayoutMapView(const CCorvaLogic& logic);

}  // namespace corva
