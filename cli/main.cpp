#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/BuildCommand.h"
#include "cli/CheckCommand.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/DiffCommand.h"
#include "cli/ExtractCommand.h"
#include "cli/HelpFormatter.h"
#include "cli/MessageLanguage.h"
#include "cli/NearestName.h"
#include "cli/Progress.h"
#include "cli/RecordCheckCommand.h"
#include "cli/SbomCommand.h"
#include "cli/Report.h"
#include "cli/SignCommand.h"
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
};

template <typename Arguments>
Subcommand MakeSubcommand(CLI::App& app, CLI::App* (*add)(CLI::App&, Arguments&), int (*run)(const Arguments&))
{
    auto args = std::make_shared<Arguments>();
    return {add(app, *args), [args, run] { return run(*args); }};
}

std::string JoinedNames(const std::vector<std::string>& names)
{
    std::string strList;
    for (const std::string& strName : names) {
        strList += (strList.empty() ? "" : ", ") + strName;
    }
    return strList;
}

// What is answered before the options are parsed: `corva-cli help [SUBCOMMAND]`, a bare
// corva-cli, and a first word that is no subcommand (with the one it most likely meant). Nothing
// when the arguments go to a subcommand, or start with an option of corva-cli's own.
std::optional<int> AnswerBeforeSubcommand(const CLI::App& app, const std::vector<Subcommand>& subcommands,
                                          const std::vector<std::string>& args)
{
    using namespace corva;
    using namespace corva::cli;
    std::vector<std::string> names;
    for (const Subcommand& command : subcommands) {
        names.push_back(command.pApp->get_name());
    }
    if (args.size() < 2) {
        PrintError(MakeMessage(texts::kFmtCliSubcommandRequired, JoinedNames(names).c_str()));
        return kExitUsage;
    }
    std::string strWord = args[1];
    if (strWord.empty() || strWord[0] == '-') {
        return std::nullopt;
    }
    const auto Named = [&](const std::string& strName) {
        return std::find_if(subcommands.begin(), subcommands.end(),
                            [&](const Subcommand& command) { return command.pApp->get_name() == strName; });
    };
    if (strWord == "help") {
        if (args.size() == 2) {
            WriteText(stdout, app.help());
            return kExitSuccess;
        }
        if (const auto it = Named(args[2]); it != subcommands.end()) {
            WriteText(stdout, it->pApp->help(app.get_name()));
            return kExitSuccess;
        }
        strWord = args[2];
    } else if (Named(strWord) != subcommands.end()) {
        return std::nullopt;
    }
    const std::optional<std::string> nearest = NearestName(strWord, names);
    PrintError(nearest ? MakeMessage(texts::kFmtCliNotSubcommandNear, strWord.c_str(), nearest->c_str())
                       : MakeMessage(texts::kFmtCliNotSubcommand, strWord.c_str(), JoinedNames(names).c_str()));
    return kExitUsage;
}

// An error ends the command: its line on standard error and, when the subcommand was given
// --json, a document on standard output that says so, for scripts that read only that.
int ReportError(const corva::Message& message, const std::vector<Subcommand>& subcommands,
                const std::vector<std::string>& args)
{
    using namespace corva::cli;
    const int nExitCode = ExitCodeOf(message.cause);
    PrintError(message);
    const auto command = std::find_if(subcommands.begin(), subcommands.end(), [&](const Subcommand& c) {
        return args.size() > 1 && c.pApp->get_name() == args[1];
    });
    if (command != subcommands.end() && command->pApp->get_option_no_throw("--json") != nullptr &&
        std::find(args.begin() + 2, args.end(), "--json") != args.end()) {
        PrintJson({{"command", command->pApp->get_name()},
                   {"ok", false},
                   {"error", OneLine(message.In(MessageLanguage()))},
                   {"error_code", message.strCode},
                   {"exit_code", nExitCode}});
        FlushReport();
    }
    return nExitCode;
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
    // Subcommands take the formatter the program has when they are added.
    app.formatter(std::make_shared<CHelpFormatter>());
    app.require_subcommand(1);
    std::string strVersion = corva::FormatText(corva::texts::kFmtVersion, "corva-cli", CORVA_VERSION);
    strVersion.pop_back();  // CLI11 ends the line itself
    app.set_version_flag("--version", strVersion);
    const std::vector<Subcommand> subcommands = {
        MakeSubcommand<BuildArguments>(app, AddBuildCommand, RunBuildCommand),
        MakeSubcommand<InspectArguments>(app, AddInspectCommand, RunInspectCommand),
        MakeSubcommand<VerifyArguments>(app, AddVerifyCommand, RunVerifyCommand),
        MakeSubcommand<ExtractArguments>(app, AddExtractCommand, RunExtractCommand),
        MakeSubcommand<ReplaceArguments>(app, AddReplaceCommand, RunReplaceCommand),
        MakeSubcommand<DiffArguments>(app, AddDiffCommand, RunDiffCommand),
        MakeSubcommand<SbomArguments>(app, AddSbomCommand, RunSbomCommand),
        MakeSubcommand<SignArguments>(app, AddSignCommand, RunSignCommand),
        MakeSubcommand<CheckArguments>(app, AddCheckCommand, RunCheckCommand),
    };

    bool bQuiet = false;
    for (const Subcommand& command : subcommands) {
        command.pApp->add_flag("-q,--quiet", bQuiet, corva::texts::kCliHelpQuiet);
    }
    // The subcommands whose work can take long enough to want its progress shown.
    bool bProgress = false;
    for (const char* pszName : {"build", "verify", "extract", "replace", "diff"}) {
        app.get_subcommand(pszName)->add_flag("--progress", bProgress, corva::texts::kCliHelpProgress);
    }
    app.footer(corva::texts::kCliHelpFooter);
    if (const std::optional<int> answered = AnswerBeforeSubcommand(app, subcommands, args)) {
        return *answered;
    }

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
        return ReportError(corva::SameInEveryLanguage(error.what(), corva::texts::kCliCodeUsage, corva::MessageCause::Trouble), subcommands, args);
    }

    SetQuiet(bQuiet);
    SetProgressStyle(bQuiet, bProgress);
    try {
        const Subcommand& command =
            *std::find_if(subcommands.begin(), subcommands.end(), [](const Subcommand& c) { return c.pApp->parsed(); });
        const int nExitCode = command.run();
        // A full or closed standard output loses the report, which is trouble; the image, if any,
        // stays in place.
        if (!FlushReport()) {
            PrintError(MakeMessage(corva::texts::kCliReportNotWritten));
            return kExitUsage;
        }
        return nExitCode;
    } catch (const CCommandError& error) {
        return ReportError(error.What(), subcommands, args);
    } catch (const corva::CInputError& error) {
        return ReportError(error.AsMessage(), subcommands, args);
    } catch (const std::exception& error) {
        return ReportError(corva::SameInEveryLanguage(error.what(), corva::texts::kCliCodeInternal, corva::MessageCause::Trouble), subcommands, args);
    }
}
