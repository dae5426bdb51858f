#include "ui/MapStatusLine.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Texts.h"
#include "core/dialog/DialogLayoutMap.h"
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
    m_pProgress = new QProgressBar(&statusBar);
    m_pProgress->setRange(0, kProgressSteps);
    m_pProgress->setFixedWidth(kProgressWidth);
    m_pProgress->setMaximumHeight(m_pStatus->sizeHint().height());
    // The bar keeps its place while hidden, so showing it mid-build needs no new layout.
    QSizePolicy policy = m_pProgress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_pProgress->setSizePolicy(policy);
    m_pProgress->hide();

    m_pFitToRows = new QToolButton(&statusBar);
    m_pFitToRows->setText(ToQt(texts::kMapFitToRows));
    m_pFitToRows->setToolTip(ToQt(texts::kMapViewTip));
    m_pFitToRows->setCheckable(true);
    m_pFitToRows->setAutoRaise(true);
    // The map is worked with the mouse; the dialog's tab order stays the template's.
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
    statusBar.addWidget(m_pStatus, 1);
    statusBar.addPermanentWidget(m_pProgress);
    statusBar.addPermanentWidget(m_pFitToRows);
    statusBar.addPermanentWidget(m_pWholeImage);
}

QString CMapStatusLine::StatusText() const
{
    return m_pStatus->FullText();
}

void CMapStatusLine::Refresh(const CCorvaLogic& logic, const IWindowServices& wnd, const QStringList& leading)
{
    m_pProgress->hide();
    const LayoutMapView view = PreviewLayoutMapView(logic, wnd);
    QStringList lines = leading;
    for (const std::string& strNote : view.notes) {
        lines << ToQt(strNote);
    }
    m_pStatus->SetFullText(lines.join(QLatin1Char('\n')));
    m_pMap->SetView(view);
    m_pWholeImage->setEnabled(m_pMap->Scale().IsZoomed());
}

void CMapStatusLine::ShowProgress(std::uint64_t nDone, std::uint64_t nTotal)
{
    const int nValue = nTotal == 0 ? kProgressSteps : static_cast<int>(nDone * kProgressSteps / nTotal);
    if (m_pProgress->isHidden()) {
        m_pProgress->setValue(0);
        m_pProgress->show();
    }
    if (nValue != m_pProgress->value()) {
        m_pProgress->setValue(nValue);
        // Painted now: the build handles no events until it ends.
        m_pProgress->repaint();
    }
}

}  // namespace corva
