#pragma once

#include <optional>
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
// Tab reaches it: the arrows then go from block to block (Up and Down from row to row), + and -
// zoom around the focused block, and Enter goes to the focused row's offset as a click does.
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

    // The block the keyboard is on, while the strip has the focus; null otherwise.
    const MapBlock* FocusedBlock() const;
    // What a block is, its range and size: its tooltip; one line, as the status line shows it.
    static QString BlockText(const MapBlock& block);
    static QString BlockLine(const MapBlock& block);

    // The axis as drawn: each label's text and where it stands. Its addresses come from the
    // zoomed window's range alone, so a refresh of the same layout draws the same axis.
    struct AxisLabel {
        QString strText;
        QRect rect;
        bool operator==(const AxisLabel&) const = default;
    };
    std::vector<AxisLabel> AxisLabels() const;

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
    // The keyboard went to another block, or the strip gained or lost the focus.
    void focusedBlockChanged();

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    QRect Band() const;
    int ScaleHeight() const;
    int XOf(std::uint64_t nAddress) const;
    struct Axis {
        std::vector<int> ticks;  // x of each tick, the end's first
        std::vector<AxisLabel> labels;
    };
    Axis ComputeAxis() const;
    void DrawScale(QPainter& painter, const QRect& band) const;
    // The block under a point: records before rows before fill, as they are drawn.
    const MapBlock* BlockAt(const QPoint& point) const;
    // The blocks in the order the keyboard goes through them: by start, rows before records.
    std::vector<std::size_t> KeyOrder() const;
    void FocusBlock(std::size_t i);
    // Moves the focus by nSteps along the key order, rows only or every block.
    void StepFocus(int nSteps, bool bRowsOnly);
    // The row a block lies on: itself, or the row under a record or fill; 0 when none.
    int RowOf(const MapBlock& block) const;

    LayoutMapView m_view;
    std::uint64_t m_nSpan = 0;
    CMapScale m_scale;
    std::optional<std::size_t> m_focused;  // an index into m_view.blocks
    bool m_bChosen = false;                // the focus came here by the user's Tab or click
};

}  // namespace corva
