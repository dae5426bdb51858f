#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/project/BuildDriver.h"

namespace corva {

// The build settings the window's command line may give with its files, under corva-cli build's
// names and value forms ("--platform r260", "--platform=r260", "-p r260", "-pr260"), as given.
// Each member is initialised so that a designated initializer may name only the options given.
struct WindowOptions {
    std::optional<std::string> platform = std::nullopt;
    std::optional<std::string> mode = std::nullopt;
    std::optional<std::string> align = std::nullopt;
    std::optional<std::string> sysInfoAddr = std::nullopt;
    std::optional<std::string> sysInfoGap = std::nullopt;
    std::optional<std::string> noValue = std::nullopt;  // an option that came last, without its value

    bool Any() const { return platform || mode || align || sysInfoAddr || sysInfoGap || noValue; }
};

struct WindowCommandLine {
    WindowOptions options;
    std::vector<std::string> rest;  // the files and the toolkit's own options, in their order
    bool bHelp = false;
    bool bVersion = false;
};

// Takes the window's options out of its arguments (the program name not included) before the
// toolkit sees them: it would take "--platform" for its own "-platform". An argument that is
// the toolkit's own option ("-platform", "-plugin") is left for it.
WindowCommandLine SplitWindowCommandLine(const std::vector<std::string>& arguments);

// The settings the options give over the window's defaults, with no files yet. A bad value, also
// an alignment the window does not take, is a CInputError that names the option.
BuildChoices ChoicesFromOptions(const WindowOptions& options);

}  // namespace corva
