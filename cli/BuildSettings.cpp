#include "cli/BuildSettings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "cli/CliTexts.h"
#include "cli/DependencyFile.h"
#include "cli/InputFileCheck.h"
#include "cli/UsageError.h"
#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/SizeText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/image/ErasedBlocks.h"
#include "core/project/ProjectFile.h"
#include "core/project/ValueParsing.h"

namespace corva::cli {

namespace {

// The command line's value over the project's.
void Override(std::optional<ProjectValue>& value, const std::optional<std::string>& cli, const char* pszOption)
{
    // An option given with empty text still counts as given and replaces the project's value.
    if (cli) {
        value = ProjectValue{*cli, pszOption, *cli};
    }
}

// -a takes hexadecimal with 0x as the other numbers do; the window's field, and so a project, holds
// the decimal number, which the window then accepts or refuses as it does a typed one.
std::optional<std::string> AlignmentAsDecimal(const std::optional<std::string>& align)
{
    if (!align || !(align->starts_with("0x") || align->starts_with("0X"))) {
        return align;
    }
    return std::to_string(ParseNumber32(kOptAlign, *align));
}

// A path the system cannot even look up (a name too long, a loop) is refused with the system's
// reason, not taken for a missing file.
void RequireUsablePath(const std::string& strWhere, const std::string& strPath, const std::error_code& ec)
{
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        throw CUsageError(MakeMessage(texts::kFmtCliPathUnusable, strWhere.c_str(), ec.message().c_str(), ShownText(strPath).c_str()));
    }
}

void RequireFile(const std::string& strWhere, const std::string& strPath)
{
    std::error_code ec;
    if (const MessageFormat* pFormat = NoFileToReadFormat(strPath, ec)) {
        RequireUsablePath(strWhere, strPath, ec);
        throw CUsageError(MakeMessage(*pFormat, strWhere.c_str(), ShownText(strPath).c_str()));
    }
}

// A path from the command line, made full against the working folder.
std::string PathArgument(const char* pszWhere, const std::string& strPath)
{
    if (strPath.empty()) {
        throw CInputError(texts::kErrEmptyPath, {pszWhere});
    }
    return FullPathFromWorkingFolder(strPath, pszWhere);
}

// An output's folder must be there before anything is built.
void RequireOutputFolder(const char* pszOption, const std::string& strOutput)
{
    const std::filesystem::path folder = PathFromUtf8(strOutput).parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        RequireUsablePath(pszOption, Utf8FromPath(folder), ec);
        throw CUsageError(MakeMessage(texts::kFmtCliNoSuchDirectory, pszOption, ShownText(Utf8FromPath(folder)).c_str()));
    }
}

ImageFormat ParseFormat(const char* pszWhere, const std::string& strText)
{
    const auto it = std::find(kImageFormatNames.begin(), kImageFormatNames.end(), strText);
    if (it == kImageFormatNames.end()) {
        throw CUsageError(MakeMessage(texts::kFmtCliUnknownFormat, pszWhere, ShownText(strText).c_str()));
    }
    return static_cast<ImageFormat>(it - kImageFormatNames.begin());
}

OutputForm FormFromArguments(const BuildArguments& args)
{
    OutputForm form;
    if (args.padTo) {
        form.padTo = ParseSize(kOptPadTo, *args.padTo);
    }
    if (args.format) {
        form.format = ParseFormat(kOptFormat, *args.format);
    }
    if (args.base) {
        form.dwBase = ParseNumber32(kOptBase, *args.base);
        // The raw image has no addresses: a base there is a mistake, not a no-op.
        if (form.format == ImageFormat::Binary) {
            throw CUsageError(MakeMessage(texts::kFmtCliBaseNeedsRecords, kOptBase));
        }
    }
    if (args.skipErased) {
        const std::uint64_t nBlock = ParseSize(kOptSkipErased, *args.skipErased);
        if (!IsEraseBlockSize(nBlock)) {
            throw CUsageError(MakeMessage(texts::kFmtCliBadEraseBlock, kOptSkipErased, ShownText(*args.skipErased).c_str()));
        }
        if (form.format == ImageFormat::Binary) {
            throw CUsageError(MakeMessage(texts::kFmtCliSkipErasedNeedsRecords, kOptSkipErased));
        }
        form.nSkipErasedBlock = static_cast<std::uint32_t>(nBlock);
    }
    if (args.eraseMap && !args.skipErased) {
        throw CUsageError(MakeMessage(texts::kFmtCliEraseMapNeedsSkip, kOptEraseMap, kOptSkipErased));
    }
    return form;
}

ProjectFile ReadProjectArgument(const std::string& strProject)
{
    // A relative name without a working folder says so, rather than "no such file".
    RequireFile(kOptProject, PathArgument(kOptProject, strProject));
    return LoadProjectFile(strProject);
}

// What every build's choices must hold before a file is read: rows, each a file, offsets for
// rows there are, an output in a folder that is there.
void RequireBuildable(const BuildChoices& choices)
{
    if (choices.files.empty()) {
        throw CUsageError(MakeMessage(texts::kCliNoInputFiles));
    }
    const int nRows = static_cast<int>(choices.files.size()) + (choices.fastboot ? 1 : 0);
    if (nRows > kMaxRows) {
        throw CUsageError(MakeMessage(texts::kFmtCliTooManyRows, nRows));
    }
    for (const std::string& strFile : choices.files) {
        RequireFile(kArgFile, strFile);
    }
    if (choices.fastboot) {
        RequireFile(kOptFastboot, *choices.fastboot);
    }
    if (!choices.offsets.empty() && choices.offsets.rbegin()->first > nRows) {
        throw CUsageError(MakeMessage(texts::kFmtCliOffsetRowUnused, choices.offsets.rbegin()->first, nRows));
    }
    if (choices.strOutput.empty()) {
        throw CUsageError(MakeMessage(texts::kCliNoOutputFile));
    }
}

}  // namespace

std::uint64_t ParseSize(const char* pszWhere, const std::string& strText)
{
    const std::optional<std::uint64_t> size = SizeOfText(strText);
    if (!size) {
        throw CUsageError(MakeMessage(texts::kFmtCliBadSize, pszWhere, ShownText(strText).c_str()));
    }
    return *size;
}

ResolvedBuild ResolveBuild(const BuildArguments& args)
{
    ProjectFile project;
    if (args.project) {
        project = ReadProjectArgument(*args.project);
    }

    Override(project.platform, args.platform, kOptPlatform);
    Override(project.mode, args.mode, kOptMode);
    Override(project.align, AlignmentAsDecimal(args.align), kOptAlign);
    Override(project.sysInfoAddr, args.sysInfoAddr, kOptSysInfoAddr);
    Override(project.sysInfoGap, args.sysInfoGap, kOptSysInfoGap);
    if (args.fastboot) {
        project.fastboot = ProjectValue{PathArgument(kOptFastboot, *args.fastboot), kOptFastboot, *args.fastboot};
    }
    // Files on the command line replace the project's rows, with their offsets.
    if (!args.files.empty()) {
        project.rows.emplace();
        for (const std::string& strFile : args.files) {
            project.rows->push_back({ProjectValue{PathArgument(kArgFile, strFile), kArgFile, strFile}, std::nullopt});
        }
    }
    if (args.output) {
        project.output = ProjectValue{PathArgument(kOptOutput, *args.output), kOptOutput, *args.output};
    }

    ResolvedBuild resolved;
    resolved.bMap = args.bMap;
    resolved.bJson = args.bJson;
    if (args.manifest) {
        resolved.manifest = PathArgument(kOptManifest, *args.manifest);
    }
    if (args.depFile) {
        resolved.depFile = PathArgument(kOptDepFile, *args.depFile);
    }
    resolved.choices = ChoicesFromProject(project);
    resolved.givenNames = GivenRowNames(project);
    BuildChoices& choices = resolved.choices;
    for (const std::string& strOffset : args.offsets) {
        const auto [nRow, dwOffset] = ParseRowOffset(kOptOffset, strOffset);
        choices.offsets[nRow] = dwOffset;
    }
    resolved.form = FormFromArguments(args);
    RequireBuildable(choices);
    if (args.project) {
        resolved.readFiles.push_back(PathArgument(kOptProject, *args.project));
    }
    for (const std::string& strFile : BuildInputFiles(choices)) {
        resolved.readFiles.push_back(strFile);
    }
    // The manifest and the dependency file must not replace the image, each other or any file the
    // build reads.
    std::vector<std::string> taken = resolved.readFiles;
    taken.push_back(choices.strOutput);
    if (resolved.manifest && NamesAnyOf(*resolved.manifest, taken)) {
        throw CUsageError(MakeMessage(texts::kFmtCliManifestIsInput, kOptManifest, ShownText(*resolved.manifest).c_str()));
    }
    if (resolved.depFile) {
        std::vector<std::string> takenOrManifest = taken;
        if (resolved.manifest) {
            takenOrManifest.push_back(*resolved.manifest);
        }
        if (NamesAnyOf(*resolved.depFile, takenOrManifest)) {
            throw CUsageError(MakeMessage(texts::kFmtCliDepFileTaken, kOptDepFile, ShownText(*resolved.depFile).c_str()));
        }
        // The rule names the image and every file the build reads.
        for (const std::string& strPath : taken) {
            if (!FitsDependencyRule(strPath)) {
                throw CUsageError(MakeMessage(texts::kFmtCliDepFileLineBreak, kOptDepFile, ShownText(strPath).c_str()));
            }
        }
    }
    // The SBOM replaces none of the files the build reads or writes.
    if (args.sbom.file) {
        resolved.sbom = PathArgument(kOptSbom, *args.sbom.file);
        std::vector<std::string> written = taken;
        for (const std::optional<std::string>& beside : {resolved.manifest, resolved.depFile}) {
            if (beside) {
                written.push_back(*beside);
            }
        }
        if (NamesAnyOf(*resolved.sbom, written)) {
            throw CUsageError(MakeMessage(texts::kFmtCliSbomTaken, kOptSbom, ShownText(*resolved.sbom).c_str()));
        }
        RequireOutputFolder(kOptSbom, *resolved.sbom);
    }
    RequireOutputFolder(kOptOutput, choices.strOutput);
    if (resolved.manifest) {
        RequireOutputFolder(kOptManifest, *resolved.manifest);
    }
    if (resolved.depFile) {
        RequireOutputFolder(kOptDepFile, *resolved.depFile);
    }
    if (args.eraseMap) {
        resolved.eraseMap = PathArgument(kOptEraseMap, *args.eraseMap);
        std::vector<std::string> besides = taken;
        for (const std::optional<std::string>& other : {resolved.manifest, resolved.depFile}) {
            if (other) {
                besides.push_back(*other);
            }
        }
        if (NamesAnyOf(*resolved.eraseMap, besides)) {
            throw CUsageError(MakeMessage(texts::kFmtCliDepFileTaken, kOptEraseMap, ShownText(*resolved.eraseMap).c_str()));
        }
        RequireOutputFolder(kOptEraseMap, *resolved.eraseMap);
    }
    return resolved;
}

ResolvedBuild ResolveProject(const std::string& strProject, const std::string& strImage)
{
    ProjectFile project = ReadProjectArgument(strProject);
    project.output = ProjectValue{PathArgument(kArgImage, strImage), kArgImage, strImage};
    ResolvedBuild resolved;
    resolved.choices = ChoicesFromProject(project);
    resolved.givenNames = GivenRowNames(project);
    RequireBuildable(resolved.choices);
    return resolved;
}

std::vector<std::string> BuildInputFiles(const BuildChoices& choices)
{
    std::vector<std::string> files = choices.files;
    if (choices.fastboot) {
        files.push_back(*choices.fastboot);
    }
    return files;
}

}  // namespace corva::cli
