#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/dialog/WindowServices.h"

namespace corva {

// What a user does to the window, for a replay of the user's steps. The headless window and the
// Qt dialog both take these actions through their own event paths, so a replay runs the same
// handlers as a user at the keyboard.
class IUserActions {
public:
    virtual ~IUserActions() = default;

    // Each returns false, and does nothing, when the control is hidden, disabled or does not
    // take that action, as the window would not let it happen.
    virtual bool Click(int nId) = 0;
    virtual bool Select(int nId, int nIndex) = 0;
    // Clears the field and types the text key by key.
    virtual bool Retype(int nId, const std::string& strText) = 0;
    virtual bool PressEnter(int nId) = 0;

    // The answer the next file dialog gets, in place of the user's choice.
    virtual void QueueFileDialogAnswer(std::optional<std::string> strPath) = 0;
    virtual void ClearFileDialogAnswers() = 0;
    virtual int GetCurSel(int nId) const = 0;
    // Every message box shown so far, in order.
    virtual const std::vector<std::string>& Messages() const = 0;
    // The kind of each of those boxes, in the same order.
    virtual const std::vector<MessageKind>& MessageKinds() const = 0;
    // Those boxes with their codes and their English texts, for corva-cli.
    virtual const std::vector<Message>& ShownMessages() const = 0;
};

}  // namespace corva
