#include "ui/ImageCheckDialog.h"

#include <optional>
#include <string>

#include <QLineEdit>

#include "core/base/Texts.h"
#include "core/project/SignedImageCheck.h"
#include "ui/FileFields.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapLegend.h"
#include "ui/Places.h"
#include "ui/QtText.h"
#include "ui/ReadbackFieldsBox.h"
#include "ui/RecordSettingsFields.h"

namespace corva {

namespace {

void AddLines(QStringList& lines, const std::vector<std::string>& texts)
{
    for (const std::string& str : texts) {
        lines << MessageText(str);
    }
}

}  // namespace

CImageCheckDialog::CImageCheckDialog(QWidget* pParent, CPlaces& places, const RecordSettings& windowSettings)
    : CFileTaskDialog(pParent, texts::kCheckImageTitle, texts::kCheckRun)
{
    const QString strFolder = places.Folder(CPlaces::Kind::Output);
    m_pImage = AddFileField(texts::kCheckImageLabel, {ToQt(texts::kImageFileFilter), ToQt(texts::kAllFilesFilter)}, strFolder);
    m_pWith = AddFileField(texts::kCheckWithLabel,
                           {ToQt(texts::kProjectFileFilter), ToQt(texts::kManifestFileFilter), ToQt(texts::kAllFilesFilter)},
                           strFolder);
    m_pPublicKey = AddFileField(texts::kCheckImagePublicKey, {ToQt(texts::kPublicKeyFileFilter), ToQt(texts::kAllFilesFilter)},
                                strFolder);
    m_pSettings = new CRecordSettingsFields(this, windowSettings);
    AddBelowFiles(m_pSettings);
    m_pSettings->GiveWayTo(*m_pWith);
    m_pReadback = new CReadbackFieldsBox(this);
    AddBelowFiles(m_pReadback);
    m_pMap = new CLayoutMapStrip(this);
    AddBelowReport(m_pMap);
    AddBelowReport(new CMapLegend(this, CLayoutMapStrip::Legend(false)));
}

void CImageCheckDialog::SetImage(const QString& strPath)
{
    m_pImage->setText(strPath);
}

void CImageCheckDialog::SetWith(const QString& strPath)
{
    m_pWith->setText(strPath);
}

void CImageCheckDialog::SetPublicKey(const QString& strPath)
{
    m_pPublicKey->setText(strPath);
}

void CImageCheckDialog::Check()
{
    if (IsRunning()) {
        return;
    }
    const std::optional<std::string> image = PathInField(*m_pImage);
    if (!image) {
        m_report = {};
        m_report.strError = texts::kCheckNeedsImage;
        ShowReport();
        return;
    }
    // 回读校验: the fields are read before the work starts, and a field that cannot be is the report.
    const std::optional<ReadbackFieldsResult> readback = m_pReadback->Fields();
    if (readback && !readback->options) {
        m_report = {};
        m_report.strError = readback->strError;
        ShowReport();
        return;
    }
    RunOffThread(
        texts::kCheckRunning,
        [this, strImage = *image, with = PathInField(*m_pWith), publicKey = PathInField(*m_pPublicKey),
         choice = m_pSettings->Choice(), options = readback ? readback->options : std::nullopt] {
            m_report = CheckSignedImageFile(strImage, with, publicKey, choice, options);
        },
        [this] { ShowReport(); });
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
    if (m_report.settings) {
        m_pSettings->Show(m_report.settings->settings);
        verdict.prepend(MessageText(ChosenSettingsLine(*m_report.settings)));
    }
    ShowResult(verdict.join(QLatin1Char('\n')), lines);
    m_pMap->SetView(m_report.map);
    emit checked();
}

}  // namespace corva
