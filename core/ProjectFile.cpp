#include "core/ProjectFile.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/ControlIds.h"
#include "core/FileIo.h"
#include "core/FullPath.h"
#include "core/InputError.h"
#include "core/NumberText.h"
#include "core/OutputFile.h"
#include "core/PrintableText.h"
#include "core/Texts.h"
#include "core/ValueParsing.h"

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
constexpr std::size_t kMaxProjectBytes = std::size_t{1} << 20;
// The root object (0), the row list (1), a row (2), its values (3), and one more level so that a
// value of the wrong kind is still named by its key.
constexpr int kMaxProjectDepth = 4;
constexpr char kRowsKey[] = "rows";
constexpr char kRowFileKey[] = "file";
constexpr char kRowOffsetKey[] = "offset";

// A folder with every link in it resolved, so that a ".." from it goes where its text says.
std::filesystem::path ResolvedFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : resolved;
}

// The folder of the project file as the system finds it: a link's target's folder, also for a
// bare file name. A CInputError when a relative name has no working folder to start from.
std::filesystem::path FolderOf(const std::string& strPath)
{
    return ResolvedFolder(PathFromUtf8(FullPathFromWorkingFolder(strPath, strPath))).parent_path();
}

class CProjectReader {
public:
    explicit CProjectReader(const std::string& strPath)
        : m_strPath(strPath), m_folder(FolderOf(strPath))
    {
    }

    ProjectFile Read(const Json& root) const
    {
        if (!root.is_object()) {
            throw WrongType("", texts::kCliTypeObject);
        }
        ProjectFile project;
        for (const auto& [strKey, value] : root.items()) {
            if (strKey == kRowsKey) {
                project.rows = ReadRows(value);
                continue;
            }
            const KeySpec* pSpec = FindKey(strKey);
            if (!pSpec) {
                throw CInputError(FormatText(texts::kFmtCliProjectUnknownKey, m_strPath.c_str(), strKey.c_str()));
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

    CInputError WrongType(const std::string& strKey, const char* pszType) const
    {
        return CInputError(FormatText(texts::kFmtCliProjectWrongType, m_strPath.c_str(), strKey.c_str(), pszType));
    }

    ProjectValue ReadValue(const std::string& strKey, ValueKind kind, const Json& value) const
    {
        const std::string strWhere = m_strPath + ": " + strKey;
        if (kind == ValueKind::Number && value.is_number_unsigned()) {
            return {std::to_string(value.get<std::uint64_t>()), strWhere};
        }
        // A negative, fractional or too large number is a number still, of the wrong size.
        if (kind == ValueKind::Number && value.is_number()) {
            throw CInputError(FormatText(texts::kFmtCliBadNumber, strWhere.c_str(), value.dump().c_str()));
        }
        if (!value.is_string()) {
            throw WrongType(strKey, kind == ValueKind::Number ? texts::kCliTypeNumber : texts::kCliTypeString);
        }
        const std::string& strText = value.get_ref<const std::string&>();
        if (kind == ValueKind::Path && strText.empty()) {
            throw CInputError(FormatText(texts::kFmtCliEmptyPath, strWhere.c_str()));
        }
        // The system would take the name only up to the NUL, which is another file.
        if (kind == ValueKind::Path && strText.find('\0') != std::string::npos) {
            throw CInputError(FormatText(texts::kFmtCliPathHasNul, strWhere.c_str()));
        }
        return {kind == ValueKind::Path ? FullPath(strText, m_folder) : strText, strWhere};
    }

    std::vector<ProjectRow> ReadRows(const Json& value) const
    {
        if (!value.is_array()) {
            throw WrongType(kRowsKey, texts::kCliTypeRows);
        }
        std::vector<ProjectRow> rows;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string strRow = std::string(kRowsKey) + "[" + std::to_string(i) + "]";
            const Json& row = value[i];
            if (!row.is_object()) {
                throw WrongType(strRow, texts::kCliTypeObject);
            }
            if (!row.contains(kRowFileKey)) {
                throw WrongType(strRow + "." + kRowFileKey, texts::kCliTypeString);
            }
            ProjectRow projectRow{ReadValue(strRow + "." + kRowFileKey, ValueKind::Path, row[kRowFileKey]), std::nullopt};
            for (const auto& [strKey, field] : row.items()) {
                if (strKey == kRowOffsetKey) {
                    projectRow.offset = ReadValue(strRow + "." + kRowOffsetKey, ValueKind::Number, field);
                } else if (strKey != kRowFileKey) {
                    throw CInputError(
                        FormatText(texts::kFmtCliProjectUnknownKey, m_strPath.c_str(), (strRow + "." + strKey).c_str()));
                }
            }
            rows.push_back(std::move(projectRow));
        }
        return rows;
    }

    std::string m_strPath;
    std::filesystem::path m_folder;
};

// nlohmann's message without its "[json.exception...] " tag: "parse error at line L, column C: ...".
std::string ParseErrorText(const Json::parse_error& error)
{
    const std::string_view strWhat = error.what();
    const std::size_t nTagEnd = strWhat.find("] ");
    return std::string(nTagEnd == std::string_view::npos ? strWhat : strWhat.substr(nTagEnd + 2));
}

bool ClimbsUp(const std::filesystem::path& path)
{
    return std::find(path.begin(), path.end(), std::filesystem::path("..")) != path.end();
}

// A path as the project stores it: relative to the project's folder (resolved, see
// ResolvedFolder) where it can be, with "/" between the parts on every system, so that a project
// moves with its files and across systems. A ".." climbs from the resolved folder, which is what
// the system does too; a file's own folder is resolved only where the path climbs anyway, so a
// link the user chose below the project's folder stays in the path.
std::string StoredPath(const std::string& strPath, const std::filesystem::path& folder)
{
    // JSON holds text only; a name made text would lead to another file.
    if (!IsUtf8(strPath)) {
        throw CInputError(FormatText(texts::kFmtProjectPathNotUtf8, PrintableText(strPath).c_str()));
    }
    const std::filesystem::path path = PathFromUtf8(strPath);
    // A ".." left in a full path stands before a folder that does not exist: only the system
    // could tell where it leads.
    if (ClimbsUp(path)) {
        return Utf8FromPath(path);
    }
    std::filesystem::path relative = path.lexically_relative(folder);
    if (ClimbsUp(relative)) {
        const std::filesystem::path resolved = ResolvedFolder(path.parent_path()) / path.filename();
        relative = resolved.lexically_relative(folder);
    }
    if (relative.empty() || relative.is_absolute()) {
        return Utf8FromPath(path);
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
    CInputFile file;
    if (!file.Open(strPath)) {
        throw CInputError(FormatText(texts::kFmtCliProjectUnreadable, strPath.c_str()));
    }
    // Read from the one open file, no further than the limit, so a huge or growing file is
    // refused without being read whole.
    std::string strText(kMaxProjectBytes + 1, '\0');
    bool bFailed = false;
    strText.resize(file.ReadAt(0, strText.data(), strText.size(), &bFailed));
    if (bFailed) {
        throw CInputError(FormatText(texts::kFmtCliProjectUnreadable, strPath.c_str()));
    }
    if (strText.size() > kMaxProjectBytes) {
        throw CInputError(FormatText(texts::kFmtCliProjectTooLarge, strPath.c_str(), static_cast<int>(kMaxProjectBytes / 1024)));
    }
    Json root;
    try {
        // Stops at the first value nested deeper than a project's, before the rest is parsed.
        root = Json::parse(strText, [&](int nDepth, Json::parse_event_t, const Json&) {
            if (nDepth > kMaxProjectDepth) {
                throw CInputError(FormatText(texts::kFmtCliProjectTooDeep, strPath.c_str()));
            }
            return true;
        });
    } catch (const Json::parse_error& error) {
        throw CInputError(FormatText(texts::kFmtCliProjectInvalid, strPath.c_str(), ParseErrorText(error).c_str()));
    }
    return CProjectReader(strPath).Read(root);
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
            throw CInputError(FormatText(texts::kFmtProjectFastbootOffsetUnused, project.fastbootOffset->strWhere.c_str()));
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

bool SaveProjectFile(const std::string& strPath, const BuildChoices& choices)
{
    const std::string strText = ProjectText(choices, Utf8FromPath(FolderOf(strPath)));
    CReplacingOutputFile file;
    return file.Create(strPath) && file.Write(strText.data(), strText.size()) && file.Commit();
}

}  // namespace corva
