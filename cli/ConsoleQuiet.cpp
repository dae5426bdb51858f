#include "cli/Console.h"

namespace corva::cli {

namespace {

bool s_bQuiet = false;

}  // namespace

void SetQuiet(bool bQuiet)
{
    s_bQuiet = bQuiet;
}

void WriteText(std::FILE* pStream, std::string_view text)
{
    if (!s_bQuiet) {
        WriteConsoleText(pStream, text);
    }
}

void WriteAlways(std::FILE* pStream, std::string_view text)
{
    WriteConsoleText(pStream, text);
}

}  // namespace corva::cli
