#include "ui/ImageImportDialog.h"

#include <optional>
#include <string>

#include <QLineEdit>

#include "core/base/Texts.h"
#include "ui/FileFields.h"
#include "ui/Places.h"
#include "ui/QtText.h"
#include "ui/RecordSettingsFields.h"

namespace corva {

CImageImportDialog::CImageImportDialog(QWidget* pParent, CPlaces& places, const RecordSettings& windowSettings,
                                       std::function<bool()> mayWrite)
    : CFileTaskDialog(pParent, texts::kImportTitle, texts::kImportRun), m_places(places), m_mayWrite(std::move(mayWrite))
{
    const QString strImages = m_places.Folder(CPlaces::Kind::Output);
    m_pImage = AddFileField(texts::kCheckImageLabel, {ToQt(texts::kImageFileFilter), ToQt(texts::kAllFilesFilter)}, strImages);
    m_pWith = AddFileField(texts::kCheckWithLabel,
                           {ToQt(texts::kProjectFileFilter), ToQt(texts::kManifestFileFilter), ToQt(texts::kAllFilesFilter)},
                           strImages);
    m_pFolder = AddFileField(texts::kImportFolderLabel, {}, m_places.Folder(CPlaces::Kind::Project));
    m_pSettings = new CRecordSettingsFields(this, windowSettings);
    AddBelowFiles(m_pSettings);
    m_pSettings->GiveWayTo(*m_pWith);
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
    if (IsRunning()) {
        return;
    }
    const std::optional<std::string> image = PathInField(*m_pImage);
    const std::optional<std::string> folder = PathInField(*m_pFolder);
    if (!image || !folder) {
        m_report = {};
        m_report.strError = !image ? texts::kImportNeedsImage : texts::kImportNeedsFolder;
        ShowReport();
        return;
    }
    if (!m_mayWrite()) {
        return;
    }
    RunOffThread(
        texts::kImportRunning,
        [this, strImage = *image, with = PathInField(*m_pWith), choice = m_pSettings->Choice(), strFolder = *folder] {
            m_report = ImportImageFile(strImage, with, choice, strFolder);
        },
        [this, strFolder = ToQt(*folder)] {
            if (m_report.project) {
                m_places.RememberFolder(CPlaces::Kind::Project, strFolder);
            }
            ShowReport();
        });
}

void CImageImportDialog::ShowReport()
{
    const bool bError = !m_report.strError.empty() || m_report.lines.empty();
    QStringList lines;
    for (const std::string& strLine : m_report.lines) {
        lines << MessageText(strLine);
    }
    if (m_report.settings) {
        m_pSettings->Show(m_report.settings->settings);
    }
    ShowResult(MessageText(bError ? m_report.strError : m_report.lines.back()), lines);
    emit imported();
    if (m_report.project) {
        accept();
    }
}

}  // namespace corva
