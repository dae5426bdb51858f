#include "ui/MapStatusLine.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/dialog/OutputWriteJob.h"
#include "ui/LayoutMapStrip.h"
#include "ui/QtText.h"

namespace corva {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressWidth = 160;

}  // namespace

// The status text in one line, cut short to the width it is given; it asks for no width, so a
// long text never widens the window. The whole text, its lines apart, is the tooltip.
class CElidedStatus : public QLabel {
public:
    explicit CElidedStatus(QWidget* pParent) : QLabel(pParent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The line shown may be cut short: the whole text, digests and paths whole, is copied.
        auto* pCopy = new QAction(ToQt(texts::kStatusCopyAll), this);
        connect(pCopy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(m_strFull); });
        addAction(pCopy);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    const QString& FullText() const { return m_strFull; }

    void SetFullText(const QString& strText)
    {
        m_strFull = strText;
        setToolTip(strText);
        Elide();
    }

    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override
    {
        QLabel::resizeEvent(pEvent);
        Elide();
    }

private:
    void Elide()
    {
        QString strLine = m_strFull;
        strLine.replace(QLatin1Char('\n'), ToQt(texts::kStatusLineJoin));
        setText(fontMetrics().elidedText(strLine, Qt::ElideRight, contentsRect().width()));
    }

    QString m_strFull;
};

CMapStatusLine::CMapStatusLine(QWidget& window, QVBoxLayout& mapLayout, QStatusBar& statusBar) : QObject(&window)
{
    m_pMap = new CLayoutMapStrip(&window);
    mapLayout.addWidget(m_pMap);

    m_pStatus = new CElidedStatus(&statusBar);
    m_pStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pBuilt = new CElidedStatus(&statusBar);
    // Paths and hashes are copied from here; the tooltip holds them whole.
    m_pBuilt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pBuilt->hide();
    // While the keyboard is on the map, the block it is on, as its tooltip says it.
    m_pFocusedBlock = new CElidedStatus(&statusBar);
    m_pFocusedBlock->hide();
    connect(m_pMap, &CLayoutMapStrip::focusedBlockChanged, this, &CMapStatusLine::ShowFocusedBlock);
    m_pProgress = new QProgressBar(&statusBar);
    m_pProgress->setRange(0, kProgressSteps);
    m_pProgress->setFixedWidth(kProgressWidth);
    m_pProgress->setMaximumHeight(m_pStatus->sizeHint().height());
    // Hidden until a build runs; shown, they take their room from the status text, which is cut
    // short to what is left, so the window keeps its size.
    m_pProgress->hide();
    m_pProgressText = new QLabel(&statusBar);
    m_pProgressText->setTextFormat(Qt::PlainText);
    // Wide enough for the longest text, so that the numbers do not push the bar about.
    m_pProgressText->setMinimumWidth(m_pProgressText->fontMetrics().horizontalAdvance(
        ToQt(ImageWriteProgressText(0xFFFFFFFFULL, 0xFFFFFFFFULL, 400))));
    m_pProgressText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pProgressText->hide();
    m_pCancel = new QPushButton(ToQt(texts::kButtonCancel), &statusBar);
    m_pCancel->setAutoDefault(false);
    m_pCancel->setFocusPolicy(Qt::NoFocus);
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        // Taken: the write stops after its chunk, or is already putting a complete image in place.
        m_pCancel->setEnabled(false);
        emit cancelClicked();
    });
    m_pCancel->hide();

    m_pFitToRows = new QToolButton(&statusBar);
    m_pFitToRows->setText(ToQt(texts::kMapFitToRows));
    m_pFitToRows->setToolTip(ToQt(texts::kMapViewTip));
    m_pFitToRows->setCheckable(true);
    m_pFitToRows->setAutoRaise(true);
    // Clicked, or the map's own keys; no stop of their own in the tab order.
    m_pFitToRows->setFocusPolicy(Qt::NoFocus);
    connect(m_pFitToRows, &QToolButton::toggled, m_pMap, &CLayoutMapStrip::SetFitToRows);
    m_pWholeImage = new QToolButton(&statusBar);
    m_pWholeImage->setText(ToQt(texts::kMapWholeImage));
    m_pWholeImage->setToolTip(ToQt(texts::kMapViewTip));
    m_pWholeImage->setAutoRaise(true);
    m_pWholeImage->setFocusPolicy(Qt::NoFocus);
    m_pWholeImage->setEnabled(false);
    connect(m_pWholeImage, &QToolButton::clicked, m_pMap, &CLayoutMapStrip::ShowWholeImage);
    connect(m_pMap, &CLayoutMapStrip::viewChanged, this, [this] { m_pWholeImage->setEnabled(m_pMap->Scale().IsZoomed()); });

    statusBar.setSizeGripEnabled(false);
    statusBar.addWidget(m_pFocusedBlock, 1);
    statusBar.addWidget(m_pStatus, 1);
    statusBar.addWidget(m_pBuilt, 1);
    statusBar.addPermanentWidget(m_pProgressText);
    statusBar.addPermanentWidget(m_pProgress);
    statusBar.addPermanentWidget(m_pCancel);
    statusBar.addPermanentWidget(m_pFitToRows);
    statusBar.addPermanentWidget(m_pWholeImage);
}

QString CMapStatusLine::StatusText() const
{
    QStringList parts;
    for (const QString& strPart : {m_pStatus->FullText(), BuiltText()}) {
        if (!strPart.isEmpty()) {
            parts << strPart;
        }
    }
    return parts.join(QLatin1Char('\n'));
}

QString CMapStatusLine::FocusedBlockText() const
{
    return m_pFocusedBlock->isVisibleTo(m_pFocusedBlock->parentWidget()) ? m_pFocusedBlock->FullText() : QString();
}

void CMapStatusLine::ShowFocusedBlock()
{
    const MapBlock* pBlock = m_pMap->FocusedBlock();
    m_pFocusedBlock->SetFullText(pBlock ? CLayoutMapStrip::BlockLine(*pBlock) : QString());
    m_pFocusedBlock->setVisible(pBlock != nullptr);
}

QString CMapStatusLine::WarningText() const
{
    return m_strWarnings;
}

QString CMapStatusLine::BuiltText() const
{
    return m_pBuilt->isVisibleTo(m_pBuilt->parentWidget()) ? m_pBuilt->FullText() : QString();
}

void CMapStatusLine::Refresh(const CCorvaLogic& logic, const IWindowServices& wnd, const QStringList& others)
{
    m_pProgress->hide();
    m_pProgressText->hide();
    m_pCancel->hide();
    const LayoutMapView view = PreviewLayoutMapView(logic, wnd);
    QStringList lines;
    for (const Message& note : view.notes) {
        lines << ToQt(note.strChinese);
    }
    // The mark and the count stay in sight however short the line is cut.
    m_strWarnings = lines.isEmpty() ? QString()
                                    : ToQt(FormatText(texts::kFmtStatusWarnings, static_cast<int>(lines.size()))) +
                                          lines.join(QLatin1Char('\n'));
    QStringList all;
    if (!m_strWarnings.isEmpty()) {
        all << m_strWarnings;
    }
    all << others;
    m_pStatus->SetFullText(all.join(QLatin1Char('\n')));
    m_pStatus->setVisible(!all.isEmpty() || m_pBuilt->isHidden());
    m_pMap->SetView(view);
    m_pWholeImage->setEnabled(m_pMap->Scale().IsZoomed());
}

void CMapStatusLine::ShowBuilt(const QString& strBuilt, bool bCurrent)
{
    m_bBuiltCurrent = !strBuilt.isEmpty() && bCurrent;
    m_pBuilt->SetFullText(strBuilt);
    m_pBuilt->setVisible(!strBuilt.isEmpty());
    // Dimmed, not gone: the path and digest of what was written can still be copied.
    QPalette palette = m_pBuilt->parentWidget()->palette();
    if (!m_bBuiltCurrent) {
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    }
    m_pBuilt->setPalette(palette);
    m_pStatus->setVisible(!m_pStatus->FullText().isEmpty() || strBuilt.isEmpty());
}

void CMapStatusLine::ShowProgress(std::uint64_t nDone, std::uint64_t nTotal)
{
    const int nValue = nTotal == 0 ? kProgressSteps : static_cast<int>(nDone * kProgressSteps / nTotal);
    m_pProgress->setValue(nValue);
    m_pProgress->show();
    m_pProgressText->setText(ToQt(ImageWriteProgressText(nDone, nTotal, static_cast<std::uint64_t>(
                                                             m_writeClock.isValid() ? m_writeClock.elapsed() : 0))));
    m_pProgressText->show();
}

void CMapStatusLine::BeginWrite()
{
    m_writeClock.start();
    m_pCancel->setEnabled(true);
    m_pCancel->show();
}

void CMapStatusLine::EndWrite()
{
    m_writeClock.invalidate();
    m_pCancel->hide();
}

QString CMapStatusLine::ProgressText() const
{
    return m_pProgressText->isVisible() ? m_pProgressText->text() : QString();
}

}  // namespace corva
