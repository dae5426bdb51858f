#include "ui/LayoutMapStrip.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva {

namespace {

// Compact, so that the window fits a small screen; the numbers are in the tooltips.
constexpr int kMargin = 3;
constexpr int kMinBlockWidth = 3;
constexpr int kOutlineMinWidth = 8;
constexpr int kRecordHeight = 5;
constexpr int kScaleTicks = 4;  // at least this many steps of the scale
constexpr int kLabelGap = 8;
constexpr int kBandHeight = 18;  // the least
constexpr int kPreferredBandHeight = 3 * kBandHeight;
constexpr int kTickHeight = 3;
// One wheel notch (120 eighths of a degree) zooms by this factor: a few notches reach a 128-byte
// record in an image of megabytes.
constexpr double kZoomPerNotch = 2.0;
constexpr double kPanPerNotch = 60.0;  // pixels

const QColor kRowColor(0x4A, 0x7E, 0xBB);
const QColor kOverlapColor(0xD0, 0x21, 0x21);
const QColor kFillColor(0xE4, 0xE4, 0xE4);
const QColor kRecordColor(0xE0, 0x9A, 0x1E);
const QColor kChecksumColor(0x7B, 0x4F, 0xA8);
// Where two images differ: a hatch and a frame over whatever the block is, so its kind still shows.
const QColor kDifferenceColor(0xE8, 0x00, 0x3C);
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
        // A compared image names its stretches outside rows and records; the window's are fill.
        return QString::fromStdString(FormatText(texts::kFmtMapRecordTip,
                                                 block.strName.empty() ? texts::kMapFill : block.strName.c_str(), nStart, nEnd, nSize));
    case MapBlockKind::Record:
    case MapBlockKind::Checksum:
        break;
    }
    return QString::fromStdString(FormatText(texts::kFmtMapRecordTip, block.strName.c_str(), nStart, nEnd, nSize));
}

QString TipWithDifference(const MapBlock& block)
{
    const QString strTip = TipText(block);
    return block.bDiffers ? strTip + QLatin1Char('\n') + QString::fromUtf8(texts::kCompareMapDiffers) : strTip;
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
    // As high as the window lets it be: the band takes the height beyond the scale's.
    setMinimumHeight(2 * kMargin + kBandHeight + ScaleHeight());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
}

QSize CLayoutMapStrip::sizeHint() const
{
    return {minimumWidth(), 2 * kMargin + kPreferredBandHeight + ScaleHeight()};
}

QColor CLayoutMapStrip::RowColor(bool bOverlap)
{
    return bOverlap ? kOverlapColor : kRowColor;
}

QColor CLayoutMapStrip::DifferenceColor()
{
    return kDifferenceColor;
}

std::vector<CLayoutMapStrip::LegendEntry> CLayoutMapStrip::Legend(bool bDifferences)
{
    std::vector<LegendEntry> entries = {
        {QString::fromUtf8(texts::kMapLegendRow), kRowColor},
        {QString::fromUtf8(texts::kMapLegendOverlap), kOverlapColor},
        {QString::fromUtf8(texts::kMapLegendRecord), kRecordColor},
        {QString::fromUtf8(texts::kMapLegendRecordOverRow), kRecordOverRowColor},
        {QString::fromUtf8(texts::kMapChecksum), kChecksumColor},
        {QString::fromUtf8(texts::kMapFill), kFillColor},
    };
    if (bDifferences) {
        entries.push_back({QString::fromUtf8(texts::kMapLegendDiffers), QBrush(kDifferenceColor, Qt::DiagCrossPattern)});
    }
    return entries;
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
    m_scale.SetWidth(Band().width());
    m_scale.SetLayout(m_view.blocks, m_nSpan);
    update();
}

void CLayoutMapStrip::SetFitToRows(bool bFit)
{
    if (bFit != IsFitToRows()) {
        m_scale.SetMode(bFit ? CMapScale::Mode::FitToRows : CMapScale::Mode::Linear);
        update();
        emit viewChanged();
    }
}

void CLayoutMapStrip::ZoomAround(const QPoint& point, double dFactor)
{
    // Small blocks are drawn wider than they are, over their neighbours and away from their
    // place: the middle of the smallest one under the cursor is zoomed into.
    std::optional<std::uint64_t> nAnchor;
    std::uint64_t nSmallest = 0;
    for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
        const MapBlock& block = m_view.blocks[i];
        const std::uint64_t nSize = block.nEnd - block.nStart;
        if (block.kind != MapBlockKind::Fill && BlockRect(i).contains(point) && (!nAnchor || nSize < nSmallest)) {
            nAnchor = block.nStart + nSize / 2;
            nSmallest = nSize;
        }
    }
    m_scale.ZoomAround(point.x() - Band().left(), dFactor, nAnchor);
    update();
    emit viewChanged();
}

void CLayoutMapStrip::ShowWholeImage()
{
    m_scale.ShowAll();
    update();
    emit viewChanged();
}

int CLayoutMapStrip::ScaleHeight() const
{
    // A tick, then a line of text.
    return fontMetrics().height() + kTickHeight + 1;
}

QRect CLayoutMapStrip::Band() const
{
    return QRect(kMargin, kMargin, width() - 2 * kMargin, std::max(kBandHeight, height() - 2 * kMargin - ScaleHeight()));
}

int CLayoutMapStrip::XOf(std::uint64_t nAddress) const
{
    return Band().left() + static_cast<int>(std::floor(m_scale.XOf(nAddress)));
}

QRect CLayoutMapStrip::BlockRect(std::size_t i) const
{
    const MapBlock& block = m_view.blocks.at(i);
    const std::optional<MapPixels> pixels = m_scale.Pixels(block.nStart, block.nEnd, kMinBlockWidth);
    if (!pixels) {
        return {};
    }
    const QRect band = Band();
    const bool bRecord = (block.kind == MapBlockKind::Record && !block.bOverRow) || block.kind == MapBlockKind::Checksum;
    return QRect(band.left() + pixels->nLeft, band.top(), pixels->nRight - pixels->nLeft, bRecord ? kRecordHeight : band.height());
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

    for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
        if (m_view.blocks[i].bDiffers) {
            const QRect blockRect = BlockRect(i);
            painter.fillRect(blockRect, QBrush(kDifferenceColor, Qt::DiagCrossPattern));
            painter.setPen(QPen(kDifferenceColor, 2));
            painter.drawRect(blockRect.adjusted(1, 1, -1, -1));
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
        QRect plate(0, 0, fontMetrics().horizontalAdvance(strNumber) + 4, std::min(fontMetrics().height(), blockRect.height()));
        plate.moveCenter(blockRect.center());
        painter.fillRect(plate, RowColor(block.bOverlap));
        painter.setPen(Qt::white);
        painter.drawText(plate, Qt::AlignCenter, strNumber);
    }

    DrawScale(painter, band);
}

QRect CLayoutMapStrip::NoteRect() const
{
    if (!IsFitToRows()) {
        return {};
    }
    // Left of the end's label, a gap apart.
    const QRect band = Band();
    const int nTextTop = band.bottom() + 2 + kTickHeight;
    const std::uint64_t nViewEnd = m_scale.AddressAt(band.width());
    const int nEndWidth = fontMetrics().horizontalAdvance(
        QString::fromStdString(FormatText(texts::kFmtMapScale, static_cast<unsigned long long>(nViewEnd))));
    const int nNoteWidth = fontMetrics().horizontalAdvance(QString::fromUtf8(texts::kMapNotToScale));
    return QRect(band.right() - nEndWidth - kLabelGap - nNoteWidth, nTextTop, nNoteWidth, height() - nTextTop);
}

void CLayoutMapStrip::DrawScale(QPainter& painter, const QRect& band) const
{
    // Round addresses (multiples of a power of two) in the window, or the rows' starts when not to
    // scale; the window's end always. Each label goes where it does not run into another.
    painter.setPen(palette().color(QPalette::WindowText));
    const int nScaleTop = band.bottom() + 2;
    const int nTextTop = nScaleTop + kTickHeight;
    const int nTextHeight = height() - nTextTop;
    const auto label = [&](std::uint64_t nAddress) {
        return QString::fromStdString(FormatText(texts::kFmtMapScale, static_cast<unsigned long long>(nAddress)));
    };
    const std::uint64_t nViewStart = m_scale.AddressAt(0);
    const std::uint64_t nViewEnd = m_scale.AddressAt(band.width());
    const QString strEnd = label(nViewEnd);
    int nRightLimit = band.right() - fontMetrics().horizontalAdvance(strEnd);
    painter.drawLine(band.right(), nScaleTop, band.right(), nTextTop);
    painter.drawText(QRect(nRightLimit, nTextTop, band.right() - nRightLimit + 1, nTextHeight), Qt::AlignLeft | Qt::AlignTop, strEnd);
    if (const QRect note = NoteRect(); !note.isEmpty()) {
        // Said where it cannot be missed: the widths here are no sizes.
        painter.drawText(note, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(texts::kMapNotToScale));
        nRightLimit = note.left();
    }

    std::vector<std::uint64_t> ticks;
    if (IsFitToRows()) {
        ticks.push_back(0);
        for (const MapBlock& block : m_view.blocks) {
            if (block.kind == MapBlockKind::Row) {
                ticks.push_back(block.nStart);
            }
        }
    } else if (nViewEnd > nViewStart) {
        std::uint64_t nStep = 1;
        while (nStep * 2 <= (nViewEnd - nViewStart) / kScaleTicks) {
            nStep *= 2;
        }
        for (std::uint64_t nAddress = (nViewStart + nStep - 1) / nStep * nStep; nAddress < nViewEnd; nAddress += nStep) {
            ticks.push_back(nAddress);
        }
    }
    int nFreeFrom = band.left();
    for (const std::uint64_t nAddress : ticks) {
        const int x = XOf(nAddress);
        if (x < band.left() || x >= band.right()) {
            continue;
        }
        painter.drawLine(x, nScaleTop, x, nTextTop);
        const QString strLabel = label(nAddress);
        const int nLabelWidth = fontMetrics().horizontalAdvance(strLabel);
        const int nLeft = std::max(x - nLabelWidth / 2, band.left());
        if (nLeft >= nFreeFrom && nLeft + nLabelWidth + kLabelGap <= nRightLimit) {
            painter.drawText(QRect(nLeft, nTextTop, nLabelWidth, nTextHeight), Qt::AlignLeft | Qt::AlignTop, strLabel);
            nFreeFrom = nLeft + nLabelWidth + kLabelGap;
        }
    }
}

bool CLayoutMapStrip::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip) {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (const MapBlock* pBlock = BlockAt(pHelp->pos())) {
            QToolTip::showText(pHelp->globalPos(), TipWithDifference(*pBlock), this);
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

void CLayoutMapStrip::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    ShowWholeImage();
    pEvent->accept();
}

void CLayoutMapStrip::wheelEvent(QWheelEvent* pEvent)
{
    // Notches in eighths of a degree; a touchpad sends parts of one.
    const QPoint delta = pEvent->angleDelta();
    const bool bPan = delta.x() != 0 || (pEvent->modifiers() & Qt::ShiftModifier);
    const double dNotches = (delta.x() != 0 ? delta.x() : delta.y()) / 120.0;
    if (bPan) {
        m_scale.Pan(-dNotches * kPanPerNotch);
        update();
        emit viewChanged();
    } else {
        ZoomAround(pEvent->position().toPoint(), std::pow(kZoomPerNotch, dNotches));
    }
    pEvent->accept();
}

void CLayoutMapStrip::resizeEvent(QResizeEvent* pEvent)
{
    m_scale.SetWidth(Band().width());
    QWidget::resizeEvent(pEvent);
}

}  // namespace corva
