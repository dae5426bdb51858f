#include "ui/LayoutMapStrip.h"

#include <algorithm>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva {

namespace {

constexpr int kMargin = 6;
constexpr int kMinBlockWidth = 3;
constexpr int kOutlineMinWidth = 8;
constexpr int kRecordHeight = 8;
constexpr int kScaleTicks = 4;  // at least this many steps of the scale
constexpr int kLabelGap = 8;
constexpr int kBandHeight = 32;

const QColor kRowColor(0x4A, 0x7E, 0xBB);
const QColor kOverlapColor(0xD0, 0x21, 0x21);
const QColor kFillColor(0xE4, 0xE4, 0xE4);
const QColor kRecordColor(0xE0, 0x9A, 0x1E);
const QColor kChecksumColor(0x7B, 0x4F, 0xA8);
// A record that replaces a row's bytes: the full band's height, in a colour of its own.
const QColor kRecordOverRowColor(0xB0, 0x00, 0x60);

QString TipText(const MapBlock& block)
{
    const auto nStart = static_cast<unsigned long long>(block.nStart);
    const auto nEnd = static_cast<unsigned long long>(block.nEnd);
    const auto nSize = static_cast<unsigned long long>(block.nEnd - block.nStart);
    switch (block.kind) {
    case MapBlockKind::Row:
        return QString::fromStdString(FormatText(texts::kFmtMapRowTip, block.nRow, block.strName.c_str(), nStart, nEnd, nSize));
    case MapBlockKind::Fill:
        return QString::fromStdString(FormatText(texts::kFmtMapRecordTip, texts::kMapFill, nStart, nEnd, nSize));
    case MapBlockKind::Record:
    case MapBlockKind::Checksum:
        break;
    }
    return QString::fromStdString(FormatText(texts::kFmtMapRecordTip, block.strName.c_str(), nStart, nEnd, nSize));
}

int DrawOrder(MapBlockKind kind)
{
    switch (kind) {
    case MapBlockKind::Fill:
        return 0;
    case MapBlockKind::Row:
        return 1;
    case MapBlockKind::Record:
    case MapBlockKind::Checksum:
        break;
    }
    return 2;
}

}  // namespace

CLayoutMapStrip::CLayoutMapStrip(QWidget* pParent) : QWidget(pParent)
{
    setFixedHeight(2 * kMargin + kBandHeight + ScaleHeight());
    setCursor(Qt::PointingHandCursor);
}

QColor CLayoutMapStrip::RowColor(bool bOverlap)
{
    return bOverlap ? kOverlapColor : kRowColor;
}

void CLayoutMapStrip::SetView(LayoutMapView view)
{
    m_view = std::move(view);
    // The scale spans the image and its checksum; a record placed beyond it (a layout the build
    // refuses) is drawn at the right end, so that it cannot squeeze the rows out of sight.
    m_nSpan = m_view.nImageLength;
    for (const MapBlock& block : m_view.blocks) {
        if (block.kind != MapBlockKind::Record) {
            m_nSpan = std::max(m_nSpan, block.nEnd);
        }
    }
    update();
}

int CLayoutMapStrip::ScaleHeight() const
{
    // A tick, then a line of text.
    return fontMetrics().height() + 5;
}

QRect CLayoutMapStrip::Band() const
{
    return QRect(kMargin, kMargin, width() - 2 * kMargin, kBandHeight);
}

int CLayoutMapStrip::XOf(std::uint64_t nAddress) const
{
    const QRect band = Band();
    if (m_nSpan == 0) {
        return band.left();
    }
    // In floating point: a 4 GiB span times a width in pixels overflows no 64-bit product, but
    // keeps the arithmetic plain.
    return band.left() + static_cast<int>(static_cast<double>(nAddress) / static_cast<double>(m_nSpan) * band.width());
}

QRect CLayoutMapStrip::BlockRect(std::size_t i) const
{
    const MapBlock& block = m_view.blocks.at(i);
    const QRect band = Band();
    const int nLeft = std::min(XOf(block.nStart), band.right() + 1 - kMinBlockWidth);
    const int nWidth = std::max(kMinBlockWidth, std::min(XOf(block.nEnd), band.right() + 1) - nLeft);
    const bool bRecord = (block.kind == MapBlockKind::Record && !block.bOverRow) || block.kind == MapBlockKind::Checksum;
    return bRecord ? QRect(nLeft, band.top(), nWidth, kRecordHeight) : QRect(nLeft, band.top(), nWidth, band.height());
}

const MapBlock* CLayoutMapStrip::BlockAt(const QPoint& point) const
{
    const MapBlock* pFound = nullptr;
    for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
        const MapBlock& block = m_view.blocks[i];
        if (BlockRect(i).contains(point) && (!pFound || DrawOrder(block.kind) > DrawOrder(pFound->kind))) {
            pFound = &block;
        }
    }
    return pFound;
}

void CLayoutMapStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QRect band = Band();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(band.adjusted(0, 0, -1, -1));
    if (m_view.blocks.empty()) {
        return;
    }
    for (int nLayer = 0; nLayer <= 2; ++nLayer) {
        for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
            const MapBlock& block = m_view.blocks[i];
            if (DrawOrder(block.kind) != nLayer) {
                continue;
            }
            const QRect blockRect = BlockRect(i);
            switch (block.kind) {
            case MapBlockKind::Fill:
                painter.fillRect(blockRect, kFillColor);
                break;
            case MapBlockKind::Row:
                painter.fillRect(blockRect, RowColor(block.bOverlap));
                // Placed by an offset typed but not entered yet: what 输出 would build, hatched.
                if (block.bUncommitted) {
                    painter.fillRect(blockRect, QBrush(Qt::white, Qt::BDiagPattern));
                }
                painter.setPen(Qt::white);
                // A thin block would be all outline; neighbours stay apart by their colours.
                if (blockRect.width() > kOutlineMinWidth) {
                    painter.drawRect(blockRect.adjusted(0, 0, -1, -1));
                }
                break;
            case MapBlockKind::Record:
                painter.fillRect(blockRect, block.bOverRow ? kRecordOverRowColor : kRecordColor);
                break;
            case MapBlockKind::Checksum:
                painter.fillRect(blockRect, kChecksumColor);
                break;
            }
        }
    }

    // Row numbers last, each on a plate of its row's colour, so that a row drawn over another
    // leaves the other's number readable.
    const int nDigitWidth = fontMetrics().horizontalAdvance(QStringLiteral("8"));
    for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
        const MapBlock& block = m_view.blocks[i];
        const QRect blockRect = BlockRect(i);
        if (block.kind != MapBlockKind::Row || blockRect.width() <= nDigitWidth + 2) {
            continue;
        }
        const QString strNumber = QString::number(block.nRow);
        QRect plate(0, 0, fontMetrics().horizontalAdvance(strNumber) + 4, fontMetrics().height());
        plate.moveCenter(blockRect.center());
        painter.fillRect(plate, RowColor(block.bOverlap));
        painter.setPen(Qt::white);
        painter.drawText(plate, Qt::AlignCenter, strNumber);
    }

    // The scale: round addresses (multiples of a power of two) and the end, each label where it
    // does not run into another.
    painter.setPen(palette().color(QPalette::WindowText));
    const int nScaleTop = band.bottom() + 2;
    const auto label = [&](std::uint64_t nAddress) {
        return QString::fromStdString(FormatText(texts::kFmtMapScale, static_cast<unsigned long long>(nAddress)));
    };
    const QString strEnd = label(m_nSpan);
    const int nEndLeft = band.right() - fontMetrics().horizontalAdvance(strEnd);
    painter.drawLine(band.right(), nScaleTop, band.right(), nScaleTop + 3);
    painter.drawText(QRect(nEndLeft, nScaleTop + 3, band.right() - nEndLeft + 1, ScaleHeight() - 3), Qt::AlignLeft | Qt::AlignTop, strEnd);
    std::uint64_t nStep = 1;
    while (nStep * 2 <= m_nSpan / kScaleTicks) {
        nStep *= 2;
    }
    int nFreeFrom = band.left();
    for (std::uint64_t nAddress = 0; nAddress < m_nSpan; nAddress += nStep) {
        const int x = XOf(nAddress);
        painter.drawLine(x, nScaleTop, x, nScaleTop + 3);
        const QString strLabel = label(nAddress);
        const int nLabelWidth = fontMetrics().horizontalAdvance(strLabel);
        const int nLeft = std::max(x - nLabelWidth / 2, band.left());
        if (nLeft >= nFreeFrom && nLeft + nLabelWidth + kLabelGap <= nEndLeft) {
            painter.drawText(QRect(nLeft, nScaleTop + 3, nLabelWidth, ScaleHeight() - 3), Qt::AlignLeft | Qt::AlignTop, strLabel);
            nFreeFrom = nLeft + nLabelWidth + kLabelGap;
        }
    }
}

bool CLayoutMapStrip::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip) {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (const MapBlock* pBlock = BlockAt(pHelp->pos())) {
            QToolTip::showText(pHelp->globalPos(), TipText(*pBlock), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(pEvent);
}

void CLayoutMapStrip::mousePressEvent(QMouseEvent* pEvent)
{
    // A click on a row, also under a record, goes to the row.
    for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
        const MapBlock& block = m_view.blocks[i];
        if (block.kind == MapBlockKind::Row && BlockRect(i).contains(pEvent->position().toPoint())) {
            emit rowClicked(block.nRow);
            return;
        }
    }
    QWidget::mousePressEvent(pEvent);
}

}  // namespace corva
