#include "ui/MapStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Texts.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/dialog/ImageWrite.h"
#include "ui/LayoutMapStrip.h"
#include "ui/QtText.h"

namespace corva {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressWidth = 160;

// Keeps its place while hidden, so that showing it mid-build needs no new layout and the window
// keeps its size.
void KeepPlaceWhenHidden(QWidget& widget)
{
    QSizePolicy policy = widget.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget.setSizePolicy(policy);
    widget.hide();
}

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
    KeepPlaceWhenHidden(*m_pProgress);
    m_pProgressText = new QLabel(pStatusRow);
    m_pProgressText->setTextFormat(Qt::PlainText);
    // Wide enough for the longest text, so that the numbers do not push the bar about.
    m_pProgressText->setMinimumWidth(m_pProgressText->fontMetrics().horizontalAdvance(
        ToQt(ImageWriteProgressText(0xFFFFFFFFULL, 0xFFFFFFFFULL, 400))));
    m_pProgressText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    KeepPlaceWhenHidden(*m_pProgressText);
    m_pCancel = new QPushButton(ToQt(texts::kButtonCancel), pStatusRow);
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        // Taken: the write stops after its chunk, or is already putting a complete image in place.
        m_pCancel->setEnabled(false);
        emit cancelClicked();
    });
    KeepPlaceWhenHidden(*m_pCancel);
    pStatusLayout->addWidget(m_pStatus, 1);
    pStatusLayout->addWidget(m_pProgressText);
    pStatusLayout->addWidget(m_pProgress);
    pStatusLayout->addWidget(m_pCancel);
    layout.addWidget(pStatusRow);
}

QString CMapStatusLine::StatusText() const
{
    return m_pStatus->text();
}

void CMapStatusLine::Refresh(const CCorvaLogic& logic, const QStringList& leading)
{
    m_pProgress->hide();
    m_pProgressText->hide();
    m_pCancel->hide();
    const LayoutMapView view = MakeLayoutMapView(logic);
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
