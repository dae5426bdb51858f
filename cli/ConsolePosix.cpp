#include "cli/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace corva::cli {

// The arguments are the bytes the user typed, UTF-8 in any usual locale, and the streams carry
// bytes as they are.
std::vector<std::string> PrepareConsole(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void WriteConsoleText(std::FILE* pStream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), pStream);
}

// The locale variables say it all.
bool SystemLanguageIsChinese()
{
    return false;
}

bool IsTerminal(std::FILE* pStream)
{
    return ::isatty(::fileno(pStream)) == 1;
}

bool IsStreamOpen(std::FILE* pStream)
{
    return ::fcntl(::fileno(pStream), F_GETFD) != -1;
}

void FailWritesToClosedPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace corva::cli
