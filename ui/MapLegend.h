#pragma once

#include <vector>

#include <QWidget>

#include "ui/LayoutMapStrip.h"

namespace corva {

// One line under a map that says what its colours stand for, each a swatch and its name.
class CMapLegend : public QWidget {
    Q_OBJECT

public:
    CMapLegend(QWidget* pParent, std::vector<CLayoutMapStrip::LegendEntry> entries);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    int SwatchSize() const;

    std::vector<CLayoutMapStrip::LegendEntry> m_entries;
};

}  // namespace corva
