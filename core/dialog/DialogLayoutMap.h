#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/dialog/CorvaLogic.h"
#include "core/image/LayoutMap.h"

namespace corva {

// The map's input as the window stands: its rows, the selected platform and mode, the settings.
LayoutMapInput LayoutMapInputOf(const CCorvaLogic& logic);
LayoutMapView MakeLayoutMapView(const CCorvaLogic& logic);

// The offsets 输出 would read from the fields as they stand, for the rows whose field shows
// another value than the one entered (typed without Enter): row (1 to 8) and value.
std::vector<std::pair<int, std::uint32_t>> TypedOffsets(const CCorvaLogic& logic, const IWindowServices& wnd);

// The map of what 输出 would build from the fields now, typed offsets marked as such, with notes
// on fields that 输出 reads only in part, on an R260 row 1 without its BurnImage header copy, and
// on row files that cannot be what their rows should hold.
LayoutMapView PreviewLayoutMapView(const CCorvaLogic& logic, const IWindowServices& wnd);

}  // namespace corva
