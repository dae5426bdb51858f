#include "ui/ToolTipAbove.h"

#include <algorithm>

#include <QApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace corva {

namespace {

constexpr int kGap = 2;

// The label QToolTip shows: a top-level widget of its own class, one at a time.
QWidget* ShownToolTip()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (pWidget->inherits("QTipLabel") && pWidget->isVisible()) {
            return pWidget;
        }
    }
    return nullptr;
}

}  // namespace

void ShowToolTipAbove(QWidget& widget, const QPoint& localPos, const QRect& localRect, const QString& strText)
{
    const QPoint cursor = widget.mapToGlobal(localPos);
    QToolTip::showText(cursor, strText, &widget, localRect);
    QWidget* pTip = ShownToolTip();
    if (!pTip) {
        return;
    }
    // QToolTip places it by the cursor first; it is moved once shown, when its size is known.
    const QRect available = widget.screen() ? widget.screen()->availableGeometry() : QRect();
    const int nTop = widget.mapToGlobal(QPoint(0, 0)).y() - kGap - pTip->height();
    int nLeft = cursor.x() - pTip->width() / 2;
    if (!available.isEmpty()) {
        nLeft = std::clamp(nLeft, available.left(), std::max(available.left(), available.right() + 1 - pTip->width()));
    }
    pTip->move(nLeft, available.isEmpty() ? nTop : std::max(nTop, available.top()));
}

}  // namespace corva
