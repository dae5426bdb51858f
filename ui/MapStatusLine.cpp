#include "ui/MapStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/dialog/DialogLayoutMap.h"
#include "ui/LayoutMapStrip.h"
#include "ui/QtText.h"

namespace corva {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressWidth = 160;

}  // namespace

CMapStatusLine::CMapStatusLine(QWidget& window, QVBoxLayout& layout) : QObject(&window)
{
    m_pMap = new CLayoutMapStrip(&window);
    layout.addWidget(m_pMap);

    auto* pStatusRow = new QWidget(&window);
    auto* pStatusLayout = new QHBoxLayout(pStatusRow);
    pStatusLayout->setContentsMargins(6, 0, 6, 4);
    m_pStatus = new QLabel(pStatusRow);
    m_pStatus->setTextFormat(Qt::PlainText);
    m_pStatus->setWordWrap(true);
    m_pProgress = new QProgressBar(pStatusRow);
    m_pProgress->setRange(0, kProgressSteps);
    m_pProgress->setFixedWidth(kProgressWidth);
    // The bar keeps its place while hidden, so showing it mid-build needs no new layout.
    QSizePolicy policy = m_pProgress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_pProgress->setSizePolicy(policy);
    m_pProgress->hide();
    pStatusLayout->addWidget(m_pStatus, 1);
    pStatusLayout->addWidget(m_pProgress);
    layout.addWidget(pStatusRow);
}

QString CMapStatusLine::StatusText() const
{
    return m_pStatus->text();
}

void CMapStatusLine::Refresh(const CCorvaLogic& logic, const IWindowServices& wnd, const QStringList& leading)
{
    m_pProgress->hide();
    const LayoutMapView view = PreviewLayoutMapView(logic, wnd);
    QStringList lines = leading;
    for (const std::string& strNote : view.notes) {
        lines << ToQt(strNote);
    }
    m_pStatus->setText(lines.join(QLatin1Char('\n')));
    m_pMap->SetView(view);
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
