#include "ui/ImageCheckDialog.h"

#include <optional>
#include <string>

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "core/base/Texts.h"
#include "ui/FileFields.h"
#include "ui/LayoutMapStrip.h"
#include "ui/Places.h"
#include "ui/QtText.h"

namespace corva {

namespace {

constexpr int kResultMinWidth = 640;
constexpr int kResultMinHeight = 320;

void AddLines(QStringList& lines, const std::vector<std::string>& texts)
{
    for (const std::string& str : texts) {
        lines << MessageText(str);
    }
}

}  // namespace

CImageCheckDialog::CImageCheckDialog(QWidget* pParent, CPlaces& places, std::function<RecordSettings()> windowSettings)
    : QDialog(pParent), m_places(places), m_windowSettings(std::move(windowSettings))
{
    setWindowTitle(ToQt(texts::kCheckImageTitle));
    auto* pLayout = new QVBoxLayout(this);

    auto* pFiles = new QGridLayout;
    const QStringList imageFilters = {ToQt(texts::kImageFileFilter), ToQt(texts::kAllFilesFilter)};
    const QStringList withFilters = {ToQt(texts::kProjectFileFilter), ToQt(texts::kManifestFileFilter),
                                     ToQt(texts::kAllFilesFilter)};
    const QString strFolder = m_places.Folder(CPlaces::Kind::Output);
    m_pImage = AddFileField(this, *pFiles, 0, texts::kCheckImageLabel, imageFilters, strFolder);
    m_pWith = AddFileField(this, *pFiles, 1, texts::kCheckWithLabel, withFilters, strFolder);
    pLayout->addLayout(pFiles);

    m_pVerdict = new QLabel(this);
    m_pVerdict->setTextFormat(Qt::PlainText);
    m_pVerdict->setWordWrap(true);
    pLayout->addWidget(m_pVerdict);
    m_pResult = new QPlainTextEdit(this);
    m_pResult->setReadOnly(true);
    m_pResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pResult->setMinimumSize(kResultMinWidth, kResultMinHeight);
    pLayout->addWidget(m_pResult, 1);
    m_pMap = new CLayoutMapStrip(this);
    pLayout->addWidget(m_pMap);

    auto* pButtons = new QDialogButtonBox(this);
    m_pCheck = pButtons->addButton(ToQt(texts::kCheckRun), QDialogButtonBox::ActionRole);
    m_pCheck->setDefault(true);
    QPushButton* pClose = pButtons->addButton(ToQt(texts::kCheckClose), QDialogButtonBox::RejectRole);
    pClose->setAutoDefault(false);
    connect(m_pCheck, &QPushButton::clicked, this, &CImageCheckDialog::Check);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

void CImageCheckDialog::SetImage(const QString& strPath)
{
    m_pImage->setText(strPath);
}

void CImageCheckDialog::SetWith(const QString& strPath)
{
    m_pWith->setText(strPath);
}

CImageCheckDialog::~CImageCheckDialog()
{
    if (m_pWorker) {
        m_pWorker->wait();
    }
}

void CImageCheckDialog::Check()
{
    if (m_pWorker) {
        return;
    }
    const QString strImage = m_pImage->text().trimmed();
    if (strImage.isEmpty()) {
        m_report = {};
        m_report.strError = texts::kCheckNeedsImage;
        ShowReport();
        return;
    }
    const std::string strImagePath = QDir::toNativeSeparators(strImage).toStdString();
    std::optional<std::string> with;
    if (const QString strWith = m_pWith->text().trimmed(); !strWith.isEmpty()) {
        with = QDir::toNativeSeparators(strWith).toStdString();
    }
    const RecordSettings settings = m_windowSettings();
    m_pCheck->setEnabled(false);
    m_pVerdict->setText(ToQt(texts::kCheckRunning));
    // The worker only writes the report; the window reads it once the worker has finished.
    m_pWorker = QThread::create([this, strImagePath, with, settings] { m_report = CheckImageFile(strImagePath, with, settings); });
    connect(m_pWorker, &QThread::finished, this, [this] {
        m_pWorker->deleteLater();
        m_pWorker = nullptr;
        m_pCheck->setEnabled(true);
        ShowReport();
    });
    m_pWorker->start();
}

void CImageCheckDialog::ShowReport()
{
    QStringList verdict;
    QStringList lines;
    if (!m_report.strError.empty()) {
        verdict << MessageText(m_report.strError);
    } else {
        // The comparison's first line says what was expected, its second what was found.
        if (m_report.verifyLines.size() >= 2) {
            verdict << MessageText(m_report.verifyLines[1]);
        }
        verdict << MessageText(m_report.inspectLines.back());
        lines << ToQt(texts::kCheckInspectHeading);
        AddLines(lines, m_report.inspectLines);
        if (!m_report.verifyLines.empty()) {
            lines << QString() << ToQt(texts::kCheckVerifyHeading);
            AddLines(lines, m_report.verifyLines);
        }
    }
    m_pVerdict->setText(verdict.join(QLatin1Char('\n')));
    m_pResult->setPlainText(lines.join(QLatin1Char('\n')));
    m_pMap->SetView(m_report.map);
    emit checked();
}

QString CImageCheckDialog::ResultText() const
{
    return m_pVerdict->text() + QLatin1Char('\n') + m_pResult->toPlainText();
}

}  // namespace corva
