#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace corva {

// Shows a tooltip for the part of a widget at localRect, hovered at localPos, placed above the
// widget at the cursor's x rather than under the cursor: below a strip at the window's foot lie
// the status bar's progress bar and its cancel button, which a tooltip must not hide. Where the screen has no room above, the tooltip
// keeps to its top. The tooltip goes when the cursor leaves localRect.
void ShowToolTipAbove(QWidget& widget, const QPoint& localPos, const QRect& localRect, const QString& strText);

}  // namespace corva
