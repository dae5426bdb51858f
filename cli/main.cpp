#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/BuildCommand.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/DiffCommand.h"
#include "cli/ExtractCommand.h"
#include "cli/InspectCommand.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "cli/VerifyCommand.h"
#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

int main(int argc, char** argv)
{
    using namespace corva::cli;
    const std::vector<std::string> args = PrepareConsole(argc, argv);
    std::vector<const char*> argPointers;
    for (const std::string& strArg : args) {
        argPointers.push_back(strArg.c_str());
    }
    CLI::App app(corva::texts::kCliDescription, "corva-cli");
    // Options are -x and --xx on every system; "/" starts a path. Subcommands inherit this.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    std::string strVersion = corva::FormatText(corva::texts::kFmtVersion, "corva-cli", CORVA_VERSION);
    strVersion.pop_back();  // CLI11 ends the line itself
    app.set_version_flag("--version", strVersion);
    BuildArguments buildArgs;
    InspectArguments inspectArgs;
    VerifyArguments verifyArgs;
    DiffArguments diffArgs;
    CLI::App* pBuild = AddBuildCommand(app, buildArgs);
    CLI::App* pInspect = AddInspectCommand(app, inspectArgs);
    CLI::App* pVerify = AddVerifyCommand(app, verifyArgs);
    ExtractArguments extractArgs;
    ReplaceArguments replaceArgs;
    CLI::App* pExtract = AddExtractCommand(app, extractArgs);
    CLI::App* pReplace = AddReplaceCommand(app, replaceArgs);
    CLI::App* pDiff = AddDiffCommand(app, diffArgs);

    try {
        app.parse(static_cast<int>(argPointers.size()), argPointers.data());
    } catch (const CLI::ParseError& error) {
        // Help is not an error; every parse failure is a usage error with one line.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            std::ostringstream out;
            std::ostringstream err;
            const int nExitCode = app.exit(error, out, err);
            WriteText(stdout, out.str());
            WriteText(stderr, err.str());
            return nExitCode;
        }
        PrintError(error.what());
        return kExitUsage;
    }

    try {
        const int nExitCode = pBuild->parsed()     ? RunBuildCommand(buildArgs)
                              : pInspect->parsed() ? RunInspectCommand(inspectArgs)
                              : pVerify->parsed()  ? RunVerifyCommand(verifyArgs)
                              : pExtract->parsed() ? RunExtractCommand(extractArgs)
                              : pReplace->parsed() ? RunReplaceCommand(replaceArgs)
                                                   : RunDiffCommand(diffArgs);
        // A full or closed standard output loses the report; the image, if any, stays in place.
        // To verify and diff, exit 1 means "differs": a lost report is trouble there.
        if (!FlushReport()) {
            PrintError(corva::texts::kCliReportNotWritten);
            return pVerify->parsed() || pDiff->parsed() ? kExitUsage : kExitFailed;
        }
        return nExitCode;
    } catch (const CUsageError& error) {
        PrintError(error.what());
        return kExitUsage;
    } catch (const corva::CInputError& error) {
        PrintError(error.what());
        return kExitUsage;
    } catch (const std::exception& error) {
        PrintError(error.what());
        return kExitFailed;
    }
}
