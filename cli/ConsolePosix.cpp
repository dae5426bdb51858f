#include "cli/Console.h"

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

}  // namespace corva::cli
