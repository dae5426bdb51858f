#include "ui/ImageImportDialog.h"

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
#include "ui/Places.h"
#include "ui/QtText.h"

namespace corva {

namespace {

constexpr int kResultMinWidth = 640;
constexpr int kResultMinHeight = 240;

std::string NativePath(const QString& strPath)
{
    return QDir::toNativeSeparators(strPath).toStdString();
}

}  // namespace

CImageImportDialog::CImageImportDialog(QWidget* pParent, CPlaces& places, std::function<RecordSettings()> windowSettings)
    : QDialog(pParent), m_places(places), m_windowSettings(std::move(windowSettings))
{
    setWindowTitle(ToQt(texts::kImportTitle));
    auto* pLayout = new QVBoxLayout(this);

    auto* pFiles = new QGridLayout;
    const QString strImages = m_places.Folder(CPlaces::Kind::Output);
    m_pImage = AddFileField(this, *pFiles, 0, texts::kCheckImageLabel,
                 {ToQt(texts::kImageFileFilter), ToQt(texts::kAllFilesFilter)}, strImages);
    m_pWith = AddFileField(this, *pFiles, 1, texts::kCheckWithLabel,
                 {ToQt(texts::kProjectFileFilter), ToQt(texts::kManifestFileFilter), ToQt(texts::kAllFilesFilter)},
                 strImages);
    m_pFolder = AddFileField(this, *pFiles, 2, texts::kImportFolderLabel, {}, m_places.Folder(CPlaces::Kind::Project));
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

    auto* pButtons = new QDialogButtonBox(this);
    m_pImport = pButtons->addButton(ToQt(texts::kImportRun), QDialogButtonBox::ActionRole);
    m_pImport->setDefault(true);
    QPushButton* pClose = pButtons->addButton(ToQt(texts::kCheckClose), QDialogButtonBox::RejectRole);
    pClose->setAutoDefault(false);
    connect(m_pImport, &QPushButton::clicked, this, &CImageImportDialog::Import);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

CImageImportDialog::~CImageImportDialog()
{
    if (m_pWorker) {
        m_pWorker->wait();
    }
}

void CImageImportDialog::SetImage(const QString& strPath)
{
    m_pImage->setText(strPath);
}

void CImageImportDialog::SetWith(const QString& strPath)
{
    m_pWith->setText(strPath);
}

void CImageImportDialog::SetFolder(const QString& strPath)
{
    m_pFolder->setText(strPath);
}

void CImageImportDialog::Import()
{
    if (m_pWorker) {
        return;
    }
    const QString strImage = m_pImage->text().trimmed();
    const QString strFolder = m_pFolder->text().trimmed();
    if (strImage.isEmpty() || strFolder.isEmpty()) {
        m_report = {};
        m_report.strError = strImage.isEmpty() ? texts::kImportNeedsImage : texts::kImportNeedsFolder;
        ShowReport();
        return;
    }
    std::optional<std::string> with;
    if (const QString strWith = m_pWith->text().trimmed(); !strWith.isEmpty()) {
        with = NativePath(strWith);
    }
    const std::string strImagePath = NativePath(strImage);
    const std::string strFolderPath = NativePath(strFolder);
    const RecordSettings settings = m_windowSettings();
    m_pImport->setEnabled(false);
    m_pVerdict->setText(ToQt(texts::kImportRunning));
    // The worker only writes the report; the window reads it once the worker has finished.
    m_pWorker = QThread::create([this, strImagePath, with, settings, strFolderPath] {
        m_report = ImportImageFile(strImagePath, with, settings, strFolderPath);
    });
    connect(m_pWorker, &QThread::finished, this, [this, strFolder] {
        m_pWorker->deleteLater();
        m_pWorker = nullptr;
        m_pImport->setEnabled(true);
        if (m_report.project) {
            m_places.RememberFolder(CPlaces::Kind::Project, strFolder);
        }
        ShowReport();
    });
    m_pWorker->start();
}

void CImageImportDialog::ShowReport()
{
    const bool bError = !m_report.strError.empty() || m_report.lines.empty();
    m_pVerdict->setText(MessageText(bError ? m_report.strError : m_report.lines.back()));
    QStringList lines;
    for (const std::string& strLine : m_report.lines) {
        lines << MessageText(strLine);
    }
    m_pResult->setPlainText(lines.join(QLatin1Char('\n')));
    emit imported();
    if (m_report.project) {
        accept();
    }
}

QString CImageImportDialog::ResultText() const
{
    return m_pVerdict->text() + QLatin1Char('\n') + m_pResult->toPlainText();
}

}  // namespace corva
