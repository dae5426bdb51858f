#include <CLI/CLI.hpp>
#include <exception>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/BuildCommand.h"
#include "cli/Console.h"
#include "cli/VerifyCommand.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/Texts.h"

int main(int argc, char** argv)
{
    using namespace corva::cli;
    const std::vector<std::string> args = PrepareConsole(argc, argv);
    std::vector<const char*> argPointers;
    for (const std::string& strArg : args) {
        argPointers.push_back(strArg.c_str());
    }
    CLI::App app(corva::texts::kCliDescription, "corva-cli");
    app.require_subcommand(1);
    BuildArguments buildArgs;
    InspectArguments inspectArgs;
    CLI::App* pBuild = AddBuildCommand(app, buildArgs);
    AddInspectCommand(app, inspectArgs);

    try {
        app.parse(static_cast<int>(argPointers.size()), argPointers.data());
    } catch (const CLI::ParseError& error) {
        // Help is not an error; every parse failure is a usage error with one line.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error);
        }
        PrintError(error.what());
        return kExitUsage;
    }

    try {
        return pBuild->parsed() ? RunBuildCommand(buildArgs) : RunInspectCommand(inspectArgs);
    } catch (const CUsageError& error) {
        PrintError(error.what());
        return kExitUsage;
    } catch (const std::exception& error) {
        PrintError(error.what());
        return kExitFailed;
    }
}
