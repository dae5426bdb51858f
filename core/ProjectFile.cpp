#include "core/ProjectFile.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/ControlIds.h"
#include "core/FullPath.h"
#include "core/InputError.h"
#include "core/NumberText.h"
#include "core/OutputFile.h"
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
constexpr char kRowsKey[] = "rows";
constexpr char kRowFileKey[] = "file";
constexpr char kRowOffsetKey[] = "offset";

class CProjectReader {
public:
    explicit CProjectReader(const std::string& strPath)
        : m_strPath(strPath), m_folder(PathFromUtf8(strPath).parent_path())
    {
        if (m_folder.empty() || !m_folder.is_absolute()) {
            m_folder = std::filesystem::absolute(m_folder);
        }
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
        if (!value.is_string()) {
            throw WrongType(strKey, kind == ValueKind::Number ? texts::kCliTypeNumber : texts::kCliTypeString);
        }
        const std::string& strText = value.get_ref<const std::string&>();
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

// A path as the project stores it: relative to the project's folder where it can be, with "/"
// between the parts on every system, so that a project moves with its files and across systems.
std::string StoredPath(const std::string& strPath, const std::filesystem::path& folder)
{
    const std::filesystem::path path = PathFromUtf8(strPath);
    const std::filesystem::path relative = path.lexically_relative(folder);
    if (relative.empty() || relative.is_absolute()) {
        return Utf8FromPath(path);
    }
    std::string strStored;
    for (const std::filesystem::path& part : relative) {
        strStored += (strStored.empty() ? "" : "/") + Utf8FromPath(part);
    }
    return strStored;
}

}  // namespace

ProjectFile LoadProjectFile(const std::string& strPath)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathFromUtf8(strPath), ec)) {
        throw CInputError(FormatText(texts::kFmtCliProjectUnreadable, strPath.c_str()));
    }
    std::ifstream in(PathFromUtf8(strPath), std::ios::binary);
    const std::string strText(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad()) {
        throw CInputError(FormatText(texts::kFmtCliProjectUnreadable, strPath.c_str()));
    }
    Json root;
    try {
        root = Json::parse(strText);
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
    const std::filesystem::path folder = PathFromUtf8(strFolder);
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
    // A bare file name has an empty parent, which absolute() does not take.
    const std::filesystem::path folder = std::filesystem::absolute(PathFromUtf8(strPath)).parent_path();
    const std::string strText = ProjectText(choices, Utf8FromPath(folder));
    CReplacingOutputFile file;
    return file.Create(strPath) && file.Write(strText.data(), strText.size()) && file.Commit();
}

}  // namespace corva
