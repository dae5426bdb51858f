#include "ui/MapLegend.h"

#include <QPainter>

namespace corva {

namespace {

constexpr int kSwatchTextGap = 4;
constexpr int kEntryGap = 14;

}  // namespace

CMapLegend::CMapLegend(QWidget* pParent, std::vector<CLayoutMapStrip::LegendEntry> entries)
    : QWidget(pParent), m_entries(std::move(entries))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CMapLegend::SwatchSize() const
{
    return fontMetrics().ascent();
}

QSize CMapLegend::sizeHint() const
{
    int nWidth = 0;
    for (const CLayoutMapStrip::LegendEntry& entry : m_entries) {
        nWidth += SwatchSize() + kSwatchTextGap + fontMetrics().horizontalAdvance(entry.strText) + kEntryGap;
    }
    return {nWidth, fontMetrics().height()};
}

void CMapLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int nX = 0;
    const int nSwatch = SwatchSize();
    const int nTop = (height() - nSwatch) / 2;
    for (const CLayoutMapStrip::LegendEntry& entry : m_entries) {
        const QRect swatch(nX, nTop, nSwatch, nSwatch);
        // A hatch shows on the field's own ground, as on the map.
        painter.fillRect(swatch, palette().color(QPalette::Base));
        painter.fillRect(swatch, entry.brush);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        nX += nSwatch + kSwatchTextGap;
        const int nText = fontMetrics().horizontalAdvance(entry.strText);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(nX, 0, nText, height()), Qt::AlignVCenter | Qt::AlignLeft, entry.strText);
        nX += nText + kEntryGap;
    }
}

}  // namespace corva
