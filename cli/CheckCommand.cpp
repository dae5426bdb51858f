#include "cli/CheckCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/BuildSettings.h"
#include "cli/BuildWarnings.h"
#include "cli/CheckReport.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageArgument.h"
#include "cli/ManifestOption.h"
#include "cli/MessageLanguage.h"
#include "cli/Report.h"
#include "cli/ReportFile.h"
#include "cli/UsageError.h"
#include "core/image/ManifestPlan.h"
#include "core/project/ImageExtract.h"
#include "core/project/PolicyFile.h"

namespace corva::cli {

namespace {

CLI::Option* AddPath(CLI::App& command, const std::string& strNames, std::optional<std::string>& value, const char* pszHelp,
                     const char* pszTypeName)
{
    return command.add_option_function<std::string>(strNames, [&value](const std::string& str) { value = str; }, pszHelp)
        ->type_name(pszTypeName);
}

void AddWarningOnce(std::vector<Message>& warnings, const Message& message)
{
    const bool bSeen = std::any_of(warnings.begin(), warnings.end(), [&](const Message& seen) {
        return seen.strCode == message.strCode && OneLine(seen.strChinese) == OneLine(message.strChinese);
    });
    if (!bSeen) {
        warnings.push_back(message);
    }
}

// Where the image's bytes end with its padding: its file, or for HEX and S-record the bytes its
// records place.
std::uint64_t PlacedLength(const OutputForm& form, std::uint64_t nFileLength, std::uint64_t nImageLength)
{
    return form.format == ImageFormat::Binary ? nFileLength : PaddedLength(form, nImageLength);
}

// The image as its manifest describes it: the warnings the manifest records and the layout's own
// notes, which the build's --strict holds against it too.
CheckedImage FromManifest(const std::string& strManifest, std::uint64_t nFileLength)
{
    const BuildManifest manifest = LoadManifestOption(strManifest);
    std::vector<std::string> names;
    for (const ManifestRow& row : manifest.rows) {
        names.push_back(row.strFile);
    }
    RecordWords words;
    const BuildPlan plan = PlanOfManifest(manifest, names, words);
    CheckedImage image{MapInputOfPlan(plan), PlacedLength(manifest.form, nFileLength, manifest.image.nLengthWithChecksum), {}};
    for (const Message& warning : manifest.warnings) {
        AddWarningOnce(image.warnings, warning);
    }
    for (const Message& note : MakeLayoutMapView(image.layout).notes) {
        AddWarningOnce(image.warnings, note);
    }
    return image;
}

// The image as the project builds it, with the warnings that build gives under --strict.
CheckedImage FromProject(const std::string& strProject, const std::string& strImage, std::uint64_t nFileLength)
{
    const ResolvedBuild resolved = ResolveProject(strProject, strImage);
    const ReplayedLayout replayed = ReplayLayout(resolved.choices);
    if (!replayed.layout) {
        throw CUsageError(MakeMessage(texts::kFmtCliDiffBuildFailed, replayed.failure.In(MessageLanguage())));
    }
    std::uint64_t nImageLength = 0;
    for (const MapBlock& block : MakeLayoutMapView(*replayed.layout).blocks) {
        nImageLength = std::max(nImageLength, block.nEnd);
    }
    CheckedImage image{*replayed.layout, PlacedLength(resolved.form, nFileLength, nImageLength), {}};
    for (const BuildMessage& warning : WarningsOfBuild(resolved.choices)) {
        AddWarningOnce(image.warnings, warning.message);
    }
    return image;
}

}  // namespace

CLI::App* AddCheckCommand(CLI::App& app, CheckArguments& args)
{
    CLI::App* pCheck = app.add_subcommand("check", texts::kCliHelpCheck);
    pCheck->add_option("image", args.strImage, texts::kCliHelpImageStream)->type_name(kArgImage)->required();
    CLI::Option* pManifest = AddPath(*pCheck, "--manifest", args.manifest, texts::kCliHelpCheckManifest, "FILE.json");
    CLI::Option* pProject = AddPath(*pCheck, "--project", args.project, texts::kCliHelpCheckProject, "FILE.json");
    pProject->excludes(pManifest);
    pCheck->add_option("--policy", args.strPolicy, texts::kCliHelpCheckPolicy)->type_name("POLICY.json")->required();
    AddPath(*pCheck, "--baseline", args.baseline, texts::kCliHelpCheckBaseline, "MANIFEST.json");
    AddPath(*pCheck, "--junit", args.junit, texts::kCliHelpCheckJunit, "FILE");
    AddPath(*pCheck, "--markdown", args.markdown, texts::kCliHelpCheckMarkdown, "FILE");
    pCheck->add_flag("--json", args.bJson, texts::kCliHelpJson);
    pCheck->footer(texts::kCliHelpFooterCheck);
    return pCheck;
}

int RunCheckCommand(const CheckArguments& args)
{
    if (!args.manifest && !args.project) {
        throw CUsageError(MakeMessage(texts::kCliCheckNeedsLayout));
    }
    const Policy policy = ReadPolicyFile(args.strPolicy);
    std::optional<BuildManifest> baseline;
    if (args.baseline) {
        baseline = LoadManifestOption(*args.baseline, "--baseline");
    } else if (const std::optional<std::string> strRule = RuleNeedingBaseline(policy)) {
        throw CUsageError(MakeMessage(texts::kFmtCliCheckNeedsBaseline, strRule->c_str()));
    }
    CImageArgument argument;
    argument.Open(args.strImage);
    const std::uint64_t nFileLength = argument.Source().Length();
    const CheckedImage image =
        args.manifest ? FromManifest(*args.manifest, nFileLength) : FromProject(*args.project, args.strImage, nFileLength);
    const std::vector<PolicyOutcome> outcomes = CheckPolicy(policy, image, baseline);
    const CheckInputs inputs{args.strImage, args.strPolicy, args.baseline};
    if (args.junit) {
        WriteReportFile("--junit", *args.junit, CheckJunit(inputs, outcomes));
    }
    if (args.markdown) {
        WriteReportFile("--markdown", *args.markdown, CheckMarkdown(inputs, outcomes));
    }
    if (args.bJson) {
        PrintJson(CheckJson(inputs, outcomes));
    } else {
        WriteText(stdout, CheckText(outcomes));
    }
    const bool bHeld = std::all_of(outcomes.begin(), outcomes.end(), [](const PolicyOutcome& o) { return o.bPassed; });
    return bHeld ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
