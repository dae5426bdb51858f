#include <cstdio>
#include <string>
#include <vector>

#include "core/base/Texts.h"
#include "core/project/WindowOptions.h"
#include "ui/CorvaApp.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    corva::WindowCommandLine line = corva::SplitWindowCommandLine(arguments);
    // Answered before the window system is opened, so they work on a machine without a display.
    if (line.bHelp) {
        std::printf(corva::texts::kFmtWindowHelp, "corva", CORVA_VERSION);
        return 0;
    }
    if (line.bVersion) {
        std::printf(corva::texts::kFmtVersion, "corva", CORVA_VERSION);
        return 0;
    }
    // The toolkit sees the rest only: it would take "--platform" for its own option.
    std::vector<char*> rest = {argv[0]};
    for (std::string& strArgument : line.rest) {
        rest.push_back(strArgument.data());
    }
    int nRest = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    corva::CCorvaApp app(nRest, rest.data(), line.options);
    return app.InitInstance() ? app.exec() : 0;
}
