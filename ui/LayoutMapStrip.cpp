#include "ui/LayoutMapStrip.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "core/base/AddressRange.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "ui/MapPalette.h"
#include "ui/ToolTipAbove.h"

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

QString TipText(const MapBlock& block)
{
    const std::string strRange = AddressRangeText(block.nStart, block.nEnd);
    const auto nSize = static_cast<unsigned long long>(block.nEnd - block.nStart);
    switch (block.kind) {
    case MapBlockKind::Row:
        return QString::fromStdString(FormatText(texts::kFmtMapRowTip, block.nRow, block.strName.c_str(), strRange.c_str(), nSize));
    case MapBlockKind::Fill:
        // A compared image names its stretches outside rows and records; the window's are fill.
        return QString::fromStdString(FormatText(texts::kFmtMapRecordTip,
                                                 block.strName.empty() ? texts::kMapFill : block.strName.c_str(), strRange.c_str(), nSize));
    case MapBlockKind::Record:
    case MapBlockKind::Checksum:
        break;
    }
    return QString::fromStdString(FormatText(texts::kFmtMapRecordTip, block.strName.c_str(), strRange.c_str(), nSize));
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
    // Tab reaches the map; the dialog's fields keep the template's order among themselves.
    setFocusPolicy(Qt::StrongFocus);
}

QSize CLayoutMapStrip::sizeHint() const
{
    return {minimumWidth(), 2 * kMargin + kPreferredBandHeight + ScaleHeight()};
}

QColor CLayoutMapStrip::RowColor(bool bOverlap)
{
    return MapColor(bOverlap ? MapPaint::Overlap : MapPaint::Row);
}

QColor CLayoutMapStrip::DifferenceColor()
{
    return MapColor(MapPaint::Differs);
}

std::vector<CLayoutMapStrip::LegendEntry> CLayoutMapStrip::Legend(bool bDifferences)
{
    std::vector<LegendEntry> entries;
    for (const MapPaintEntry& entry : LegendPaints(bDifferences)) {
        entries.push_back({QString::fromUtf8(entry.pszName), entry.brush});
    }
    return entries;
}

QString CLayoutMapStrip::BlockText(const MapBlock& block)
{
    return TipWithDifference(block);
}

QString CLayoutMapStrip::BlockLine(const MapBlock& block)
{
    return BlockText(block).replace(QLatin1Char('\n'), QString::fromUtf8(texts::kStatusLineJoin));
}

void CLayoutMapStrip::SetView(LayoutMapView view)
{
    const MapBlock focused = m_focused ? m_view.blocks.at(*m_focused) : MapBlock{};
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
    // The keyboard stays on the same block, or the nearest one, while the rows change.
    if (m_focused) {
        m_focused.reset();
        std::optional<std::size_t> nearest;
        for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
            const MapBlock& block = m_view.blocks[i];
            const bool bSame = block.kind == focused.kind && block.nRow == focused.nRow && block.strName == focused.strName;
            if (bSame && (!m_focused || block.nStart == focused.nStart)) {
                m_focused = i;
            }
            if (!nearest || (block.nStart <= focused.nStart && block.nStart >= m_view.blocks[*nearest].nStart)) {
                nearest = i;
            }
        }
        if (!m_focused) {
            m_focused = nearest;
        }
        emit focusedBlockChanged();
    }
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
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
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
            painter.fillRect(blockRect, MapColor(GroundPaint(block)));
            if (block.kind == MapBlockKind::Record && block.bOverRow) {
                painter.fillRect(blockRect, MapPaintOf(MapPaint::RecordOverRow).brush);
            }
            if (block.kind == MapBlockKind::Row) {
                // Placed by an offset typed but not entered yet: what 输出 would build, hatched.
                if (block.bUncommitted) {
                    painter.fillRect(blockRect, QBrush(Qt::white, Qt::BDiagPattern));
                }
                painter.setPen(Qt::white);
                // A thin block would be all outline; neighbours stay apart by their colours.
                if (blockRect.width() > kOutlineMinWidth) {
                    painter.drawRect(blockRect.adjusted(0, 0, -1, -1));
                }
            }
        }
    }

    for (std::size_t i = 0; i < m_view.blocks.size(); ++i) {
        if (m_view.blocks[i].bDiffers) {
            const QRect blockRect = BlockRect(i);
            painter.fillRect(blockRect, MapPaintOf(MapPaint::Differs).brush);
            painter.setPen(QPen(DifferenceColor(), 2));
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

    if (const MapBlock* pFocused = FocusedBlock()) {
        // Dark and light, so that it shows on every colour.
        const QRect focusedRect = BlockRect(static_cast<std::size_t>(pFocused - m_view.blocks.data()));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(focusedRect.adjusted(-1, -1, 0, 0));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(focusedRect.adjusted(0, 0, -1, -1));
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
    const int nEndWidth = fontMetrics().horizontalAdvance(
        QString::fromStdString(FormatText(texts::kFmtMapScale, static_cast<unsigned long long>(m_scale.ViewEnd()))));
    const int nNoteWidth = fontMetrics().horizontalAdvance(QString::fromUtf8(texts::kMapNotToScale));
    return QRect(band.right() - nEndWidth - kLabelGap - nNoteWidth, nTextTop, nNoteWidth, height() - nTextTop);
}

std::vector<CLayoutMapStrip::AxisLabel> CLayoutMapStrip::AxisLabels() const
{
    return ComputeAxis().labels;
}

CLayoutMapStrip::Axis CLayoutMapStrip::ComputeAxis() const
{
    // Round addresses (multiples of a power of two) in the window, or the rows' starts when not to
    // scale; the window's end always. Each label goes where it does not run into another.
    const QRect band = Band();
    const int nTextTop = band.bottom() + 2 + kTickHeight;
    const int nTextHeight = height() - nTextTop;
    const auto label = [&](std::uint64_t nAddress) {
        return QString::fromStdString(FormatText(texts::kFmtMapScale, static_cast<unsigned long long>(nAddress)));
    };
    const std::uint64_t nViewStart = m_scale.ViewStart();
    const std::uint64_t nViewEnd = m_scale.ViewEnd();
    const QString strEnd = label(nViewEnd);
    int nRightLimit = band.right() - fontMetrics().horizontalAdvance(strEnd);
    Axis axis;
    axis.ticks.push_back(band.right());
    axis.labels.push_back({strEnd, QRect(nRightLimit, nTextTop, band.right() - nRightLimit + 1, nTextHeight)});
    if (const QRect note = NoteRect(); !note.isEmpty()) {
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
        axis.ticks.push_back(x);
        const QString strLabel = label(nAddress);
        const int nLabelWidth = fontMetrics().horizontalAdvance(strLabel);
        const int nLeft = std::max(x - nLabelWidth / 2, band.left());
        if (nLeft >= nFreeFrom && nLeft + nLabelWidth + kLabelGap <= nRightLimit) {
            axis.labels.push_back({strLabel, QRect(nLeft, nTextTop, nLabelWidth, nTextHeight)});
            nFreeFrom = nLeft + nLabelWidth + kLabelGap;
        }
    }
    return axis;
}

void CLayoutMapStrip::DrawScale(QPainter& painter, const QRect& band) const
{
    painter.setPen(palette().color(QPalette::WindowText));
    const int nScaleTop = band.bottom() + 2;
    const int nTextTop = nScaleTop + kTickHeight;
    painter.drawLine(band.right(), nScaleTop, band.right(), nTextTop);
    if (const QRect note = NoteRect(); !note.isEmpty()) {
        // Said where it cannot be missed: the widths here are no sizes.
        painter.drawText(note, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(texts::kMapNotToScale));
    }
    const Axis axis = ComputeAxis();
    for (const int x : axis.ticks) {
        painter.drawLine(x, nScaleTop, x, nTextTop);
    }
    for (const AxisLabel& label : axis.labels) {
        painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignTop, label.strText);
    }
}

bool CLayoutMapStrip::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip) {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (const MapBlock* pBlock = BlockAt(pHelp->pos())) {
            ShowToolTipAbove(*this, pHelp->pos(), BlockRect(static_cast<std::size_t>(pBlock - m_view.blocks.data())), BlockText(*pBlock));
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

const MapBlock* CLayoutMapStrip::FocusedBlock() const
{
    return hasFocus() && m_focused ? &m_view.blocks.at(*m_focused) : nullptr;
}

std::vector<std::size_t> CLayoutMapStrip::KeyOrder() const
{
    std::vector<std::size_t> order(m_view.blocks.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const MapBlock& blockA = m_view.blocks[a];
        const MapBlock& blockB = m_view.blocks[b];
        return blockA.nStart != blockB.nStart ? blockA.nStart < blockB.nStart : DrawOrder(blockA.kind) < DrawOrder(blockB.kind);
    });
    return order;
}

void CLayoutMapStrip::FocusBlock(std::size_t i)
{
    m_focused = i;
    // A block the zoomed window does not show is brought to its middle.
    const MapBlock& block = m_view.blocks.at(i);
    const QRect blockRect = BlockRect(i);
    if (blockRect.isEmpty() || blockRect.right() < Band().left() || blockRect.left() > Band().right()) {
        m_scale.ZoomAround(Band().width() / 2.0, 1.0, block.nStart + (block.nEnd - block.nStart) / 2);
        emit viewChanged();
    }
    update();
    emit focusedBlockChanged();
}

void CLayoutMapStrip::StepFocus(int nSteps, bool bRowsOnly)
{
    std::vector<std::size_t> order = KeyOrder();
    if (bRowsOnly) {
        std::erase_if(order, [&](std::size_t i) { return m_view.blocks[i].kind != MapBlockKind::Row; });
    }
    if (order.empty()) {
        return;
    }
    // From a block outside the list (a record, stepping rows), the rows start from where it lies.
    auto it = m_focused ? std::find(order.begin(), order.end(), *m_focused) : order.end();
    std::ptrdiff_t nAt = 0;
    if (it != order.end()) {
        nAt = std::clamp<std::ptrdiff_t>(it - order.begin() + nSteps, 0, static_cast<std::ptrdiff_t>(order.size()) - 1);
    } else if (m_focused) {
        const std::uint64_t nFrom = m_view.blocks[*m_focused].nStart;
        const auto after = std::find_if(order.begin(), order.end(), [&](std::size_t i) { return m_view.blocks[i].nStart > nFrom; });
        nAt = std::clamp<std::ptrdiff_t>((after - order.begin()) + (nSteps > 0 ? nSteps - 1 : nSteps), 0,
                                         static_cast<std::ptrdiff_t>(order.size()) - 1);
    } else {
        nAt = nSteps > 0 ? 0 : static_cast<std::ptrdiff_t>(order.size()) - 1;
    }
    FocusBlock(order[static_cast<std::size_t>(nAt)]);
}

int CLayoutMapStrip::RowOf(const MapBlock& block) const
{
    if (block.kind == MapBlockKind::Row) {
        return block.nRow;
    }
    for (const MapBlock& row : m_view.blocks) {
        if (row.kind == MapBlockKind::Row && row.nStart <= block.nStart && block.nStart < row.nEnd) {
            return row.nRow;
        }
    }
    return 0;
}

void CLayoutMapStrip::keyPressEvent(QKeyEvent* pEvent)
{
    const auto ZoomOnFocus = [&](double dFactor) {
        // Around the focused block, where it is drawn; around the middle with none.
        const QRect focusedRect = m_focused ? BlockRect(*m_focused) : QRect();
        const int x = focusedRect.isEmpty() ? Band().center().x() : focusedRect.center().x();
        ZoomAround(QPoint(x, Band().center().y()), dFactor);
    };
    switch (pEvent->key()) {
    case Qt::Key_Right:
        StepFocus(1, false);
        break;
    case Qt::Key_Left:
        StepFocus(-1, false);
        break;
    case Qt::Key_Down:
        StepFocus(1, true);
        break;
    case Qt::Key_Up:
        StepFocus(-1, true);
        break;
    case Qt::Key_Home:
        StepFocus(-static_cast<int>(m_view.blocks.size()), false);
        break;
    case Qt::Key_End:
        StepFocus(static_cast<int>(m_view.blocks.size()), false);
        break;
    // + without Shift is = on many keyboards.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomOnFocus(kZoomPerNotch);
        break;
    case Qt::Key_Minus:
        ZoomOnFocus(1.0 / kZoomPerNotch);
        break;
    case Qt::Key_0:
        ShowWholeImage();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const int nRow = m_focused ? RowOf(m_view.blocks.at(*m_focused)) : 0; nRow > 0) {
            emit rowClicked(nRow);
        }
        break;
    default:
        QWidget::keyPressEvent(pEvent);
        return;
    }
    pEvent->accept();
}

void CLayoutMapStrip::focusInEvent(QFocusEvent* pEvent)
{
    // The window's first focus belongs to the dialog, whatever the tab order puts first; the map
    // keeps the focus over a change of window only once the user has put it here.
    if (pEvent->reason() == Qt::ActiveWindowFocusReason && !m_bChosen) {
        // Passed on by hand: focusNextChild would go through the scroll area, which scrolls the
        // window's contents to the widget it lands on.
        for (QWidget* pNext = nextInFocusChain(); pNext != this; pNext = pNext->nextInFocusChain()) {
            if (pNext->window() == window() && pNext->isVisible() && pNext->isEnabled() && (pNext->focusPolicy() & Qt::TabFocus)) {
                pNext->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
        return;
    }
    m_bChosen = true;
    if (!m_focused && !m_view.blocks.empty()) {
        m_focused = KeyOrder().front();
    }
    QWidget::focusInEvent(pEvent);
    update();
    emit focusedBlockChanged();
}

void CLayoutMapStrip::focusOutEvent(QFocusEvent* pEvent)
{
    if (pEvent->reason() != Qt::ActiveWindowFocusReason && pEvent->reason() != Qt::PopupFocusReason) {
        m_bChosen = false;
    }
    QWidget::focusOutEvent(pEvent);
    update();
    emit focusedBlockChanged();
}

}  // namespace corva
