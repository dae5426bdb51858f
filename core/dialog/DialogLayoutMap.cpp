#include "core/dialog/DialogLayoutMap.h"

namespace corva {

LayoutMapInput LayoutMapInputOf(const CCorvaLogic& logic)
{
    const MergeState& st = logic.State();
    LayoutMapInput input{st.PlanRows(), st.Settings(logic.CurrentPlatform(), logic.CurrentPackMode()), st.m_nAlign, {}};
    // The BurnImage header copies lie inside row 1's file; the logic keeps where the second is, so
    // drawing the map reads no file.
    if (input.settings.platform == ChipPlatform::R260 && st.m_bFastboot == 1) {
        input.burnImageCopyInRow1 = logic.BurnImageCopyOffset();
    }
    return input;
}

LayoutMapView MakeLayoutMapView(const CCorvaLogic& logic)
{
    return MakeLayoutMapView(LayoutMapInputOf(logic));
}

}  // namespace corva
