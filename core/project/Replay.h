#pragma once

#include <string>

#include "core/dialog/HeadlessDialog.h"
#include "core/project/BuildDriver.h"

namespace corva {

// The window as a replay of the choices leaves it just before the output button.
class CReplay {
public:
    // pStandIns, when given, holds files the choices name that are not on disk.
    explicit CReplay(const BuildChoices& choices, const FileStandIns* pStandIns = nullptr);

    // The text of the box that ended the replay, or the step it could not take.
    Message Failure() const;

    CHeadlessDialog m_dialog;
    CHeadlessWindow& m_wnd = m_dialog.Window();
    CCorvaLogic& m_logic = m_dialog.Logic();
    BuildReport m_report;
};

}  // namespace corva
