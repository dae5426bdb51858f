#include <CLI/CLI.hpp>
#include <exception>

#include "cli/Arguments.h"
#include "cli/BuildCommand.h"
#include "cli/VerifyCommand.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/Texts.h"

int main(int argc, char** argv)
{
    using namespace corva::cli;
    CLI::App app(corva::texts::kCliDescription, "corva-cli");
    app.require_subcommand(1);
    BuildArguments buildArgs;
    InspectArguments inspectArgs;
    CLI::App* pBuild = AddBuildCommand(app, buildArgs);
    AddInspectCommand(app, inspectArgs);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help is not an error; every parse failure is a usage error with one line.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error);
        }
        PrintError(error.what());
        return kExitUsage;
    }

    try {
        const int nExitCode = pBuild->parsed() ? RunBuildCommand(buildArgs) : RunInspectCommand(inspectArgs);
        // A full or closed standard output loses the report; the image, if any, stays in place.
        if (!FlushReport()) {
            PrintError(corva::texts::kCliReportNotWritten);
            return kExitFailed;
        }
        return nExitCode;
    } catch (const CUsageError& error) {
        PrintError(error.what());
        return kExitUsage;
    } catch (const std::exception& error) {
        PrintError(error.what());
        return kExitFailed;
    }
}
