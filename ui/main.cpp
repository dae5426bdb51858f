/*
 * Answers the command line without a window where possible, otherwise starts the application and
 * runs its event loop.
 */
#include "ui/CorvaApp.h"

int main(int argc, char** argv)
{
    corva::CCorvaArguments arguments(argc, argv);
    if (const std::optional<int> nExit = arguments.AnswerWithoutWindow()) {
        return *nExit;
    }
    corva::CCorvaApp app(arguments.Argc(), arguments.Argv(), arguments.Options());
    return app.InitInstance() ? app.exec() : 0;
}
