#include "core/project/ProjectFile.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/files/OutputFile.h"
#include "core/files/OsFile.h"
#include "core/project/JsonFile.h"
#include "core/project/ValueParsing.h"

namespace corva {

namespace {

using Json = nlohmann::json;

enum class ValueKind { Text, Number, Path };

struct KeySpec {
    const char* pszKey;
    ValueKind kind;
    std::optional<ProjectValue> ProjectFile::*pMember;
};

constexpr char kPlatformKey[] = "platform";
constexpr char kModeKey[] = "mode";
constexpr char kAlignKey[] = "align";
constexpr char kSysInfoAddrKey[] = "sysinfo_addr";
constexpr char kSysInfoGapKey[] = "sysinfo_gap";
constexpr char kFastbootKey[] = "fastboot";
constexpr char kFastbootOffsetKey[] = "fastboot_offset";
constexpr char kOutputKey[] = "output";

constexpr KeySpec kSettingKeys[] = {
    {kPlatformKey, ValueKind::Text, &ProjectFile::platform},
    {kModeKey, ValueKind::Text, &ProjectFile::mode},
    {kAlignKey, ValueKind::Number, &ProjectFile::align},
    {kSysInfoAddrKey, ValueKind::Number, &ProjectFile::sysInfoAddr},
    {kSysInfoGapKey, ValueKind::Number, &ProjectFile::sysInfoGap},
    {kFastbootKey, ValueKind::Path, &ProjectFile::fastboot},
    {kFastbootOffsetKey, ValueKind::Number, &ProjectFile::fastbootOffset},
    {kOutputKey, ValueKind::Path, &ProjectFile::output},
};
// A project of eight rows takes a few KiB; a larger file is no project.
constexpr JsonFileKind kProjectJson = {std::size_t{1} << 20,          &texts::kErrProjectUnreadable,
                                       &texts::kErrProjectTooLarge,   &texts::kErrProjectTooDeep,
                                       &texts::kErrProjectEncoding,   &texts::kErrProjectNotUtf8,
                                       &texts::kErrBadNumber};
constexpr char kRowsKey[] = "rows";
constexpr char kRowFileKey[] = "file";
constexpr char kRowOffsetKey[] = "offset";

// A folder in its plain form with every link in it resolved, so that a ".." from it goes where its
// text says, and paths below it are found below it in whatever form either was given.
std::filesystem::path ResolvedFolder(const std::filesystem::path& folder)
{
    const std::filesystem::path plain = os::PlainSpelling(folder);
    // A share or the system's own namespace is taken as written; the library would mangle it.
    if (os::IsPathTakenAsWritten(plain)) {
        return plain;
    }
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(plain, ec);
    return ec ? plain : resolved;
}

// The folder of the project file as the system finds it: a link's target's folder, also for a
// bare file name. A CInputError when a relative name has no working folder to start from.
std::filesystem::path FolderOf(const std::string& strPath)
{
    return ResolvedFolder(PathFromUtf8(FullPathFromWorkingFolder(strPath, strPath))).parent_path();
}

class CProjectReader {
public:
    CProjectReader(const std::string& strPath, const std::string& strShownPath)
        : m_strShownPath(strShownPath), m_folder(FolderOf(strPath))
    {
    }

    ProjectFile Read(const Json& root) const
    {
        if (!root.is_object()) {
            throw WrongType("", texts::kTypeObject);
        }
        ProjectFile project;
        for (const auto& [strKey, value] : root.items()) {
            if (strKey == kRowsKey) {
                project.rows = ReadRows(value);
                continue;
            }
            const KeySpec* pSpec = FindKey(strKey);
            if (!pSpec) {
                throw CInputError(texts::kErrProjectUnknownKey, {m_strShownPath, ShownText(strKey)});
            }
            project.*(pSpec->pMember) = ReadValue(strKey, pSpec->kind, value);
        }
        return project;
    }

private:
    static const KeySpec* FindKey(std::string_view strKey)
    {
        for (const KeySpec& spec : kSettingKeys) {
            if (strKey == spec.pszKey) {
                return &spec;
            }
        }
        return nullptr;
    }

    CInputError WrongType(const std::string& strKey, const texts::InputErrorText& type) const
    {
        return CInputError(texts::kErrProjectWrongType, {m_strShownPath, strKey, type});
    }

    ProjectValue ReadValue(const std::string& strKey, ValueKind kind, const Json& value) const
    {
        const std::string strWhere = m_strShownPath + ": " + strKey;
        if (kind == ValueKind::Number && value.is_number_unsigned()) {
            return {std::to_string(value.get<std::uint64_t>()), strWhere, {}};
        }
        // A negative, fractional or too large number is a number still, of the wrong size.
        if (kind == ValueKind::Number && value.is_number()) {
            throw CInputError(texts::kErrBadNumber, {strWhere, value.dump()});
        }
        if (!value.is_string()) {
            throw WrongType(strKey, kind == ValueKind::Number ? texts::kTypeNumber : texts::kTypeString);
        }
        const std::string& strText = value.get_ref<const std::string&>();
        if (kind == ValueKind::Path && strText.empty()) {
            throw CInputError(texts::kErrEmptyPath, {strWhere});
        }
        // The system would take the name only up to the NUL, which is another file.
        if (kind == ValueKind::Path && strText.find('\0') != std::string::npos) {
            throw CInputError(texts::kErrPathHasNul, {strWhere});
        }
        return {kind == ValueKind::Path ? FullPath(strText, m_folder) : strText, strWhere, strText};
    }

    std::vector<ProjectRow> ReadRows(const Json& value) const
    {
        if (!value.is_array()) {
            throw WrongType(kRowsKey, texts::kTypeRows);
        }
        std::vector<ProjectRow> rows;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string strRow = std::string(kRowsKey) + "[" + std::to_string(i) + "]";
            const Json& row = value[i];
            if (!row.is_object()) {
                throw WrongType(strRow, texts::kTypeObject);
            }
            if (!row.contains(kRowFileKey)) {
                throw WrongType(strRow + "." + kRowFileKey, texts::kTypeString);
            }
            ProjectRow projectRow{ReadValue(strRow + "." + kRowFileKey, ValueKind::Path, row[kRowFileKey]), std::nullopt};
            for (const auto& [strKey, field] : row.items()) {
                if (strKey == kRowOffsetKey) {
                    projectRow.offset = ReadValue(strRow + "." + kRowOffsetKey, ValueKind::Number, field);
                } else if (strKey != kRowFileKey) {
                    throw CInputError(texts::kErrProjectUnknownKey, {m_strShownPath, strRow + "." + ShownText(strKey)});
                }
            }
            rows.push_back(std::move(projectRow));
        }
        return rows;
    }

    std::string m_strShownPath;
    std::filesystem::path m_folder;
};

bool ClimbsUp(const std::filesystem::path& path)
{
    return std::find(path.begin(), path.end(), std::filesystem::path("..")) != path.end();
}

// A path as the project stores it: relative to the project's folder (resolved, see
// ResolvedFolder) where it can be, with "/" between the parts on every system, so that a project
// moves with its files and across systems; a full path with "/" too, where the system reads it so.
// A ".." climbs from the resolved folder, which is what the system does too; a file's own folder
// is resolved only where the path climbs anyway, so a link the user chose below the project's
// folder stays in the path.
std::string StoredPath(const std::string& strPath, const std::filesystem::path& folder)
{
    // JSON holds text only; a name made text would lead to another file.
    if (FirstNonUtf8Byte(strPath) != std::string::npos) {
        throw CInputError(texts::kErrProjectPathNotUtf8, {ShownText(strPath)});
    }
    const std::filesystem::path given = PathFromUtf8(strPath);
    const std::filesystem::path path = os::PlainSpelling(given);
    const std::string strFull = PortablePath(strPath);
    // A ".." left in a full path stands before a folder that does not exist: only the system
    // could tell where it leads.
    if (ClimbsUp(path)) {
        return strFull;
    }
    std::filesystem::path relative = path.lexically_relative(folder);
    if (ClimbsUp(relative)) {
        const std::filesystem::path resolved = ResolvedFolder(path.parent_path()) / path.filename();
        relative = resolved.lexically_relative(folder);
    }
    // A \\?\ path with no plain form takes no "..", and one on a share cannot leave it: above such
    // a folder, only the full path leads back.
    const bool bSystemsOwn = os::IsPathTakenAsWritten(path) || os::IsPathTakenAsWritten(folder);
    if (relative.empty() || relative.is_absolute() || (bSystemsOwn && *relative.begin() == "..")) {
        return strFull;
    }
    std::string strStored;
    for (const std::filesystem::path& part : relative) {
        if (!strStored.empty()) {
            strStored += '/';
        }
        strStored += Utf8FromPath(part);
    }
    return strStored;
}

}  // namespace

ProjectFile LoadProjectFile(const std::string& strPath)
{
    return CProjectReader(strPath, ShownText(strPath)).Read(ReadJsonFile(strPath, kProjectJson));
}

BuildChoices ChoicesFromProject(const ProjectFile& project)
{
    BuildChoices choices;
    if (project.platform) {
        choices.platform = ParsePlatform(project.platform->strWhere, project.platform->strText);
    }
    if (project.mode) {
        choices.mode = ParsePackMode(project.mode->strWhere, project.mode->strText);
    }
    if (project.align) {
        choices.nAlign = ParseDecimal(project.align->strWhere, project.align->strText);
    }
    if (project.sysInfoAddr) {
        choices.sysInfoAddr = ParseNumber32(project.sysInfoAddr->strWhere, project.sysInfoAddr->strText);
    }
    if (project.sysInfoGap) {
        choices.sysInfoGap = ParseNumber32(project.sysInfoGap->strWhere, project.sysInfoGap->strText);
    }
    if (project.fastboot) {
        choices.fastboot = project.fastboot->strText;
    }
    if (project.rows) {
        for (std::size_t i = 0; i < project.rows->size(); ++i) {
            const ProjectRow& row = (*project.rows)[i];
            choices.files.push_back(row.file.strText);
            if (row.offset) {
                choices.offsets[RowOfFile(i, choices.fastboot.has_value())] = ParseNumber32(row.offset->strWhere, row.offset->strText);
            }
        }
    }
    if (project.fastbootOffset) {
        if (!choices.fastboot) {
            throw CInputError(texts::kErrProjectFastbootOffsetUnused, {project.fastbootOffset->strWhere});
        }
        choices.offsets[kFastbootRow] = ParseNumber32(project.fastbootOffset->strWhere, project.fastbootOffset->strText);
    }
    if (project.output) {
        choices.strOutput = project.output->strText;
    }
    return choices;
}

std::string ProjectText(const BuildChoices& choices, const std::string& strFolder)
{
    const std::filesystem::path folder = ResolvedFolder(PathFromUtf8(strFolder));
    nlohmann::ordered_json json = {{kPlatformKey, PlatformName(choices.platform)},
                                   {kModeKey, PackModeName(choices.mode)},
                                   {kAlignKey, choices.nAlign}};
    if (choices.sysInfoAddr) {
        json[kSysInfoAddrKey] = FormatHexText(*choices.sysInfoAddr);
    }
    if (choices.sysInfoGap) {
        json[kSysInfoGapKey] = FormatHexText(*choices.sysInfoGap);
    }
    if (choices.fastboot) {
        json[kFastbootKey] = StoredPath(*choices.fastboot, folder);
        if (const auto it = choices.offsets.find(kFastbootRow); it != choices.offsets.end()) {
            json[kFastbootOffsetKey] = FormatHexText(it->second);
        }
    }
    json[kRowsKey] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < choices.files.size(); ++i) {
        nlohmann::ordered_json row = {{kRowFileKey, StoredPath(choices.files[i], folder)}};
        if (const auto it = choices.offsets.find(RowOfFile(i, choices.fastboot.has_value())); it != choices.offsets.end()) {
            row[kRowOffsetKey] = FormatHexText(it->second);
        }
        json[kRowsKey].push_back(std::move(row));
    }
    if (!choices.strOutput.empty()) {
        json[kOutputKey] = StoredPath(choices.strOutput, folder);
    }
    return json.dump(2) + "\n";
}

std::string ProjectStoredPath(const std::string& strPath, const std::string& strFolder)
{
    return StoredPath(strPath, ResolvedFolder(PathFromUtf8(strFolder)));
}

bool SaveProjectFile(const std::string& strPath, const BuildChoices& choices)
{
    const std::string strText = ProjectText(choices, Utf8FromPath(FolderOf(strPath)));
    CReplacingOutputFile file;
    return file.Create(strPath) && file.Write(strText.data(), strText.size()) && file.Commit();
}

std::map<int, std::string> GivenRowNames(const ProjectFile& project)
{
    std::map<int, std::string> names;
    if (project.rows) {
        for (std::size_t i = 0; i < project.rows->size(); ++i) {
            names[RowOfFile(i, project.fastboot.has_value())] = (*project.rows)[i].file.strGiven;
        }
    }
    if (project.fastboot) {
        names[kFastbootRow] = project.fastboot->strGiven;
    }
    return names;
}

}  // namespace corva
