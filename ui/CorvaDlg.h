#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QDialog>

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/DialogTemplate.h"
#include "core/dialog/UserActions.h"
#include "core/dialog/WindowServices.h"
#include "ui/DialogUnits.h"

class QThread;
class QTimer;

namespace corva {

// The main dialog: its controls are made from dialog template 102, its events go to the logic's
// message map, and it serves the logic's window operations with Qt. A replay (an opened project,
// dropped files) acts on it through IUserActions with the events a user's actions give.
class CCorvaDlg : public QDialog, public IWindowServices, public IUserActions {
    Q_OBJECT

public:
    explicit CCorvaDlg(QWidget* pParent = nullptr);
    ~CCorvaDlg() override;

    CCorvaLogic& Logic() { return m_logic; }
    const CCorvaLogic& Logic() const { return m_logic; }
    const CDialogUnits& Units() const { return m_units; }
    // The widget of a control id; nullptr for an id the template does not have.
    QWidget* Control(int nId) const;
    // Every widget made from the template, in template order (the tab order).
    const std::vector<QWidget*>& TemplateWidgets() const { return m_widgets; }

    // IWindowServices
    std::string GetDlgItemText(int nId) const override;
    void SetDlgItemText(int nId, const std::string& strText) override;
    int GetDlgItemInt(int nId) const override;
    void SetDlgItemInt(int nId, int nValue) override;
    void ShowWindow(int nId, bool bShow) override;
    void EnableWindow(int nId, bool bEnable) override;
    bool IsWindowEnabled(int nId) const override;
    bool IsWindowVisible(int nId) const override;
    void AddComboItem(int nId, const std::string& strText) override;
    void SetCurSel(int nId, int nIndex) override;
    int GetCurSel(int nId) const override;  // also IUserActions
    void MessageBox(MessageKind kind, const Message& message) override;
    bool AskYesNo(const std::string& strQuestion) override;
    std::optional<FileDialogResult> FileDialog(const FileDialogRequest& request) override;
    void SetTimer(int nTimerId, unsigned nMs) override;
    void KillTimer(int nTimerId) override;
    void Sleep(unsigned nMs) override;
    void PostEditKey(int nId, int nKey) override;
    // On a thread of its own, while the window handles its events; the dialog takes no input
    // meanwhile, and the events its handlers would get wait until the write has ended.
    void RunOutputWriteJob(COutputWriteJob& write) override;
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;

    // Whether the output button's write runs now, and a request to stop it; the build then ends
    // with its message as after any failure.
    bool IsWriting() const { return m_pWrite != nullptr; }
    // Image bytes the running write has written; 0 when none runs.
    std::uint64_t WrittenSoFar() const;
    void CancelOutputWrite();
    // Holds the write after its chunk while the user is asked about it, and lets it go on.
    void PauseOutputWrite();
    void ResumeOutputWrite();
    // A project's replay types what the user once typed; the pauses that let a typing user read
    // a label would only hold the window back, and change nothing the replay leaves.
    void SkipPauses(bool bSkip) { m_bSkipPauses = bSkip; }

    // IUserActions
    bool Click(int nId) override;
    bool Select(int nId, int nIndex) override;
    bool Retype(int nId, const std::string& strText) override;
    bool PressEnter(int nId) override;
    void QueueFileDialogAnswer(std::optional<std::string> strPath) override;
    const std::vector<std::string>& Messages() const override { return m_messages; }
    const std::vector<MessageKind>& MessageKinds() const override { return m_messageKinds; }
    const std::vector<Message>& ShownMessages() const override { return m_shownMessages; }
    void ClearFileDialogAnswers() override { m_fileAnswers.clear(); }

    // Where each kind of file dialog starts, and what it learns from the user's choice.
    struct FileDialogPlaces {
        std::function<QString(FileDialogKind)> startFolder;
        std::function<void(FileDialogKind, const QString&)> chosen;
    };
    void SetFileDialogPlaces(FileDialogPlaces places) { m_places = std::move(places); }
    // The file the output button's save dialog proposes in place of the default name.
    void SetProposedOutput(const std::string& strPath) { m_strProposedOutput = strPath; }

signals:
    // After each event the logic has handled (with the events it caused): what the window shows
    // may have changed.
    void eventHandled();
    // How far the output's write has come, from the window's thread.
    void progress(std::uint64_t nDone, std::uint64_t nTotal);
    // Around the output button's write; what a user does elsewhere in the window must not reach
    // the dialog's state in between.
    void writeStarted();
    void writeEnded();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    QWidget* CreateControl(const ControlTemplate& ctl);
    void ConnectControl(int nId, QWidget* pWidget);
    // Runs one of the logic's handlers, then tells the window around the dialog.
    void Handle(const std::function<void()>& handler);
    // The caption of its boxes: the window's it is placed in, else its own.
    QString BoxTitle() const;
    // A control a user can act on: shown and enabled.
    QWidget* ActionTarget(int nId) const;
    void SendKey(QWidget* pField, int nQtKey, const QString& strText);

    CDialogUnits m_units;
    std::vector<QWidget*> m_widgets;
    std::map<int, QWidget*> m_controls;
    std::map<int, QTimer*> m_timers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::vector<std::string> m_messages;
    bool m_bSkipPauses = false;
    std::vector<Message> m_shownMessages;
    std::vector<MessageKind> m_messageKinds;
    FileDialogPlaces m_places;
    std::string m_strProposedOutput;
    int m_nHandlerDepth = 0;
    COutputWriteJob* m_pWrite = nullptr;
    // Handlers that came up during a write, run after it in the order they came.
    std::vector<std::function<void()>> m_deferred;
    // The RunInBackground work that has not ended; the window waits for it before it goes.
    std::vector<std::unique_ptr<QThread>> m_background;
    CCorvaLogic m_logic;
};

}  // namespace corva
