#include "core/dialog/DialogLayoutMap.h"

#include "core/files/FileIo.h"
#include "core/image/BurnImageHeader.h"

namespace corva {

LayoutMapInput LayoutMapInputOf(const CCorvaLogic& logic)
{
    const MergeState& st = logic.State();
    LayoutMapInput input{st.PlanRows(), st.Settings(logic.CurrentPlatform(), logic.CurrentPackMode()), st.m_nAlign, {}};
    // The BurnImage header copies lie inside row 1's file, which has to be read to find the second.
    if (input.settings.platform == ChipPlatform::R260 && st.m_bFastboot == 1 && !st.m_strPath[0].empty()) {
        CInputFile file;
        if (file.Open(st.m_strPath[0])) {
            input.burnImageCopyInRow1 = FindBurnImageCopy(file);
        }
    }
    return input;
}

LayoutMapView MakeLayoutMapView(const CCorvaLogic& logic)
{
    return MakeLayoutMapView(LayoutMapInputOf(logic));
}

}  // namespace corva
