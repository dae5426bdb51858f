/*
 * Reports key presses to IWindowServices under the field's id before QLineEdit handles them.
 */
#include "ui/ListEdit.h"

#include <QKeyEvent>

#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogTemplate.h"

namespace corva {

CListEdit::CListEdit(int nId, IWindowServices& wnd, QWidget* pParent) : QLineEdit(pParent), m_nId(nId), m_wnd(wnd) {}

bool CListEdit::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nQtKey = static_cast<QKeyEvent*>(pEvent)->key();
        // Both Enter keys become kKeyEnter and are posted for any id; other keys become kKeyOther
        // and are held back where ReportsEnterOnly is true.
        const int nKey = nQtKey == Qt::Key_Return || nQtKey == Qt::Key_Enter ? kKeyEnter : kKeyOther;
        if (nKey == kKeyEnter || !ReportsEnterOnly(m_nId)) {
            m_wnd.PostEditKey(m_nId, nKey);
        }
    }
    return QLineEdit::event(pEvent);
}

}  // namespace corva
