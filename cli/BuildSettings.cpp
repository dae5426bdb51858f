#include "cli/BuildSettings.h"

#include <filesystem>

#include "cli/ProjectFile.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"
#include "core/ControlIds.h"
#include "core/FileIo.h"
#include "core/FullPath.h"
#include "core/NumberText.h"
#include "core/Texts.h"

namespace corva::cli {

namespace {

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

// A path from the command line, made full against the working folder.
std::string PathArgument(const char* pszWhere, const std::string& strPath, const std::filesystem::path& cwd)
{
    if (strPath.empty()) {
        throw CUsageError(FormatText(texts::kFmtCliEmptyPath, pszWhere));
    }
    return FullPath(strPath, cwd);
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
        choices.fastboot = PathArgument(kOptFastboot, *args.fastboot, cwd);
    } else if (project.fastboot) {
        choices.fastboot = project.fastboot->strText;
    }

    // Files on the command line replace the project's rows, with their offsets.
    if (!args.files.empty()) {
        for (const std::string& strFile : args.files) {
            choices.files.push_back(PathArgument(kArgFile, strFile, cwd));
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
        choices.strOutput = PathArgument(kOptOutput, *args.output, cwd);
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

}  // namespace corva::cli
