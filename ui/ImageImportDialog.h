#pragma once

#include <functional>

#include "core/image/Platform.h"
#include "core/project/ImageImport.h"
#include "ui/FileTaskDialog.h"

namespace corva {

class CPlaces;
class CRecordSettingsFields;

// The import of an image: the image, optionally its manifest or project, and the folder its rows
// and project go to. The core takes the image apart and checks that the project builds it again.
// Accepted once a project was written.
class CImageImportDialog : public CFileTaskDialog {
    Q_OBJECT

public:
    // windowSettings: what the dialog's settings fields start with; the image's own records are
    // read with them, or with what the records themselves say, when no manifest or project is
    // given. mayWrite asks, before anything is written, whatever the window
    // needs answered first (its unsaved work); false leaves every file as it is.
    CImageImportDialog(QWidget* pParent, CPlaces& places, const RecordSettings& windowSettings,
                       std::function<bool()> mayWrite);

    void SetImage(const QString& strPath);
    void SetWith(const QString& strPath);
    void SetFolder(const QString& strPath);
    // Imports off the window's thread, since an image may be large; imported() follows.
    void Import();

    const ImageImportReport& Report() const { return m_report; }
    CRecordSettingsFields& SettingsFields() { return *m_pSettings; }

signals:
    void imported();

private:
    void Run() override { Import(); }
    void ShowReport();

    CPlaces& m_places;
    std::function<bool()> m_mayWrite;
    QLineEdit* m_pImage = nullptr;
    QLineEdit* m_pWith = nullptr;
    QLineEdit* m_pFolder = nullptr;
    CRecordSettingsFields* m_pSettings = nullptr;
    ImageImportReport m_report;
};

}  // namespace corva
