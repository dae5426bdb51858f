#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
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
#include "cli/RecordCheckCommand.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "cli/VerifyCommand.h"
#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace {

// A subcommand as main runs it: its options, parsed into arguments it owns, and how it runs.
struct Subcommand {
    CLI::App* pApp;
    std::function<int()> run;
    bool bExitOneMeansDiffers;  // verify and diff, as diff(1)
};

template <typename Arguments>
Subcommand MakeSubcommand(CLI::App& app, CLI::App* (*add)(CLI::App&, Arguments&), int (*run)(const Arguments&),
                                      bool bExitOneMeansDiffers)
{
    auto args = std::make_shared<Arguments>();
    return {add(app, *args), [args, run] { return run(*args); }, bExitOneMeansDiffers};
}

}  // namespace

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
    const std::vector<Subcommand> subcommands = {
        MakeSubcommand<BuildArguments>(app, AddBuildCommand, RunBuildCommand, false),
        MakeSubcommand<InspectArguments>(app, AddInspectCommand, RunInspectCommand, false),
        MakeSubcommand<VerifyArguments>(app, AddVerifyCommand, RunVerifyCommand, true),
        MakeSubcommand<ExtractArguments>(app, AddExtractCommand, RunExtractCommand, false),
        MakeSubcommand<ReplaceArguments>(app, AddReplaceCommand, RunReplaceCommand, false),
        MakeSubcommand<DiffArguments>(app, AddDiffCommand, RunDiffCommand, true),
    };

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
        const Subcommand& command =
            *std::find_if(subcommands.begin(), subcommands.end(), [](const Subcommand& c) { return c.pApp->parsed(); });
        const int nExitCode = command.run();
        // A full or closed standard output loses the report; the image, if any, stays in place.
        // Where exit 1 means "differs", a lost report is trouble.
        if (!FlushReport()) {
            PrintError(corva::texts::kCliReportNotWritten);
            return command.bExitOneMeansDiffers ? kExitUsage : kExitFailed;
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
