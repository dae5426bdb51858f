#include "cli/BuildCommand.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/BuildSettings.h"
#include "cli/BuildWarnings.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/DependencyFile.h"
#include "cli/EraseMapTarget.h"
#include "cli/ImageArgument.h"
#include "cli/ManifestTarget.h"
#include "cli/MessageLanguage.h"
#include "cli/Progress.h"
#include "cli/Report.h"
#include "cli/SbomOutput.h"
#include "cli/StdoutImage.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/dialog/HeadlessDialog.h"
#include "core/image/Manifest.h"
#include "core/project/EraseMapJson.h"
#include "core/project/ManifestJson.h"
#include "core/project/ValueParsing.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

// There is no default label, so compilers that warn about unhandled enumerators can point at a
// newly added step. A value outside the list gives an empty text.
std::string StepDescription(BuildStep step)
{
    switch (step) {
    case BuildStep::Platform:
        return texts::kCliStepPlatform;
    case BuildStep::PackMode:
        return texts::kCliStepPackMode;
    case BuildStep::SysInfoAddr:
        return texts::kCliStepSysInfoAddr;
    case BuildStep::SysInfoGap:
        return texts::kCliStepSysInfoGap;
    case BuildStep::Align:
        return texts::kCliStepAlign;
    case BuildStep::OpenRow:
        return texts::kCliStepOpenRow;
    case BuildStep::ImportFastboot:
        return texts::kCliStepFastboot;
    case BuildStep::AddRow:
        return texts::kCliStepAddRow;
    case BuildStep::Offset:
        return texts::kCliStepOffset;
    case BuildStep::Output:
        return texts::kCliStepOutput;
    }
    return {};
}

Message RefusalText(const BuildReport& report, const BuildChoices& choices)
{
    const bool bRowStep = report.lastStep == BuildStep::OpenRow || report.lastStep == BuildStep::AddRow ||
                          report.lastStep == BuildStep::Offset;
    const std::string strStep = StepDescription(report.lastStep);
    return bRowStep ? MakeMessage(texts::kFmtCliRefusedRow, strStep.c_str(), report.nRow, PlatformName(choices.platform),
                                 PackModeName(choices.mode))
                    : MakeMessage(texts::kFmtCliRefused, strStep.c_str(), PlatformName(choices.platform),
                                 PackModeName(choices.mode));
}

// Joins row numbers for display: {3, 5} becomes "3, 5", and an empty list gives an empty string.
std::string OverlapList(const std::vector<int>& overlaps)
{
    std::string strList;
    for (int nRow : overlaps) {
        strList += (strList.empty() ? "" : ", ") + std::to_string(nRow);
    }
    return strList;
}

void PrintMap(std::FILE* pStream, const std::vector<LayoutMapRow>& rows, const std::vector<RecordMapPlace>& records)
{
    WriteText(pStream, texts::kCliMapHeading);
    for (const LayoutMapRow& row : rows) {
        std::string strLine = FormatText(texts::kFmtCliMapRow, row.nRow, row.dwOffset, row.dwSize,
                                         static_cast<unsigned long long>(row.nEnd), ShownText(row.strPath).c_str());
        if (!row.overlaps.empty()) {
            strLine += FormatText(texts::kFmtCliMapOverlaps, OverlapList(row.overlaps).c_str());
        }
        WriteText(pStream, strLine + '\n');
    }
    WriteText(pStream, "\n");
    WriteText(pStream, texts::kCliMapRecordHeading);
    for (const RecordMapPlace& record : records) {
        const RecordPlace& place = record.place;
        WriteText(pStream, FormatText(texts::kFmtCliMapRecord, place.ReportName().c_str(),
                                      static_cast<unsigned long long>(place.nOffset),
                                      static_cast<unsigned long long>(place.nOffset + place.nSize)));
    }
}

Json RecordsJson(const std::vector<RecordMapPlace>& records)
{
    Json json = Json::array();
    for (const RecordMapPlace& record : records) {
        const RecordPlace& place = record.place;
        json.push_back({{"name", place.ReportName()}, {"start", place.nOffset}, {"end", place.nOffset + place.nSize}});
    }
    return json;
}

// Gives the numbers as JSON numbers and the path as it is, whereas the printed map passes the path
// through ShownText.
Json MapJson(const std::vector<LayoutMapRow>& rows)
{
    Json json = Json::array();
    for (const LayoutMapRow& row : rows) {
        json.push_back({{"row", row.nRow},
                        {"offset", row.dwOffset},
                        {"size", row.dwSize},
                        {"end", row.nEnd},
                        {"file", row.strPath},
                        {"overlaps", row.overlaps}});
    }
    return json;
}

// Copies only keys the target lacks. With {"row": 1, "size": 10} and {"size": 12, "crc": 7} the
// target keeps size 10 and gains crc 7. Nested objects are not merged; an existing key keeps its
// whole value.
void AddMissing(Json& target, const Json& more)
{
    for (const auto& [strKey, value] : more.items()) {
        if (!target.contains(strKey)) {
            target[strKey] = value;
        }
    }
}

// A warning once, however many times the build gives it.
void AddWarningOnce(std::vector<BuildMessage>& warnings, const Message& message)
{
    const bool bSeen = std::any_of(warnings.begin(), warnings.end(), [&](const BuildMessage& seen) {
        return OneLine(seen.message.strChinese) == OneLine(message.strChinese);
    });
    if (!bSeen) {
        warnings.push_back({message, MessageKind::Warning});
    }
}

// The window's notes on the layout it holds (overlapping rows, an offset below the minimum, a
// record over a row's bytes, ...) and on its rows' files, that no warning box of the build has
// said already.
std::vector<BuildMessage> LayoutNotes(const CCorvaLogic& logic, const std::vector<BuildMessage>& boxes)
{
    std::vector<BuildMessage> said;
    for (const BuildMessage& box : boxes) {
        if (box.kind == MessageKind::Warning) {
            AddWarningOnce(said, box.message);
        }
    }
    const std::size_t nSaid = said.size();
    for (const Message& note : MakeLayoutMapView(logic).notes) {
        AddWarningOnce(said, note);
    }
    for (const Message& note : logic.RowFileNotes()) {
        AddWarningOnce(said, note);
    }
    return {said.begin() + static_cast<std::ptrdiff_t>(nSaid), said.end()};
}

}  // namespace

std::vector<BuildMessage> WarningsOfBuild(const BuildChoices& choices)
{
    CHeadlessDialog dialog;
    const BuildReport report = CBuildDriver(dialog.Window(), dialog.Logic()).Run(choices, ReplayEnd::BeforeOutput);
    std::vector<BuildMessage> warnings;
    for (const BuildMessage& message : report.messages) {
        if (message.kind == MessageKind::Warning) {
            AddWarningOnce(warnings, message.message);
        }
    }
    if (report.outcome == BuildOutcome::Ready) {
        for (const BuildMessage& note : LayoutNotes(dialog.Logic(), report.messages)) {
            warnings.push_back(note);
        }
    }
    return warnings;
}

namespace {

// A build --strict stops before anything is written: each warning an error line, or the JSON of a
// build that failed.
int RefuseWarnings(const ResolvedBuild& resolved, const std::vector<BuildMessage>& warnings)
{
    if (resolved.bJson) {
        Json json = {{"command", "build"},
                     {"ok", false},
                     {"output", resolved.choices.strOutput},
                     {"platform", PlatformName(resolved.choices.platform)},
                     {"mode", PackModeName(resolved.choices.mode)},
                     {"messages", Json::array()},
                     {"error", texts::kCliStrictRefused.pszEnglish},  // corva-cli's own, in English alone
                     {"error_code", texts::kCliStrictRefused.pszCode}};
        for (const BuildMessage& warning : warnings) {
            json["messages"].push_back(BuildMessageJson(warning));
        }
        PrintJson(json);
        return kExitFailed;
    }
    for (const BuildMessage& warning : warnings) {
        const Message& message = warning.message;
        // The warning keeps its own code.
        Message error = MakeMessage(texts::kFmtCliStrictWarning, message);
        error.strCode = message.strCode;
        PrintError(error);
    }
    PrintError(MakeMessage(texts::kCliStrictRefused));
    return kExitFailed;
}

}  // namespace

int RunBuildCommand(const BuildArguments& args)
{
    const ResolvedBuild resolved = ResolveBuild(args);
    const BuildChoices& choices = resolved.choices;
    if (args.bStrict) {
        if (const std::vector<BuildMessage> warnings = WarningsOfBuild(choices); !warnings.empty()) {
            return RefuseWarnings(resolved, warnings);
        }
    }
    // With -o - standard output carries the image alone; the reports go to standard error.
    const bool bToStdout = args.output && NamesStandardStream(*args.output);
    if (bToStdout && resolved.bJson) {
        throw CUsageError(MakeMessage(texts::kCliJsonWithStdout));
    }
    if (bToStdout && !args.bDryRun && resolved.form.format == ImageFormat::Binary && IsTerminal(stdout)) {
        throw CUsageError(MakeMessage(texts::kCliBinaryToTerminal));
    }
    std::FILE* const pReport = bToStdout ? stderr : stdout;
    std::optional<CStdoutImage> stdoutImage;
    if (bToStdout) {
        stdoutImage.emplace();
    }
    std::optional<CManifestTarget> manifestTarget;
    if (resolved.manifest) {
        // An image on standard output has no file to lock.
        manifestTarget.emplace(bToStdout ? std::string() : choices.strOutput, kOptManifest, *resolved.manifest,
                               args.bForce);
    }
    std::optional<CDependencyFileTarget> depFileTarget;
    if (resolved.depFile) {
        depFileTarget.emplace(*resolved.depFile);
    }
    std::optional<CEraseMapTarget> eraseMapTarget;
    if (resolved.eraseMap) {
        eraseMapTarget.emplace(*resolved.eraseMap);
    }
    const bool bSkipsErased = resolved.form.nSkipErasedBlock != 0;
    // A dry run renders the raw image alone: what a file would carry is known only once it is written.
    const auto SaysCarried = [&](const BuildManifest& built) { return bSkipsErased && built.blocks.nBlockSize != 0; };

    // The manifest's target holds the image's lock when there is one.
    std::optional<CBesideTarget> sbomTarget;
    std::optional<SbomOptions> sbomOptions;
    if (resolved.sbom) {
        sbomOptions = SbomOptionsOf(args.sbom, bToStdout ? std::string() : SbomImageName(choices.strOutput));
        sbomTarget.emplace(bToStdout || manifestTarget ? std::string() : choices.strOutput, kOptSbom, *resolved.sbom,
                           args.bForce, kSbomFileTexts);
    }

    CHeadlessDialog dialog;
    CHeadlessWindow& wnd = dialog.Window();
    CCorvaLogic& logic = dialog.Logic();
    // The window asks before it replaces a read-only file; --force is the command line's Yes.
    wnd.AnswerQuestions(args.bForce);
    logic.SetProjectFile(args.project);
    logic.SetOutputForm(resolved.form);
    // A dry run is the same build on a window whose write renders every byte and writes none.
    wnd.WriteNothing(args.bDryRun);
    if (stdoutImage) {
        wnd.WriteToSink(&stdoutImage->Sink());
        // The only question, whether to replace a read-only file of that name, does not arise.
        wnd.AnswerQuestions(true);
    }
    CProgress progress("build", bToStdout && IsTerminal(stdout));
    wnd.ObserveWrites([&progress](std::uint64_t nDone, std::uint64_t nTotal) { progress.Update(nDone, nTotal); });
    BuildManifest manifest;
    if (resolved.bJson || resolved.manifest || resolved.sbom || args.bDryRun || bSkipsErased) {
        logic.SetBuildManifest(&manifest);
    }
    BuildReport report = CBuildDriver(wnd, logic).Run(choices);
    progress.Finish();
    NameRowsAsGiven(manifest, resolved.givenNames);
    // The window's box about its own file says nothing of standard output: the line below does.
    const bool bStdoutFailed = stdoutImage && !stdoutImage->Flush();
    if (bStdoutFailed) {
        PrintError(MakeMessage(texts::kFmtCliStdoutFailed, stdoutImage->FailureReason().c_str()));
    }

    // Written, or with --dry-run would be written.
    const bool bWritten = report.outcome == BuildOutcome::Written && !bStdoutFailed;
    if (args.bDryRun && bWritten) {
        report.messages.pop_back();  // the success box: nothing was written
    }
    // A --pad-to or --base the image does not fit is bad input: its box becomes the error line.
    const bool bFormRefused = logic.OutputFormRefused();
    PrintBuildMessages(report.messages, bFormRefused || bStdoutFailed);
    // The map's notes on an image written are warnings too, as the window's status line shows them.
    const std::vector<BuildMessage> notes = bWritten ? LayoutNotes(logic, report.messages) : std::vector<BuildMessage>();
    PrintBuildMessages(notes);
    if (report.outcome == BuildOutcome::Refused) {
        throw CUsageError(RefusalText(report, choices));
    }
    if (bFormRefused && !report.messages.empty()) {
        throw CUsageError(report.messages.back().message);
    }
    // The box that ended the build; a build can also end without one.
    const auto itEnding = std::find_if(report.messages.rbegin(), report.messages.rend(),
                                       [](const BuildMessage& message) { return message.kind != MessageKind::Warning; });
    const bool bSilent = !bWritten && !bStdoutFailed && itEnding == report.messages.rend();
    if (bSilent) {
        PrintError(MakeMessage(texts::kCliBuildEndedSilently));
    }
    if (!bWritten && !args.bForce && !wnd.Questions().empty()) {
        PrintError(MakeMessage(texts::kCliReadOnlyOutputHint));
    }

    // Only a build that wrote its image writes a manifest and a dependency file; one that cannot be
    // written fails the command, and a dependency file is not written beside a failed manifest.
    std::optional<Message> besideError;
    manifest.form = resolved.form;
    for (const BuildMessage& note : notes) {
        manifest.warnings.push_back(note.message);
    }
    if (bWritten && manifestTarget) {
        besideError = manifestTarget->Commit(manifest);
        if (besideError) {
            PrintError(*besideError);
        }
    }
    if (bWritten && sbomTarget && !besideError) {
        besideError = sbomTarget->Commit(SbomText(manifest, *sbomOptions));
        if (besideError) {
            PrintError(*besideError);
        }
    }
    if (bWritten && depFileTarget && !besideError) {
        besideError = depFileTarget->Commit(DependencyRuleText(choices.strOutput, resolved.readFiles));
        if (besideError) {
            PrintError(*besideError);
        }
    }
    if (bWritten && eraseMapTarget && !besideError) {
        besideError = eraseMapTarget->Commit(manifest);
        if (besideError) {
            PrintError(*besideError);
        }
    }

    const LayoutMapInput mapInput = LayoutMapInputOf(logic);
    const std::vector<LayoutMapRow> map = MakeLayoutMap(mapInput.rows);
    const std::vector<RecordMapPlace> records = bWritten ? MapRecordPlaces(mapInput) : std::vector<RecordMapPlace>();
    if (resolved.bJson) {
        Json json = {{"command", "build"},
                     {"ok", bWritten},
                     {"output", choices.strOutput},
                     {"platform", PlatformName(choices.platform)},
                     {"mode", PackModeName(choices.mode)},
                     {"messages", Json::array()}};
        if (args.bDryRun) {
            json["dry_run"] = true;
        }
        for (const BuildMessage& message : report.messages) {
            json["messages"].push_back(BuildMessageJson(message));
        }
        json["warnings"] = Json::array();
        for (const BuildMessage& note : notes) {
            json["warnings"].push_back(BuildMessageJson(note));
        }
        if (bWritten) {
            json["rows"] = MapJson(map);
            // The manifest's objects, the keys above kept as they were.
            const Json manifestRows = ManifestRowsJson(manifest);
            for (std::size_t i = 0; i < json["rows"].size() && i < manifestRows.size(); ++i) {
                AddMissing(json["rows"][i], manifestRows[i]);
            }
            json["records"] = RecordsJson(records);
            const Json manifestRecords = ManifestRecordsJson(manifest);
            for (std::size_t i = 0; i < json["records"].size() && i < manifestRecords.size(); ++i) {
                AddMissing(json["records"][i], manifestRecords[i]);
            }
            json["image"] = ManifestImageJson(manifest);
            if (SaysCarried(manifest)) {
                json["skip_erased"] = SkipErasedJson(manifest.blocks);
            }
            if (besideError) {
                json["ok"] = false;
                json["error"] = OneLine(besideError->In(MessageLanguage()));
                json["error_code"] = besideError->strCode;
            }
        } else {
            const Message ending = bSilent ? MakeMessage(texts::kCliBuildEndedSilently) : itEnding->message;
            json["error"] = OneLine(ending.In(MessageLanguage()));
            json["error_code"] = ending.strCode;
        }
        PrintJson(json);
    } else if (bWritten && args.bDryRun) {
        const std::string strShown = bToStdout ? texts::kCliStdoutShown : ShownText(choices.strOutput);
        WriteText(pReport, FormatText(texts::kFmtCliDryRunDone, strShown.c_str(),
                                      static_cast<unsigned long long>(manifest.image.nLengthWithChecksum)));
        if (SaysCarried(manifest)) {
            PrintCarriedBytes(pReport, manifest.blocks);
        }
        if (resolved.bMap) {
            PrintMap(pReport, map, records);
        }
    } else if (bWritten) {
        PrintMessageBox(pReport, report.messages.back().message);
        if (SaysCarried(manifest)) {
            PrintCarriedBytes(pReport, manifest.blocks);
        }
        if (resolved.bMap) {
            PrintMap(pReport, map, records);
        }
    }
    if (bWritten) {
        return besideError ? ExitCodeOf(besideError->cause) : kExitSuccess;
    }
    return bSilent || bStdoutFailed ? kExitUsage : ExitCodeOf(itEnding->message.cause);
}

}  // namespace corva::cli
