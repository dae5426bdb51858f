#pragma once

#include <vector>

#include <QRect>
#include <QWidget>

#include "core/image/LayoutMap.h"

namespace corva {

// The strip below the dialog that draws the image from 0 to its end: each row as a block with its
// number, the platform's records on top, the 0xFF fill between rows, overlapping rows in red, and
// a scale of addresses. What it draws comes from the core's layout map; it decides nothing.
class CLayoutMapStrip : public QWidget {
    Q_OBJECT

public:
    explicit CLayoutMapStrip(QWidget* pParent = nullptr);

    void SetView(LayoutMapView view);
    const LayoutMapView& View() const { return m_view; }
    // Where block i of View().blocks is drawn; small blocks keep a minimum width.
    QRect BlockRect(std::size_t i) const;

    static QColor RowColor(bool bOverlap);

signals:
    void rowClicked(int nRow);

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QRect Band() const;
    int ScaleHeight() const;
    int XOf(std::uint64_t nAddress) const;
    // The block under a point: records before rows before fill, as they are drawn.
    const MapBlock* BlockAt(const QPoint& point) const;

    LayoutMapView m_view;
    std::uint64_t m_nSpan = 0;
};

}  // namespace corva
