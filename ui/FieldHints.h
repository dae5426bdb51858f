#pragma once

namespace corva {

class CCorvaDlg;

// Tooltips that say what each entry field takes, and read-only fields drawn on the dialog's
// background as the original platform draws them. Neither changes what a control does.
void ApplyFieldHints(CCorvaDlg& dlg);

}  // namespace corva
