#pragma once

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/HeadlessWindow.h"

namespace corva {

// The dialog's logic in a headless window, wired to each other and initialised as the dialog
// opens: what corva-cli, the replay of a project, tests and fuzzers drive. The two refer to each
// other, so the pair is neither copied nor moved.
class CHeadlessDialog {
public:
    CHeadlessDialog();
    CHeadlessDialog(const CHeadlessDialog&) = delete;
    CHeadlessDialog& operator=(const CHeadlessDialog&) = delete;

    CHeadlessWindow& Window() { return m_wnd; }
    const CHeadlessWindow& Window() const { return m_wnd; }
    CCorvaLogic& Logic() { return m_logic; }
    const CCorvaLogic& Logic() const { return m_logic; }

private:
    CHeadlessWindow m_wnd;
    CCorvaLogic m_logic{m_wnd};
};

}  // namespace corva
