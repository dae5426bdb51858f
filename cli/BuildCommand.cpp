#include "cli/BuildCommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/ProjectFile.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "cli/Utf8Path.h"
#include "cli/ValueParsing.h"
#include "core/ControlIds.h"
#include "core/LayoutMap.h"
#include "core/NumberText.h"
#include "core/Texts.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

// A value and where it came from: the command line or the project file.
struct Source {
    std::string strText;
    std::string strWhere;
};

std::optional<Source> Pick(const std::optional<std::string>& cli, const char* pszOption,
                           const std::optional<ProjectValue>& project)
{
    if (cli) {
        return Source{*cli, pszOption};
    }
    if (project) {
        return Source{project->strText, project->strWhere};
    }
    return std::nullopt;
}

void RequireFile(const std::string& strWhere, const std::string& strPath)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathFromUtf8(strPath), ec)) {
        throw CUsageError(FormatText(texts::kFmtCliNoSuchFile, strWhere.c_str(), strPath.c_str()));
    }
}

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

std::string RefusalText(const BuildReport& report, const BuildChoices& choices)
{
    const bool bRowStep = report.lastStep == BuildStep::OpenRow || report.lastStep == BuildStep::AddRow ||
                          report.lastStep == BuildStep::Offset;
    const std::string strStep = StepDescription(report.lastStep);
    return bRowStep ? FormatText(texts::kFmtCliRefusedRow, strStep.c_str(), report.nRow, PlatformName(choices.platform),
                                 PackModeName(choices.mode))
                    : FormatText(texts::kFmtCliRefused, strStep.c_str(), PlatformName(choices.platform),
                                 PackModeName(choices.mode));
}

std::string OverlapList(const std::vector<int>& overlaps)
{
    std::string strList;
    for (int nRow : overlaps) {
        strList += (strList.empty() ? "" : ", ") + std::to_string(nRow);
    }
    return strList;
}

void PrintMap(const std::vector<LayoutMapRow>& rows)
{
    std::fputs(texts::kCliMapHeading, stdout);
    for (const LayoutMapRow& row : rows) {
        std::string strLine = FormatText(texts::kFmtCliMapRow, row.nRow, row.dwOffset, row.dwSize,
                                         static_cast<unsigned long long>(row.nEnd), row.strPath.c_str());
        if (!row.overlaps.empty()) {
            strLine += FormatText(texts::kFmtCliMapOverlaps, OverlapList(row.overlaps).c_str());
        }
        std::puts(strLine.c_str());
    }
}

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

}  // namespace

ResolvedBuild ResolveBuild(const BuildArguments& args)
{
    ProjectFile project;
    if (args.project) {
        RequireFile(kOptProject, *args.project);
        project = LoadProjectFile(*args.project);
    }
    const std::filesystem::path cwd = std::filesystem::current_path();

    ResolvedBuild resolved;
    resolved.bMap = args.bMap;
    resolved.bJson = args.bJson;
    BuildChoices& choices = resolved.choices;
    if (const auto platform = Pick(args.platform, kOptPlatform, project.platform)) {
        choices.platform = ParsePlatform(platform->strWhere, platform->strText);
    }
    if (const auto mode = Pick(args.mode, kOptMode, project.mode)) {
        choices.mode = ParsePackMode(mode->strWhere, mode->strText);
    }
    if (const auto align = Pick(args.align, kOptAlign, project.align)) {
        choices.nAlign = ParseDecimal(align->strWhere, align->strText);
    }
    if (const auto addr = Pick(args.sysInfoAddr, kOptSysInfoAddr, project.sysInfoAddr)) {
        choices.sysInfoAddr = ParseNumber32(addr->strWhere, addr->strText);
    }
    if (const auto gap = Pick(args.sysInfoGap, kOptSysInfoGap, project.sysInfoGap)) {
        choices.sysInfoGap = ParseNumber32(gap->strWhere, gap->strText);
    }
    if (args.fastboot) {
        choices.fastboot = FullPath(*args.fastboot, cwd);
    } else if (project.fastboot) {
        choices.fastboot = project.fastboot->strText;
    }

    // Files on the command line replace the project's rows, with their offsets.
    if (!args.files.empty()) {
        for (const std::string& strFile : args.files) {
            choices.files.push_back(FullPath(strFile, cwd));
        }
    } else if (project.rows) {
        for (std::size_t i = 0; i < project.rows->size(); ++i) {
            const ProjectRow& row = (*project.rows)[i];
            choices.files.push_back(row.file.strText);
            if (row.offset) {
                // The fastboot file takes row 2, so every file after the first moves down by one.
                const int nRow = static_cast<int>(i) + 1 + (i > 0 && choices.fastboot ? 1 : 0);
                choices.offsets[nRow] = ParseNumber32(row.offset->strWhere, row.offset->strText);
            }
        }
    }
    for (const std::string& strOffset : args.offsets) {
        const auto [nRow, dwOffset] = ParseRowOffset(kOptOffset, strOffset);
        choices.offsets[nRow] = dwOffset;
    }

    if (args.output) {
        choices.strOutput = FullPath(*args.output, cwd);
    } else if (project.output) {
        choices.strOutput = project.output->strText;
    }

    if (choices.files.empty()) {
        throw CUsageError(texts::kCliNoInputFiles);
    }
    const int nRows = static_cast<int>(choices.files.size()) + (choices.fastboot ? 1 : 0);
    if (nRows > kMaxRows) {
        throw CUsageError(FormatText(texts::kFmtCliTooManyRows, nRows));
    }
    for (const std::string& strFile : choices.files) {
        RequireFile(kArgFile, strFile);
    }
    if (choices.fastboot) {
        RequireFile(kOptFastboot, *choices.fastboot);
    }
    if (!choices.offsets.empty() && choices.offsets.rbegin()->first > nRows) {
        throw CUsageError(FormatText(texts::kFmtCliOffsetRowUnused, choices.offsets.rbegin()->first, nRows));
    }
    if (choices.strOutput.empty()) {
        throw CUsageError(texts::kCliNoOutputFile);
    }
    const std::filesystem::path outputFolder = PathFromUtf8(choices.strOutput).parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(outputFolder, ec)) {
        throw CUsageError(FormatText(texts::kFmtCliNoSuchDirectory, kOptOutput, Utf8FromPath(outputFolder).c_str()));
    }
    return resolved;
}

int RunBuildCommand(const BuildArguments& args)
{
    const ResolvedBuild resolved = ResolveBuild(args);
    const BuildChoices& choices = resolved.choices;

    CHeadlessWindow wnd;
    CCorvaLogic logic(wnd);
    wnd.Attach(&logic);
    logic.OnInitDialog();
    const BuildReport report = CBuildDriver(wnd, logic).Run(choices);

    const bool bWritten = report.outcome == BuildOutcome::Written;
    for (const BuildMessage& message : report.messages) {
        const bool bSuccess = bWritten && &message == &report.messages.back();
        if (!bSuccess) {
            PrintMessageBox(stderr, message.strText);
        }
    }
    if (report.outcome == BuildOutcome::Refused) {
        throw CUsageError(RefusalText(report, choices));
    }
    // The box that ended the build; a build can also end without one.
    const auto itEnding = std::find_if(report.messages.rbegin(), report.messages.rend(),
                                       [](const BuildMessage& message) { return !message.bWarning; });
    const bool bSilent = !bWritten && itEnding == report.messages.rend();
    if (bSilent) {
        PrintError(texts::kCliBuildEndedSilently);
    }

    const std::vector<LayoutMapRow> map = MakeLayoutMap(logic.State());
    if (resolved.bJson) {
        Json json = {{"command", "build"},
                     {"ok", bWritten},
                     {"output", choices.strOutput},
                     {"platform", PlatformName(choices.platform)},
                     {"mode", PackModeName(choices.mode)},
                     {"messages", Json::array()}};
        for (const BuildMessage& message : report.messages) {
            json["messages"].push_back({{"text", message.strText}, {"warning", message.bWarning}});
        }
        if (bWritten) {
            json["rows"] = MapJson(map);
        } else {
            json["error"] = bSilent ? std::string(texts::kCliBuildEndedSilently) : itEnding->strText;
        }
        PrintJson(json);
    } else if (bWritten) {
        PrintMessageBox(stdout, report.messages.back().strText);
        if (resolved.bMap) {
            PrintMap(map);
        }
    }
    return bWritten ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
