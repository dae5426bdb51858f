#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "core/image/Platform.h"
#include "core/project/ImageImport.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace corva {

class CPlaces;

// The import of an image: the image, optionally its manifest or project, and the folder its rows
// and project go to. The core takes the image apart and checks that the project builds it again;
// this asks for the files and shows the report. Accepted once a project was written.
class CImageImportDialog : public QDialog {
    Q_OBJECT

public:
    // windowSettings: the platform and settings the image's own records are read with when no
    // manifest or project is given.
    CImageImportDialog(QWidget* pParent, CPlaces& places, std::function<RecordSettings()> windowSettings);
    // Waits for an import that still runs: it writes into the folder.
    ~CImageImportDialog() override;

    void SetImage(const QString& strPath);
    void SetWith(const QString& strPath);
    void SetFolder(const QString& strPath);
    // Imports off the window's thread, since an image may be large; imported() follows.
    void Import();
    bool IsImporting() const { return m_pWorker != nullptr; }

    const ImageImportReport& Report() const { return m_report; }
    QString ResultText() const;

signals:
    void imported();

private:
    void ShowReport();

    CPlaces& m_places;
    std::function<RecordSettings()> m_windowSettings;
    QLineEdit* m_pImage = nullptr;
    QLineEdit* m_pWith = nullptr;
    QLineEdit* m_pFolder = nullptr;
    QLabel* m_pVerdict = nullptr;
    QPlainTextEdit* m_pResult = nullptr;
    QPushButton* m_pImport = nullptr;
    QThread* m_pWorker = nullptr;
    ImageImportReport m_report;
};

}  // namespace corva
