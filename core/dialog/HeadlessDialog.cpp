/*
 * Attaches the logic to the window before initialising it, so events raised meanwhile arrive.
 */
#include "core/dialog/HeadlessDialog.h"

namespace corva {

CHeadlessDialog::CHeadlessDialog()
{
    m_wnd.Attach(&m_logic);
    m_logic.OnInitDialog();
}

}  // namespace corva
