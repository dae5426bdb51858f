#include <cstdio>
#include <cstring>

#include "core/base/Texts.h"
#include "ui/CorvaApp.h"

int main(int argc, char** argv)
{
    // Answered before the window system is opened, so it works on a machine without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf(corva::texts::kFmtVersion, "corva", CORVA_VERSION);
            return 0;
        }
    }
    corva::CCorvaApp app(argc, argv);
    return app.InitInstance() ? app.exec() : 0;
}
