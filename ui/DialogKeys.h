#pragma once

#include <QKeyEvent>

namespace corva {

// Escape would reject a dialog and Enter would press its default button; the original window does
// neither. True when the key was taken here.
inline bool SwallowDialogKeys(QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pEvent->accept();
        return true;
    default:
        return false;
    }
}

}  // namespace corva
