#include "ui/CorvaApp.h"

#include "core/DialogTemplate.h"
#include "ui/CorvaDlg.h"
#include "ui/DialogFont.h"

namespace corva {

CCorvaApp::CCorvaApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // Message boxes and file dialogs are windows of their own and do not inherit the dialog's
    // font; they show the same Chinese texts, so they get the same face.
    const DialogTemplate& dlg = CorvaDialogTemplate();
    setFont(DialogFont(dlg.pszFont, dlg.nFontPoints));
}

bool CCorvaApp::InitInstance()
{
    CCorvaDlg dlg;
    dlg.exec();
    return false;
}

}  // namespace corva
