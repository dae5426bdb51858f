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

// Whether the stream is a terminal (a console on Windows), where a person reads it. One
// implementation per operating system.
bool IsTerminal(std::FILE* pStream);

// Whether the stream has an open descriptor: a closed one goes to the next file opened, which must
// not be taken for it. One implementation per operating system.
bool IsStreamOpen(std::FILE* pStream);

// A write to a pipe whose reader has gone fails with a reason, rather than ending the program
// before it can say so and clean up. A no-op where pipes do not signal.
void FailWritesToClosedPipes();

// -q: the reports and messages of a command go nowhere; errors and JSON documents still do.
void SetQuiet(bool bQuiet);
// A report or message: written as WriteConsoleText writes it, unless -q was given.
void WriteText(std::FILE* pStream, std::string_view text);
// An error line or a JSON document, written whatever -q says.
void WriteAlways(std::FILE* pStream, std::string_view text);

}  // namespace corva::cli
