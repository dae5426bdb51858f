#pragma once

#include <functional>

#include <QDialog>
#include <QStringList>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThread;
class QVBoxLayout;

namespace corva {

// A dialog that names files, runs one task on them off the window's thread (an image may be
// large), and shows what the task found: a verdict, and the report below it. The workbench's
// image check and import stand on it; the core does the task, this only asks and shows.
class CFileTaskDialog : public QDialog {
    Q_OBJECT

public:
    // Waits for a task that still runs: it holds the files open.
    ~CFileTaskDialog() override;

    bool IsRunning() const { return m_pWorker != nullptr; }
    // The verdict and the report, as shown.
    QString ResultText() const;

protected:
    CFileTaskDialog(QWidget* pParent, const char* pszTitle, const char* pszRunButton);

    // A row of a label, a field and its browse button; empty filters ask for a folder.
    QLineEdit* AddFileField(const char* pszLabel, const QStringList& filters, const QString& strFolder);
    // Below the file rows, above the verdict.
    void AddBelowFiles(QWidget* pWidget);
    // Below the report, above the buttons; nStretch as QBoxLayout takes it.
    void AddBelowReport(QWidget* pWidget, int nStretch = 0);
    // A report of a few lines, for a dialog whose findings are shown below it.
    void ShortenReport();
    // Runs work off the window's thread, saying pszRunning meanwhile, then done on the window's
    // thread; nothing while a task runs.
    void RunOffThread(const char* pszRunning, std::function<void()> work, std::function<void()> done);
    void ShowResult(const QString& strVerdict, const QStringList& lines);

    // The run button was clicked.
    virtual void Run() = 0;
    void showEvent(QShowEvent* pEvent) override;

private:
    QVBoxLayout* m_pLayout = nullptr;
    QGridLayout* m_pFiles = nullptr;
    QLabel* m_pVerdict = nullptr;
    QPlainTextEdit* m_pResult = nullptr;
    QPushButton* m_pRun = nullptr;
    QThread* m_pWorker = nullptr;
    QLineEdit* m_pFirstField = nullptr;
    bool m_bShownBefore = false;
};

}  // namespace corva
