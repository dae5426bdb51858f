#pragma once

#include <string>
#include <vector>

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/UserActions.h"

namespace corva {

// Files dropped on the window, loaded through the same handlers as the open buttons and their
// file dialog, so the same checks, messages and order rule apply.

// One file dropped on a row (0-based): the row's open button, answered with the file.
// False when the button does not take the click or a message was shown.
bool DropFileOnRow(IUserActions& wnd, int nRow, const std::string& strPath);

// Several files dropped on the window fill rows 1, 2, ... (from nFirstRow, 0-based, on) in the
// order given, adding rows with the add button as a user would, and stop at the first message.
// Returns how many were loaded.
int DropFilesOnWindow(IUserActions& wnd, const CCorvaLogic& logic, const std::vector<std::string>& files, int nFirstRow = 0);

// Whether a dropped or named file is a project rather than a file for a row.
bool IsProjectFileName(const std::string& strPath);

}  // namespace corva
