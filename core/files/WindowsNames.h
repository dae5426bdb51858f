#pragma once

#include <optional>
#include <string_view>

// The rules Windows has for a file's own name, as data that either system applies: a name made on
// one system is used on the other, so Linux needs them too. Each takes the last part of a path
// (no folder), as UTF-8.
namespace corva {

// A name Windows keeps for a device in every folder: NUL, CON, PRN, AUX, CONIN$, CONOUT$, COM1 to
// COM9 and LPT1 to LPT9 (also with 0 and the superscript digits), in any case, also with an
// extension or a stream after it and blanks before that ("nul.bin", "Con .txt", "lpt1:"). No file
// of that name can be made.
bool IsWindowsDeviceName(std::string_view strName);

// The first character of the name that no Windows file name may hold: < > : " | ? * and the
// control characters. A ':' would name a stream of another file.
std::optional<char> WindowsReservedCharacter(std::string_view strName);

}  // namespace corva
