/*
 * Turns a project file's JSON into settings and rows that are still text, each value paired with
 * the place it came from. LoadProjectFile reads the whole file, parses it and hands the root to
 * CProjectReader, which walks the keys: a setting finds its member through a table, and rows are
 * read one by one. Both paths end in ReadValue, which checks the JSON type. The first fault throws
 * CUsageError, so a caller gets a complete result or none.
 */
#include "cli/ProjectFile.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cli/UsageError.h"
#include "core/FileIo.h"
#include "core/FullPath.h"
#include "core/NumberText.h"
#include "core/Texts.h"

namespace corva::cli {

namespace {

using Json = nlohmann::json;

// Decides what ReadValue accepts and does: Number also takes an unsigned JSON number, and Path
// must not be empty and is made full.
enum class ValueKind { Text, Number, Path };

// Ties a JSON key to the ProjectFile member it fills; the pointer to member lets one assignment in
// Read serve every setting.
struct KeySpec {
    const char* pszKey;
    ValueKind kind;
    std::optional<ProjectValue> ProjectFile::*pMember;
};

constexpr KeySpec kSettingKeys[] = {
    {"platform", ValueKind::Text, &ProjectFile::platform},
    {"mode", ValueKind::Text, &ProjectFile::mode},
    {"align", ValueKind::Number, &ProjectFile::align},
    {"sysinfo_addr", ValueKind::Number, &ProjectFile::sysInfoAddr},
    {"sysinfo_gap", ValueKind::Number, &ProjectFile::sysInfoGap},
    {"fastboot", ValueKind::Path, &ProjectFile::fastboot},
    {"output", ValueKind::Path, &ProjectFile::output},
};
constexpr char kRowsKey[] = "rows";
constexpr char kRowFileKey[] = "file";
constexpr char kRowOffsetKey[] = "offset";

class CProjectReader {
public:
    // The project's own path is first made full against the current directory, so m_folder is
    // absolute. Started in /work with cfg/p.json, it is /work/cfg.
    explicit CProjectReader(const std::string& strPath)
        : m_strPath(strPath), m_folder(PathFromUtf8(FullPath(strPath, std::filesystem::current_path())).parent_path())
    {
    }

    ProjectFile Read(const Json& root) const
    {
        if (!root.is_object()) {
            throw WrongType("", texts::kCliTypeObject);
        }
        ProjectFile project;
        // nlohmann::json keeps object keys sorted, so of several faults the one whose key sorts
        // first is reported, not the first in the file.
        for (const auto& [strKey, value] : root.items()) {
            if (strKey == kRowsKey) {
                project.rows = ReadRows(value);
                continue;
            }
            const KeySpec* pSpec = FindKey(strKey);
            if (!pSpec) {
                throw CUsageError(FormatText(texts::kFmtCliProjectUnknownKey, m_strPath.c_str(), strKey.c_str()));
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

    // Builds the exception without throwing it, so the throw stays visible at the caller; an empty
    // key stands for the root.
    CUsageError WrongType(const std::string& strKey, const char* pszType) const
    {
        return CUsageError(FormatText(texts::kFmtCliProjectWrongType, m_strPath.c_str(), strKey.c_str(), pszType));
    }

    ProjectValue ReadValue(const std::string& strKey, ValueKind kind, const Json& value) const
    {
        const std::string strWhere = m_strPath + ": " + strKey;
        // {"align": 16} becomes the text "16". A negative or fractional number is not unsigned and
        // ends as a wrong type below.
        if (kind == ValueKind::Number && value.is_number_unsigned()) {
            return {std::to_string(value.get<std::uint64_t>()), strWhere};
        }
        // A Number may also be a string, such as "0x10"; its text is passed on unparsed.
        if (!value.is_string()) {
            throw WrongType(strKey, kind == ValueKind::Number ? texts::kCliTypeNumber : texts::kCliTypeString);
        }
        const std::string& strText = value.get_ref<const std::string&>();
        if (kind == ValueKind::Path && strText.empty()) {
            throw CUsageError(FormatText(texts::kFmtCliEmptyPath, strWhere.c_str()));
        }
        return {kind == ValueKind::Path ? FullPath(strText, m_folder) : strText, strWhere};
    }

    // An empty array gives a list that is present but empty, which differs from a file without the
    // key.
    std::vector<ProjectRow> ReadRows(const Json& value) const
    {
        if (!value.is_array()) {
            throw WrongType(kRowsKey, texts::kCliTypeRows);
        }
        std::vector<ProjectRow> rows;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The index goes into the key, so an error in the second row's offset names
            // rows[1].offset.
            const std::string strRow = std::string(kRowsKey) + "[" + std::to_string(i) + "]";
            const Json& row = value[i];
            if (!row.is_object()) {
                throw WrongType(strRow, texts::kCliTypeObject);
            }
            // On a const object, operator[] with a missing key is undefined behaviour, so presence
            // is checked before the read below.
            if (!row.contains(kRowFileKey)) {
                throw WrongType(strRow + "." + kRowFileKey, texts::kCliTypeString);
            }
            ProjectRow projectRow{ReadValue(strRow + "." + kRowFileKey, ValueKind::Path, row[kRowFileKey]), std::nullopt};
            for (const auto& [strKey, field] : row.items()) {
                if (strKey == kRowOffsetKey) {
                    projectRow.offset = ReadValue(strRow + "." + kRowOffsetKey, ValueKind::Number, field);
                } else if (strKey != kRowFileKey) {
                    throw CUsageError(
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
    // The view points into the exception's own text; the result is copied into a string so that it
    // can outlive it.
    const std::string_view strWhat = error.what();
    const std::size_t nTagEnd = strWhat.find("] ");
    return std::string(nTagEnd == std::string_view::npos ? strWhat : strWhat.substr(nTagEnd + 2));
}

}  // namespace

ProjectFile LoadProjectFile(const std::string& strPath)
{
    std::error_code ec;
    // The overload with an error code does not throw: a missing file and a folder both give false
    // and the same usage error.
    if (!std::filesystem::is_regular_file(PathFromUtf8(strPath), ec)) {
        throw CUsageError(FormatText(texts::kFmtCliProjectUnreadable, strPath.c_str()));
    }
    std::ifstream in(PathFromUtf8(strPath), std::ios::binary);
    const std::string strText(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad()) {
        throw CUsageError(FormatText(texts::kFmtCliProjectUnreadable, strPath.c_str()));
    }
    Json root;
    try {
        root = Json::parse(strText);
    } catch (const Json::parse_error& error) {
        throw CUsageError(FormatText(texts::kFmtCliProjectInvalid, strPath.c_str(), ParseErrorText(error).c_str()));
    }
    return CProjectReader(strPath).Read(root);
}

}  // namespace corva::cli
