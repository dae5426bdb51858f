#pragma once

#include "core/image/Platform.h"
#include "core/project/ImageCheckReport.h"
#include "ui/FileTaskDialog.h"

namespace corva {

class CLayoutMapStrip;
class CReadbackFieldsBox;
class CPlaces;
class CRecordSettingsFields;

// The image check of the workbench: an image, and optionally a project or a manifest whose build
// it should be. Shows inspect's records and checks, the comparison with the expected image, and
// the image's map in the same strip the window draws its own map with.
class CImageCheckDialog : public CFileTaskDialog {
    Q_OBJECT

public:
    // windowSettings: what the dialog's settings fields start with; inspect takes them, or what
    // the image's records say, when no project or manifest is given.
    CImageCheckDialog(QWidget* pParent, CPlaces& places, const RecordSettings& windowSettings);

    void SetImage(const QString& strPath);
    void SetWith(const QString& strPath);
    // The minisign public key that the manifest's signature (MANIFEST.minisig) is checked with.
    void SetPublicKey(const QString& strPath);
    // Checks the files named in the fields off the window's thread; the report is shown when it
    // is done, and checked() follows.
    void Check();
    bool IsChecking() const { return IsRunning(); }

    const ImageCheckReport& Report() const { return m_report; }
    CLayoutMapStrip& MapStrip() { return *m_pMap; }
    CRecordSettingsFields& SettingsFields() { return *m_pSettings; }
    CReadbackFieldsBox& ReadbackFields() { return *m_pReadback; }

signals:
    void checked();

private:
    void Run() override { Check(); }
    void ShowReport();

    QLineEdit* m_pImage = nullptr;
    QLineEdit* m_pWith = nullptr;
    QLineEdit* m_pPublicKey = nullptr;
    CRecordSettingsFields* m_pSettings = nullptr;
    CLayoutMapStrip* m_pMap = nullptr;
    CReadbackFieldsBox* m_pReadback = nullptr;
    ImageCheckReport m_report;
};

}  // namespace corva
