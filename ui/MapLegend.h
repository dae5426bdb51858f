#pragma once

#include <vector>

#include <QWidget>

#include "ui/LayoutMapStrip.h"

namespace corva {

// The lines under a map that say what its colours stand for, each a swatch and its name; the
// entries wrap onto further lines where the width is short, so the legend never widens a window.
class CMapLegend : public QWidget {
    Q_OBJECT

public:
    CMapLegend(QWidget* pParent, std::vector<CLayoutMapStrip::LegendEntry> entries);

    QSize sizeHint() const override;
    // The width of all its entries on one line.
    int OneLineWidth() const;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int nWidth) const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    int SwatchSize() const;
    int EntryWidth(const CLayoutMapStrip::LegendEntry& entry) const;
    // Where each entry starts, in lines of the given width.
    std::vector<QPoint> Places(int nWidth) const;

    std::vector<CLayoutMapStrip::LegendEntry> m_entries;
};

}  // namespace corva
