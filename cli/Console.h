#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace corva::cli {

// Takes the command line as UTF-8 arguments, the program's name first, and sets standard output
// and error to pass UTF-8 bytes through unchanged. One implementation per operating system.
std::vector<std::string> PrepareConsole(int argc, char** argv);

// Writes UTF-8 text to standard output or error in one piece. A console takes it as its own text
// in one call (on Windows, where a console decodes each write on its own and would show characters
// split between writes as U+FFFD); anything else gets the bytes unchanged. One implementation per
// operating system.
void WriteConsoleText(std::FILE* pStream, std::string_view text);

// Whether the user's display language is Chinese where the system has one apart from the locale
// variables (Windows); false elsewhere. One implementation per operating system.
bool SystemLanguageIsChinese();

// -q: the reports and messages of a command go nowhere; errors and JSON documents still do.
void SetQuiet(bool bQuiet);
// A report or message: written as WriteConsoleText writes it, unless -q was given.
void WriteText(std::FILE* pStream, std::string_view text);
// An error line or a JSON document, written whatever -q says.
void WriteAlways(std::FILE* pStream, std::string_view text);

}  // namespace corva::cli
