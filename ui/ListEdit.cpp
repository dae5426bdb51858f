#include "ui/ListEdit.h"

#include <QKeyEvent>

#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogTemplate.h"

namespace corva {

CListEdit::CListEdit(int nId, IWindowServices& wnd, QWidget* pParent) : QLineEdit(pParent), m_nId(nId), m_wnd(wnd) {}

namespace {

// Keys the dialog takes for itself before the field sees them (moving the focus), and modifiers
// pressed alone, which type nothing: no report, as in a dialog whose edit control never gets them.
bool IsReportedKey(int nQtKey)
{
    switch (nQtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return false;
    default:
        return true;
    }
}

}  // namespace

bool CListEdit::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress && IsReportedKey(static_cast<QKeyEvent*>(pEvent)->key())) {
        const int nQtKey = static_cast<QKeyEvent*>(pEvent)->key();
        const int nKey = nQtKey == Qt::Key_Return || nQtKey == Qt::Key_Enter ? kKeyEnter : kKeyOther;
        if (nKey == kKeyEnter || !ReportsEnterOnly(m_nId)) {
            m_wnd.PostEditKey(m_nId, nKey);
        }
    }
    return QLineEdit::event(pEvent);
}

}  // namespace corva
