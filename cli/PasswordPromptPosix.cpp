#include "cli/PasswordPrompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace corva::cli {

std::optional<std::string> AskPassword(const char* pszPrompt)
{
    // The terminal itself, not standard input, which may carry a file or a pipe.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    termios saved{};
    const bool bTerminal = ::tcgetattr(fd, &saved) == 0;
    if (bTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    [[maybe_unused]] const ssize_t nPrompt = ::write(fd, pszPrompt, std::strlen(pszPrompt));
    std::string strPassword;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        strPassword += c;
    }
    if (bTerminal) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    }
    ::close(fd);
    if (!strPassword.empty() && strPassword.back() == '\r') {
        strPassword.pop_back();
    }
    return strPassword;
}

}  // namespace corva::cli
