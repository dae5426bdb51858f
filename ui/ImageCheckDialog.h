#pragma once

#include <functional>

#include <QDialog>

#include "core/image/Platform.h"
#include "core/project/ImageCheckReport.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace corva {

class CLayoutMapStrip;
class CPlaces;

// The image check of the workbench: an image, and optionally a project or a manifest whose build
// it should be. Shows inspect's records and checks, the comparison with the expected image, and
// the image's map in the same strip the window draws its own map with. The core decides; this
// asks for the files and shows the report.
class CImageCheckDialog : public QDialog {
    Q_OBJECT

public:
    // windowSettings: the platform and settings inspect takes when no project or manifest is given.
    CImageCheckDialog(QWidget* pParent, CPlaces& places, std::function<RecordSettings()> windowSettings);
    // Waits for a check that still runs: it holds the files open.
    ~CImageCheckDialog() override;

    void SetImage(const QString& strPath);
    void SetWith(const QString& strPath);
    // Checks the files named in the fields off the window's thread, since an image may be large;
    // the report is shown when it is done, and checked() follows.
    void Check();
    bool IsChecking() const { return m_pWorker != nullptr; }

    const ImageCheckReport& Report() const { return m_report; }
    QString ResultText() const;
    CLayoutMapStrip& MapStrip() { return *m_pMap; }

signals:
    void checked();

private:
    void ShowReport();

    CPlaces& m_places;
    std::function<RecordSettings()> m_windowSettings;
    QLineEdit* m_pImage = nullptr;
    QLineEdit* m_pWith = nullptr;
    QLabel* m_pVerdict = nullptr;
    QPlainTextEdit* m_pResult = nullptr;
    CLayoutMapStrip* m_pMap = nullptr;
    QPushButton* m_pCheck = nullptr;
    QThread* m_pWorker = nullptr;
    ImageCheckReport m_report;
};

}  // namespace corva
