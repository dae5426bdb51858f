#pragma once

#include <string>
#include <vector>

namespace corva::cli {

// Takes the command line as UTF-8 arguments, the program's name first, and sets standard output
// and error to pass UTF-8 bytes through unchanged. One implementation per operating system.
std::vector<std::string> PrepareConsole(int argc, char** argv);

}  // namespace corva::cli
