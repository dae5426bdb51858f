#include "core/dialog/HeadlessWindow.h"

#include <stdexcept>

#include "core/base/NumberText.h"
#include "core/dialog/OutputWriteJob.h"
#include "core/files/FileIo.h"

namespace corva {

CHeadlessWindow::CHeadlessWindow()
{
    for (const ControlTemplate& ctl : CorvaDialogTemplate().controls) {
        // Captions share this one ID, so they cannot be keys of the table; looking one up later
        // throws.
        if (ctl.nId == IDC_STATIC) {
            continue;
        }
        Control& control = m_controls[ctl.nId];
        control.kind = ctl.kind;
        control.nStyle = ctl.nStyle;
        control.strText = ctl.pszText;
        control.bEnabled = !IsDisabledAtStart(ctl.nId);
    }
}

// Uses find rather than operator[], so that a wrong ID throws instead of silently adding an empty
// control.
CHeadlessWindow::Control& CHeadlessWindow::At(int nId)
{
    auto it = m_controls.find(nId);
    if (it == m_controls.end()) {
        throw std::out_of_range("no control " + std::to_string(nId));
    }
    return it->second;
}

const CHeadlessWindow::Control& CHeadlessWindow::GetControl(int nId) const
{
    auto it = m_controls.find(nId);
    if (it == m_controls.end()) {
        throw std::out_of_range("no control " + std::to_string(nId));
    }
    return it->second;
}

std::string CHeadlessWindow::GetDlgItemText(int nId) const
{
    return GetControl(nId).strText;
}

void CHeadlessWindow::SetDlgItemText(int nId, const std::string& strText)
{
    At(nId).strText = strText;
    // Raised after the text is stored, so the handler reads the new value. Text set by the program
    // raises the event just as typing does.
    NotifyTextChanged(nId);
}

int CHeadlessWindow::GetDlgItemInt(int nId) const
{
    return ParseDecimalText(GetControl(nId).strText);
}

void CHeadlessWindow::SetDlgItemInt(int nId, int nValue)
{
    SetDlgItemText(nId, std::to_string(nValue));
}

void CHeadlessWindow::ShowWindow(int nId, bool bShow)
{
    At(nId).bVisible = bShow;
}

void CHeadlessWindow::EnableWindow(int nId, bool bEnable)
{
    At(nId).bEnabled = bEnable;
}

bool CHeadlessWindow::IsWindowEnabled(int nId) const
{
    return GetControl(nId).bEnabled;
}

bool CHeadlessWindow::IsWindowVisible(int nId) const
{
    return GetControl(nId).bVisible;
}

void CHeadlessWindow::AddComboItem(int nId, const std::string& strText)
{
    At(nId).items.push_back(strText);
}

// An index out of range clears both selection and text: with three items, 3 gives -1 and an empty
// string. No event is raised here; Select adds that for a user's choice.
void CHeadlessWindow::SetCurSel(int nId, int nIndex)
{
    Control& control = At(nId);
    const bool bValid = nIndex >= 0 && static_cast<std::size_t>(nIndex) < control.items.size();
    control.nCurSel = bValid ? nIndex : -1;
    control.strText = bValid ? control.items[static_cast<std::size_t>(nIndex)] : std::string();
}

int CHeadlessWindow::GetCurSel(int nId) const
{
    return GetControl(nId).nCurSel;
}

void CHeadlessWindow::MessageBox(MessageKind kind, const Message& message)
{
    m_messages.push_back(message.strChinese);
    m_shownMessages.push_back(message);
    m_messageKinds.push_back(kind);
}

bool CHeadlessWindow::AskYesNo(const std::string& strQuestion)
{
    m_questions.push_back(strQuestion);
    return m_bQuestionAnswer;
}

std::optional<FileDialogResult> CHeadlessWindow::FileDialog(const FileDialogRequest& request)
{
    m_fileRequests.push_back(request);
    if (m_fileAnswers.empty()) {
        return std::nullopt;
    }
    // A queued Cancel is used up like a path, so the next dialog gets the answer after it.
    std::optional<std::string> strAnswer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    if (!strAnswer) {
        return std::nullopt;
    }
    return FileDialogResult{*strAnswer, FileNameOf(*strAnswer)};
}

void CHeadlessWindow::RunOutputWriteJob(COutputWriteJob& write)
{
    write.SetProgressObserver(m_writeObserver);
    if (m_bWriteNothing) {
        write.RunWithoutWriting();
    } else if (m_pSink) {
        write.RunToSink(*m_pSink);
    } else {
        write.Run();
    }
}

bool CHeadlessWindow::OpenChosenFile(const std::string& strPath, CInputFile& file)
{
    if (m_pStandIns) {
        if (const auto it = m_pStandIns->find(strPath); it != m_pStandIns->end()) {
            file = it->second.Slice(0, it->second.GetLength());
            return file.IsOpen();
        }
    }
    return IWindowServices::OpenChosenFile(strPath, file);
}

void CHeadlessWindow::SetTimer(int nTimerId, unsigned nMs)
{
    m_timers[nTimerId] = nMs;
}

void CHeadlessWindow::KillTimer(int nTimerId)
{
    m_timers.erase(nTimerId);
}

// Only records the pause; the caller continues at once.
void CHeadlessWindow::Sleep(unsigned nMs)
{
    m_sleeps.push_back(nMs);
}

void CHeadlessWindow::PostEditKey(int nId, int nKey)
{
    m_posted.emplace_back(nId, nKey);
}

bool CHeadlessWindow::Click(int nId)
{
    const Control& control = GetControl(nId);
    if (control.kind != ControlKind::PushButton || !control.bEnabled || !control.bVisible) {
        return false;
    }
    if (m_pEvents) {
        m_pEvents->OnCommand(nId);
    }
    // Delivers keys the handler itself may have posted, so the click is fully handled on return.
    PumpMessages();
    return true;
}

bool CHeadlessWindow::Select(int nId, int nIndex)
{
    Control& control = At(nId);
    if (control.kind != ControlKind::ComboBox || !control.bEnabled || !control.bVisible || nIndex < 0 ||
        static_cast<std::size_t>(nIndex) >= control.items.size()) {
        return false;
    }
    SetCurSel(nId, nIndex);
    if (m_pEvents) {
        m_pEvents->OnSelChange(nId);
    }
    PumpMessages();
    return true;
}

bool CHeadlessWindow::CanTypeInto(int nId) const
{
    const Control& control = GetControl(nId);
    return control.kind == ControlKind::Edit && (control.nStyle & kReadOnly) == 0 && control.bEnabled &&
           control.bVisible;
}

void CHeadlessWindow::ReportKey(int nId, int nKey)
{
    if (!IsKeyReportingField(nId)) {
        return;
    }
    // Key 13 is Enter, which every reporting field passes on; other keys are dropped for a field
    // that reports Enter only.
    if (nKey == 13 || !ReportsEnterOnly(nId)) {
        PostEditKey(nId, nKey);
    }
}

bool CHeadlessWindow::Type(int nId, const std::string& strText)
{
    if (!CanTypeInto(nId)) {
        return false;
    }
    for (char ch : strText) {
        // The report is queued before the character is added but handled after it. Typing "10"
        // into an empty field therefore gives OnEditChange and then OnEditKey with "1" in the
        // field, and both again with "10". Code 0 stands for any key but Enter.
        ReportKey(nId, 0);
        At(nId).strText.push_back(ch);
        NotifyTextChanged(nId);
        PumpMessages();
    }
    return true;
}

bool CHeadlessWindow::Retype(int nId, const std::string& strText)
{
    if (!CanTypeInto(nId)) {
        return false;
    }
    // An already empty field has nothing to delete, so it reports no key and no change.
    if (!At(nId).strText.empty()) {
        ReportKey(nId, 0);
        At(nId).strText.clear();
        NotifyTextChanged(nId);
        PumpMessages();
    }
    return Type(nId, strText);
}

bool CHeadlessWindow::PressKey(int nId, int nKey)
{
    if (!CanTypeInto(nId)) {
        return false;
    }
    ReportKey(nId, nKey);
    PumpMessages();
    return true;
}

void CHeadlessWindow::PumpMessages()
{
    while (!m_posted.empty()) {
        const auto [nId, nKey] = m_posted.front();
        // Copied and removed before the call, because the handler may post further keys or pump
        // again; the loop also handles what is added meanwhile.
        m_posted.pop_front();
        if (m_pEvents) {
            m_pEvents->OnEditKey(nId, nKey);
        }
    }
}

bool CHeadlessWindow::FireTimer(int nTimerId)
{
    if (!IsTimerPending(nTimerId)) {
        return false;
    }
    // The timer stays pending after firing, as a window timer repeats until KillTimer; a handler
    // wanting one shot must kill it.
    if (m_pEvents) {
        m_pEvents->OnTimer(nTimerId);
    }
    PumpMessages();
    return true;
}

bool CHeadlessWindow::IsTimerPending(int nTimerId) const
{
    return m_timers.count(nTimerId) != 0;
}

unsigned CHeadlessWindow::TimerPeriod(int nTimerId) const
{
    auto it = m_timers.find(nTimerId);
    return it == m_timers.end() ? 0 : it->second;
}

void CHeadlessWindow::QueueFileDialogAnswer(std::optional<std::string> strPath)
{
    m_fileAnswers.push_back(std::move(strPath));
}

void CHeadlessWindow::NotifyTextChanged(int nId)
{
    // Labels also get their text through SetDlgItemText, but only edit fields raise a change
    // event.
    if (m_pEvents && GetControl(nId).kind == ControlKind::Edit) {
        m_pEvents->OnEditChange(nId);
    }
}

}  // namespace corva
