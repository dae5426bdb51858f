#pragma once

#include <stdexcept>
#include <utility>

#include "core/base/Message.h"

namespace corva::cli {

// The exit codes of every subcommand.
inline constexpr int kExitSuccess = 0;  // done; for verify and diff: the same
inline constexpr int kExitFailed = 1;   // refused by the tool's rules; for verify and diff: different
inline constexpr int kExitUsage = 2;    // bad usage, unreadable input, or trouble writing

// The exit code a message that ends a command gives.
constexpr int ExitCodeOf(MessageCause cause)
{
    return cause == MessageCause::Rules ? kExitFailed : kExitUsage;
}

// An error that ends a command: reported as one line, before anything is written where it can be.
class CCommandError : public std::runtime_error {
public:
    CCommandError(Message message, MessageCause cause)
        : std::runtime_error(message.strEnglish), m_message(std::move(message))
    {
        m_message.cause = cause;
    }
    const Message& What() const { return m_message; }

private:
    Message m_message;
};

// Bad input found by corva-cli itself (exit 2), as a CInputError from the core is.
class CUsageError : public CCommandError {
public:
    explicit CUsageError(Message message) : CCommandError(std::move(message), MessageCause::Trouble) {}
};

// Input the tool's rules refuse (exit 1).
class CRefusal : public CCommandError {
public:
    explicit CRefusal(Message message) : CCommandError(std::move(message), MessageCause::Rules) {}
};

}  // namespace corva::cli
