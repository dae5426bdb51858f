#include "ui/MapLegend.h"

#include <algorithm>

#include <QPainter>

namespace corva {

namespace {

constexpr int kSwatchTextGap = 4;
constexpr int kEntryGap = 14;

}  // namespace

CMapLegend::CMapLegend(QWidget* pParent, std::vector<CLayoutMapStrip::LegendEntry> entries)
    : QWidget(pParent), m_entries(std::move(entries))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CMapLegend::SwatchSize() const
{
    return fontMetrics().ascent();
}

int CMapLegend::EntryWidth(const CLayoutMapStrip::LegendEntry& entry) const
{
    return SwatchSize() + kSwatchTextGap + fontMetrics().horizontalAdvance(entry.strText);
}

std::vector<QPoint> CMapLegend::Places(int nWidth) const
{
    std::vector<QPoint> places;
    int nX = 0;
    int nY = 0;
    for (const CLayoutMapStrip::LegendEntry& entry : m_entries) {
        if (nX > 0 && nX + EntryWidth(entry) > nWidth) {
            nX = 0;
            nY += fontMetrics().height();
        }
        places.emplace_back(nX, nY);
        nX += EntryWidth(entry) + kEntryGap;
    }
    return places;
}

int CMapLegend::OneLineWidth() const
{
    int nWidth = 0;
    for (const CLayoutMapStrip::LegendEntry& entry : m_entries) {
        nWidth += EntryWidth(entry) + kEntryGap;
    }
    return nWidth;
}

QSize CMapLegend::sizeHint() const
{
    // It wraps to the width it is given: asking for its one-line width would widen the window.
    return minimumSizeHint();
}

QSize CMapLegend::minimumSizeHint() const
{
    int nWidest = 0;
    for (const CLayoutMapStrip::LegendEntry& entry : m_entries) {
        nWidest = std::max(nWidest, EntryWidth(entry));
    }
    return {nWidest, fontMetrics().height()};
}

int CMapLegend::heightForWidth(int nWidth) const
{
    const std::vector<QPoint> places = Places(nWidth);
    return places.empty() ? fontMetrics().height() : places.back().y() + fontMetrics().height();
}

void CMapLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int nSwatch = SwatchSize();
    const int nLine = fontMetrics().height();
    const std::vector<QPoint> places = Places(width());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const CLayoutMapStrip::LegendEntry& entry = m_entries[i];
        const QRect swatch(places[i].x(), places[i].y() + (nLine - nSwatch) / 2, nSwatch, nSwatch);
        // A hatch shows on the field's own ground, as on the map.
        painter.fillRect(swatch, palette().color(QPalette::Base));
        painter.fillRect(swatch, entry.brush);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        const int nTextLeft = swatch.right() + 1 + kSwatchTextGap;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(nTextLeft, places[i].y(), fontMetrics().horizontalAdvance(entry.strText), nLine),
                         Qt::AlignVCenter | Qt::AlignLeft, entry.strText);
    }
}

}  // namespace corva
