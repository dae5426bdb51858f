#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/base/Message.h"

namespace corva {

class CInputFile;
class COutputWriteJob;

enum class FileDialogKind { Open, Save };

// What a message box tells, beside its text: a replay reads a build's outcome from it.
enum class MessageKind {
    Done,     // the action succeeded
    Warning,  // the action goes on
    Error,    // the action ended
};

// Every file dialog lists "*.bin" files, proposes the extension "bin" and hides the read-only box;
// the save dialog asks before it replaces a file.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string strDefaultName;
};

struct FileDialogResult {
    std::string strPathName;  // full path, UTF-8
    std::string strFileName;  // name with extension, no directory
};

inline constexpr char kFileDialogFilter[] = "(*.bin)|*.bin||";
inline constexpr char kFileDialogDefaultExt[] = "bin";

// What the logic needs of its window; controls are named by their dialog ids.
class IWindowServices {
public:
    virtual ~IWindowServices() = default;

    virtual std::string GetDlgItemText(int nId) const = 0;
    virtual void SetDlgItemText(int nId, const std::string& strText) = 0;
    virtual int GetDlgItemInt(int nId) const = 0;  // signed; 0 when the text is no number
    virtual void SetDlgItemInt(int nId, int nValue) = 0;
    virtual void ShowWindow(int nId, bool bShow) = 0;
    virtual void EnableWindow(int nId, bool bEnable) = 0;
    virtual bool IsWindowEnabled(int nId) const = 0;
    virtual bool IsWindowVisible(int nId) const = 0;
    virtual void AddComboItem(int nId, const std::string& strText) = 0;
    virtual void SetCurSel(int nId, int nIndex) = 0;
    virtual int GetCurSel(int nId) const = 0;  // -1 when nothing is selected
    // Modal, one OK button; the window shows the Chinese text.
    virtual void MessageBox(MessageKind kind, const Message& message) = 0;
    // Modal, Yes and No, No the default: true when the user answers Yes.
    virtual bool AskYesNo(const std::string& strQuestion) = 0;
    virtual std::optional<FileDialogResult> FileDialog(const FileDialogRequest& request) = 0;
    virtual void SetTimer(int nTimerId, unsigned nMs) = 0;  // restarts a pending timer
    virtual void KillTimer(int nTimerId) = 0;
    virtual void Sleep(unsigned nMs) = 0;
    virtual void PostEditKey(int nId, int nKey) = 0;  // queued; handled after the current event
    // Runs the output build's write, the long part after the save dialog, and returns once it has
    // ended. Here it runs in place; a window may run it on another thread, show how far it has
    // come, let the user cancel it, and keep handling its events meanwhile, with the dialog's own
    // input refused.
    virtual void RunOutputWriteJob(COutputWriteJob& write);
    // Opens a file the file dialog gave, for a row: here by its path; a window that answers its
    // file dialog with bytes of its own (a slice of an image) opens those.
    virtual bool OpenChosenFile(const std::string& strPath, CInputFile& file);
    // Runs work, which only reads files, and then done on the window's thread. Here both run in
    // place; a window may run work on another thread, so that it is shown and handles its events
    // meanwhile, then run done and redraw what it shows of the logic (never once it is closed).
    virtual void RunInBackground(std::function<void()> work, std::function<void()> done);
};

// The dialog's message map: what the window reports to the logic.
class IDialogEvents {
public:
    virtual ~IDialogEvents() = default;

    virtual void OnCommand(int nId) = 0;       // a button was clicked
    virtual void OnSelChange(int nId) = 0;     // a combo's selection changed
    virtual void OnEditChange(int nId) = 0;    // a field's text changed, typed or set
    virtual void OnEditKey(int nId, int nKey) = 0;
    virtual void OnTimer(int nTimerId) = 0;
};

}  // namespace corva
