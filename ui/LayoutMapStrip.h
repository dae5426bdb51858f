#pragma once

#include <vector>

#include <QBrush>
#include <QRect>
#include <QString>
#include <QWidget>

#include "core/image/LayoutMap.h"
#include "core/image/MapScale.h"

class QPainter;

namespace corva {

// The strip below the dialog that draws the image from 0 to its end: each row as a block with its
// number, the platform's records on top, the 0xFF fill between rows, overlapping rows in red, and
// a scale of addresses. What it draws comes from the core's layout map; it decides nothing. The
// wheel zooms around the cursor (with Shift, or sideways, it pans), a double click shows the whole
// image again; fit to rows gives every row and record a visible share, marked as not to scale.
class CLayoutMapStrip : public QWidget {
    Q_OBJECT

public:
    explicit CLayoutMapStrip(QWidget* pParent = nullptr);

    // The height a window of its natural size gives it; a small screen leaves it the least.
    QSize sizeHint() const override;

    void SetView(LayoutMapView view);
    const LayoutMapView& View() const { return m_view; }
    // Where block i of View().blocks is drawn; small blocks keep a minimum width. Empty when the
    // zoomed window does not show it.
    QRect BlockRect(std::size_t i) const;
    const CMapScale& Scale() const { return m_scale; }
    // Where the note that the view is not to scale is drawn; empty on a linear scale.
    QRect NoteRect() const;

    void SetFitToRows(bool bFit);
    bool IsFitToRows() const { return m_scale.GetMode() == CMapScale::Mode::FitToRows; }
    // Zooms around a point of the strip; factors above 1 zoom in.
    void ZoomAround(const QPoint& point, double dFactor);
    void ShowWholeImage();

    static QColor RowColor(bool bOverlap);
    // What marks a block whose bytes differ from another image's.
    static QColor DifferenceColor();
    // What each colour of the map stands for; with bDifferences, the mark of a compared image too.
    struct LegendEntry {
        QString strText;
        QBrush brush;
    };
    static std::vector<LegendEntry> Legend(bool bDifferences);

signals:
    void rowClicked(int nRow);
    // The view changed: zoomed, panned, whole again or another mode.
    void viewChanged();

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QRect Band() const;
    int ScaleHeight() const;
    int XOf(std::uint64_t nAddress) const;
    void DrawScale(QPainter& painter, const QRect& band) const;
    // The block under a point: records before rows before fill, as they are drawn.
    const MapBlock* BlockAt(const QPoint& point) const;

    LayoutMapView m_view;
    std::uint64_t m_nSpan = 0;
    CMapScale m_scale;
};

}  // namespace corva
