#include "cli/ChangeDiff.h"

#include <nlohmann/json.hpp>

#include "cli/BuildSettings.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageArgument.h"
#include "cli/ManifestOption.h"
#include "cli/MessageLanguage.h"
#include "cli/RecordCheckCommand.h"
#include "cli/Report.h"
#include "cli/ReportFile.h"
#include "cli/UsageError.h"
#include "core/base/CaseFold.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/project/ImageExtract.h"
#include "core/project/ReleaseChanges.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

bool NamesJson(const std::string& strPath)
{
    return strPath.size() > 5 && strPath.compare(strPath.size() - 5, 5, ".json") == 0;
}

RecordSettings SettingsOfProject(const std::string& strProject, const std::string& strImage)
{
    const ReplayedLayout replayed = ReplayLayout(ResolveProject(strProject, strImage).choices);
    if (!replayed.layout) {
        throw CUsageError(MakeMessage(texts::kFmtCliDiffBuildFailed, replayed.failure.In(MessageLanguage())));
    }
    return replayed.layout->settings;
}

// Where each image's records lie: the record options, the manifest or the project for A, and
// B's own manifest where it has one.
std::pair<InspectSettings, InspectSettings> RecordSettingsOf(const DiffArguments& args)
{
    InspectSettings a;
    if (args.bRecords) {
        a = ResolveInspectSettings(args.records);
    } else if (args.manifest) {
        a = LoadManifestOption(*args.manifest).settings;
    } else if (args.project) {
        a = SettingsOfProject(*args.project, args.strImageA);
    } else {
        throw CUsageError(MakeMessage(texts::kCliDiffFieldsNeedRecords));
    }
    const InspectSettings b = args.manifestB ? LoadManifestOption(*args.manifestB, "--manifest-b").settings : a;
    return {a, b};
}

InspectResult InspectArgument(const std::string& strImage, const InspectSettings& settings)
{
    CImageArgument argument;
    argument.Open(strImage);
    return InspectImage(argument.Source(), settings);
}

std::vector<ReleaseChange> FieldChanges(const DiffArguments& args)
{
    if (NamesStandardStream(args.strImageA) && NamesStandardStream(args.strImageB)) {
        throw CUsageError(MakeMessage(texts::kCliBothStdin));
    }
    const auto [a, b] = RecordSettingsOf(args);
    return DiffRecordFields(InspectArgument(args.strImageA, a), InspectArgument(args.strImageB, b));
}

std::string ChangeLine(const ReleaseChange& change)
{
    if (change.strOld.empty() || change.strNew.empty()) {
        const std::string& strPlace = change.strOld.empty() ? change.strNew : change.strOld;
        return FormatText(texts::kFmtCliChangeLine, change.strWhere.c_str(), change.strWhat.c_str(), strPlace.c_str());
    }
    return FormatText(texts::kFmtCliChangeValues, change.strWhere.c_str(), change.strWhat.c_str(), change.strOld.c_str(),
                      change.strNew.c_str());
}

std::string ChangesText(const std::vector<ReleaseChange>& changes)
{
    std::string str;
    for (const ReleaseChange& change : changes) {
        str += ChangeLine(change);
    }
    return changes.empty() ? std::string(texts::kCliChangesNone) : str;
}

Json ChangesJson(const DiffArguments& args, const char* pszCompared, const std::vector<ReleaseChange>& changes)
{
    Json json = {{"command", "diff"},
                 {"inputs", Json::array({args.strImageA, args.strImageB})},
                 {"compared", pszCompared},
                 {"ok", changes.empty()},
                 {"changes", Json::array()}};
    for (const ReleaseChange& change : changes) {
        json["changes"].push_back({{"kind", ChangeKindName(change.kind)},
                                   {"where", change.strWhere},
                                   {"what", change.strWhat},
                                   {"old", change.strOld.empty() ? Json(nullptr) : Json(change.strOld)},
                                   {"new", change.strNew.empty() ? Json(nullptr) : Json(change.strNew)},
                                   {"row", change.nRow ? Json(*change.nRow) : Json(nullptr)}});
    }
    return json;
}

std::string ChangesMarkdown(const DiffArguments& args, const std::vector<ReleaseChange>& changes)
{
    std::string str = FormatText(texts::kFmtCliChangesMdHeading, MarkdownCell(ShownText(args.strImageA)).c_str(),
                                 MarkdownCell(ShownText(args.strImageB)).c_str());
    if (changes.empty()) {
        return str + texts::kCliChangesNone;
    }
    str += texts::kCliChangesMdTable;
    for (const ReleaseChange& change : changes) {
        str += "| " + MarkdownCell(change.strWhere) + " | " + MarkdownCell(change.strWhat) + " | " + MarkdownCell(change.strOld) + " | " +
               MarkdownCell(change.strNew) + " |\n";
    }
    return str;
}

}  // namespace

bool WantsChanges(const DiffArguments& args)
{
    return args.bFields || (NamesJson(args.strImageA) && NamesJson(args.strImageB));
}

int RunChangeDiff(const DiffArguments& args)
{
    const bool bManifests = !args.bFields;
    const std::vector<ReleaseChange> changes =
        bManifests ? DiffManifests(LoadManifestOption(args.strImageA, "A"), LoadManifestOption(args.strImageB, "B")) : FieldChanges(args);
    if (args.markdown) {
        WriteReportFile("--markdown", *args.markdown, ChangesMarkdown(args, changes));
    }
    if (args.bJson) {
        PrintJson(ChangesJson(args, bManifests ? "manifests" : "fields", changes));
    } else {
        WriteText(stdout, ChangesText(changes));
    }
    return changes.empty() ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
