#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dialog/DialogTemplate.h"
#include "core/dialog/UserActions.h"
#include "core/dialog/WindowServices.h"
#include "core/files/FileIo.h"
#include "core/image/ImageWriter.h"

namespace corva {

// Files by the name a file dialog answers with, each opened as a file of its own.
using FileStandIns = std::map<std::string, CInputFile>;

// The window without a screen: controls are an in-memory table built from the dialog template.
// Tests and corva-cli act on it as a user acts on the real window.
class CHeadlessWindow : public IWindowServices, public IUserActions {
public:
    struct Control {
        ControlKind kind = ControlKind::Label;
        unsigned nStyle = 0;
        std::string strText;
        bool bEnabled = true;
        bool bVisible = true;
        std::vector<std::string> items;
        int nCurSel = -1;
    };

    CHeadlessWindow();

    void Attach(IDialogEvents* pEvents) { m_pEvents = pEvents; }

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

    // What a user does. Each returns false, and does nothing, when the control is hidden,
    // disabled or does not take that action, as the real window would not let it happen.
    bool Click(int nId) override;
    bool Select(int nId, int nIndex) override;
    // Types text into an empty field key by key: each key is reported as the field reports it,
    // then the field's text grows by one character; posted reports are handled in between.
    bool Type(int nId, const std::string& strText);
    // Clears the field (as select-all and delete would) and types the text.
    bool Retype(int nId, const std::string& strText) override;
    // A key-down in the field; Enter inserts nothing, another key is only reported.
    bool PressKey(int nId, int nKey);
    bool PressEnter(int nId) override { return PressKey(nId, 13); }

    // Handles the queued posted messages, as the message loop would.
    void PumpMessages();
    bool HasPostedMessages() const { return !m_posted.empty(); }
    // Fires a pending timer once; false when it is not pending.
    bool FireTimer(int nTimerId);
    bool IsTimerPending(int nTimerId) const;
    unsigned TimerPeriod(int nTimerId) const;

    // Answers for the next file dialogs, in order: a path, or nothing for Cancel. A dialog
    // that finds no answer left is cancelled.
    void QueueFileDialogAnswer(std::optional<std::string> strPath) override;
    void ClearFileDialogAnswers() override { m_fileAnswers.clear(); }
    const std::vector<FileDialogRequest>& FileDialogRequests() const { return m_fileRequests; }
    // Answers that name bytes held open (slices of an image) in place of files on disk; the table
    // outlives the window's use of it.
    void SetFileStandIns(const FileStandIns* pStandIns) { m_pStandIns = pStandIns; }
    bool OpenChosenFile(const std::string& strPath, CInputFile& file) override;

    // With bYes, the output button's write renders the image and writes nothing (a dry run).
    void WriteNothing(bool bYes) { m_bWriteNothing = bYes; }
    void RunOutputWriteJob(COutputWriteJob& write) override;
    // The output button's write renders into this sink (a standard output) in place of its file;
    // the window's checks of the chosen name stay as they are. The caller keeps it alive.
    void WriteToSink(const CImageWriter::Sink* pSink) { m_pSink = pSink; }
    // Told how far each write has come, after every chunk.
    void ObserveWrites(CImageWriter::ProgressCallback observer) { m_writeObserver = std::move(observer); }

    // The answer every question gets, No unless set; the questions asked, in order.
    void AnswerQuestions(bool bYes) { m_bQuestionAnswer = bYes; }
    const std::vector<std::string>& Questions() const { return m_questions; }

    const std::vector<std::string>& Messages() const override { return m_messages; }
    const std::vector<MessageKind>& MessageKinds() const override { return m_messageKinds; }
    const std::vector<Message>& ShownMessages() const override { return m_shownMessages; }
    void ClearMessages()
    {
        m_messages.clear();
        m_messageKinds.clear();
        m_shownMessages.clear();
    }
    const std::vector<unsigned>& Sleeps() const { return m_sleeps; }

    const Control& GetControl(int nId) const;
    bool HasControl(int nId) const { return m_controls.count(nId) != 0; }

private:
    Control& At(int nId);
    bool CanTypeInto(int nId) const;
    void NotifyTextChanged(int nId);
    void ReportKey(int nId, int nKey);

    IDialogEvents* m_pEvents = nullptr;
    std::map<int, Control> m_controls;
    std::deque<std::pair<int, int>> m_posted;
    std::map<int, unsigned> m_timers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::vector<FileDialogRequest> m_fileRequests;
    const FileStandIns* m_pStandIns = nullptr;
    std::vector<std::string> m_messages;
    std::vector<Message> m_shownMessages;
    std::vector<std::string> m_questions;
    bool m_bQuestionAnswer = false;
    bool m_bWriteNothing = false;
    const CImageWriter::Sink* m_pSink = nullptr;
    CImageWriter::ProgressCallback m_writeObserver;
    std::vector<MessageKind> m_messageKinds;
    std::vector<unsigned> m_sleeps;
};

}  // namespace corva
