#include "ui/FileTaskDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "core/base/Texts.h"
#include "ui/FileFields.h"
#include "ui/QtText.h"

namespace corva {

namespace {

constexpr int kResultMinWidth = 640;
constexpr int kResultMinHeight = 280;
constexpr int kShortReportLines = 4;

}  // namespace

CFileTaskDialog::CFileTaskDialog(QWidget* pParent, const char* pszTitle, const char* pszRunButton) : QDialog(pParent)
{
    setWindowTitle(ToQt(pszTitle));
    m_pLayout = new QVBoxLayout(this);
    m_pFiles = new QGridLayout;
    m_pLayout->addLayout(m_pFiles);

    m_pVerdict = new QLabel(this);
    // Plain text keeps a < in a message from being read as markup.
    m_pVerdict->setTextFormat(Qt::PlainText);
    m_pVerdict->setWordWrap(true);
    m_pLayout->addWidget(m_pVerdict);
    m_pResult = new QPlainTextEdit(this);
    m_pResult->setReadOnly(true);
    m_pResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pResult->setMinimumSize(kResultMinWidth, kResultMinHeight);
    m_pLayout->addWidget(m_pResult, 1);

    auto* pButtons = new QDialogButtonBox(this);
    m_pRun = pButtons->addButton(ToQt(pszRunButton), QDialogButtonBox::ActionRole);
    m_pRun->setDefault(true);
    QPushButton* pClose = pButtons->addButton(ToQt(texts::kCheckClose), QDialogButtonBox::RejectRole);
    pClose->setAutoDefault(false);
    connect(m_pRun, &QPushButton::clicked, this, [this] { Run(); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_pLayout->addWidget(pButtons);
}

CFileTaskDialog::~CFileTaskDialog()
{
    if (m_pWorker) {
        m_pWorker->wait();
    }
}

QLineEdit* CFileTaskDialog::AddFileField(const char* pszLabel, const QStringList& filters, const QString& strFolder)
{
    QLineEdit* pField = corva::AddFileField(this, *m_pFiles, m_pFiles->rowCount(), pszLabel, filters, strFolder);
    if (!m_pFirstField) {
        m_pFirstField = pField;
    }
    return pField;
}

void CFileTaskDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // What is typed first goes into the first file's name.
    if (m_pFirstField && !m_bShownBefore) {
        m_pFirstField->setFocus(Qt::OtherFocusReason);
    }
    m_bShownBefore = true;
}

void CFileTaskDialog::AddBelowFiles(QWidget* pWidget)
{
    m_pLayout->insertWidget(m_pLayout->indexOf(m_pVerdict), pWidget);
}

void CFileTaskDialog::AddBelowReport(QWidget* pWidget, int nStretch)
{
    m_pLayout->insertWidget(m_pLayout->count() - 1, pWidget, nStretch);
}

void CFileTaskDialog::ShortenReport()
{
    m_pResult->setMinimumHeight(m_pResult->fontMetrics().lineSpacing() * kShortReportLines + 2 * m_pResult->frameWidth() +
                                static_cast<int>(2 * m_pResult->document()->documentMargin()));
    m_pLayout->setStretchFactor(m_pResult, 0);
}

void CFileTaskDialog::RunOffThread(const char* pszRunning, std::function<void()> work, std::function<void()> done)
{
    if (m_pWorker) {
        return;
    }
    m_pRun->setEnabled(false);
    m_pVerdict->setText(ToQt(pszRunning));
    // The worker only writes what work writes; done reads it once the worker has finished.
    m_pWorker = QThread::create(std::move(work));
    // Connected before start, so that a quick task's end is not missed. With this as the context,
    // the lambda runs on the window's thread. It clears m_pWorker before done, so done already
    // finds IsRunning() false.
    connect(m_pWorker, &QThread::finished, this, [this, done = std::move(done)] {
        m_pWorker->deleteLater();
        m_pWorker = nullptr;
        m_pRun->setEnabled(true);
        done();
    });
    m_pWorker->start();
}

void CFileTaskDialog::ShowResult(const QString& strVerdict, const QStringList& lines)
{
    m_pVerdict->setText(strVerdict);
    m_pResult->setPlainText(lines.join(QLatin1Char('\n')));
}

QString CFileTaskDialog::ResultText() const
{
    return m_pVerdict->text() + QLatin1Char('\n') + m_pResult->toPlainText();
}

}  // namespace corva
