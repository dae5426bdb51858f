#include "core/project/ProjectFile.h"

#include <algorithm>
#include <cctype>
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
#include "core/files/PlatformFile.h"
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
constexpr std::size_t kMaxProjectBytes = std::size_t{1} << 20;
constexpr std::size_t kProjectReadBytes = std::size_t{64} << 10;
// The root object (0), the row list (1), a row (2), its values (3), and one more level so that a
// value of the wrong kind is still named by its key.
constexpr int kMaxProjectDepth = 4;
constexpr char kRowsKey[] = "rows";
constexpr char kRowFileKey[] = "file";
constexpr char kRowOffsetKey[] = "offset";

// A folder with every link in it resolved, so that a ".." from it goes where its text says.
std::filesystem::path ResolvedFolder(const std::filesystem::path& folder)
{
    // A share or the system's own namespace is taken as written; the library would mangle it.
    if (platform::IsPathTakenAsWritten(folder)) {
        return folder;
    }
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

// nlohmann's message without its "[json.exception...] " tag: "parse error at line L, column C: ...".
std::string ParseErrorText(const Json::exception& error)
{
    const std::string_view strWhat = error.what();
    const std::size_t nTagEnd = strWhat.find("] ");
    return std::string(nTagEnd == std::string_view::npos ? strWhat : strWhat.substr(nTagEnd + 2));
}

struct TextPosition {
    std::size_t nLine;
    std::size_t nColumn;
};

// The line and column of byte nAt, both from 1. Columns count characters, as editors do: every
// byte that does not continue one.
TextPosition PositionOf(std::string_view strText, std::size_t nAt)
{
    nAt = std::min(nAt, strText.size());
    const std::size_t nLineStart = nAt == 0 ? 0 : strText.rfind('\n', nAt - 1) + 1;  // npos + 1 is 0
    const std::string_view strBefore = strText.substr(nLineStart, nAt - nLineStart);
    const auto nLine = 1 + std::count(strText.begin(), strText.begin() + static_cast<std::ptrdiff_t>(nLineStart), '\n');
    const auto nColumn = 1 + std::count_if(strBefore.begin(), strBefore.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return {static_cast<std::size_t>(nLine), static_cast<std::size_t>(nColumn)};
}

bool IsJsonBoundary(char c)
{
    return std::string_view(" \t\r\n{}[]:,").find(c) != std::string_view::npos;
}

// The text the parser stopped at. Its lexer keeps what it read since the last string or number
// began: '"a": tru' stands for "tru", '"a": }' for "}".
std::string_view FoundText(std::string_view strToken)
{
    if (strToken.starts_with('"')) {
        for (std::size_t i = 1; i < strToken.size(); ++i) {
            if (strToken[i] == '\\') {
                ++i;
            } else if (strToken[i] == '"') {
                // A whole string is what the parser found; anything after it was read later.
                if (i + 1 < strToken.size()) {
                    strToken.remove_prefix(i + 1);
                }
                break;
            }
        }
    }
    while (strToken.size() > 1 && std::isspace(static_cast<unsigned char>(strToken.back()))) {
        strToken.remove_suffix(1);
    }
    for (std::size_t i = strToken.size(); i-- > 1;) {
        if (!IsJsonBoundary(strToken[i]) && IsJsonBoundary(strToken[i - 1])) {
            return strToken.substr(i);
        }
    }
    return strToken.empty() || !IsJsonBoundary(strToken.front()) ? strToken : strToken.substr(strToken.size() - 1);
}

// Builds the document as nlohmann's own parser does, and refuses on the way, by key, what no
// project holds: a key twice in one object (the library would keep the last one silently),
// nesting deeper than a project's, and a number beyond any double (which the library reports
// without its key). Every error is a CInputError; no library exception leaves the parse.
class CProjectSax {
public:
    CProjectSax(std::string_view strText, const std::string& strShownPath, Json& root)
        : m_strText(strText), m_strShownPath(strShownPath), m_root(root)
    {
    }

    bool null() { return Add(nullptr); }
    bool boolean(bool bValue) { return Add(bValue); }
    bool number_integer(Json::number_integer_t nValue) { return Add(nValue); }
    bool number_unsigned(Json::number_unsigned_t nValue) { return Add(nValue); }
    bool number_float(Json::number_float_t dValue, const Json::string_t&) { return Add(dValue); }
    bool string(Json::string_t& strValue) { return Add(std::move(strValue)); }
    bool binary(Json::binary_t& value) { return Add(std::move(value)); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& strKey)
    {
        CheckDepth();
        Frame& frame = m_stack.back();
        frame.strKey = strKey;
        if (frame.pValue->contains(strKey)) {
            throw CInputError(texts::kErrProjectDuplicateKey, {m_strShownPath, Where()});
        }
        frame.pSlot = &(*frame.pValue)[strKey];
        return true;
    }

    bool parse_error(std::size_t nPosition, const std::string& strLastToken, const Json::exception& error)
    {
        // The parser's one range error: a number too large for a double, which is no 32-bit number.
        if (dynamic_cast<const Json::out_of_range*>(&error)) {
            const std::string strWhere = Where();
            throw CInputError(texts::kErrBadNumber,
                              {strWhere.empty() ? m_strShownPath : m_strShownPath + ": " + strWhere, ShownText(strLastToken)});
        }
        // The parser counts the byte it stopped at, and one more for the end of the text.
        const TextPosition at = PositionOf(m_strText, nPosition == 0 ? 0 : nPosition - 1);
        throw CInputError(nPosition > m_strText.size() ? texts::kErrProjectEndsEarly : texts::kErrProjectInvalid,
                          {m_strShownPath, ShownText(ParseErrorText(error)), std::to_string(at.nLine),
                           std::to_string(at.nColumn), ShownText(FoundText(strLastToken))});
    }

private:
    struct Frame {
        Json* pValue;
        std::string strKey;      // an object's latest key
        Json* pSlot = nullptr;   // where that key's value goes
    };

    void CheckDepth() const
    {
        // Stops at the first value nested deeper than a project's, before the rest is parsed.
        if (m_stack.size() > static_cast<std::size_t>(kMaxProjectDepth)) {
            throw CInputError(texts::kErrProjectTooDeep, {m_strShownPath});
        }
    }

    template <typename T>
    bool Add(T&& value)
    {
        Place(std::forward<T>(value));
        return true;
    }

    Json* Place(Json value)
    {
        CheckDepth();
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Frame& frame = m_stack.back();
        if (frame.pValue->is_array()) {
            frame.pValue->push_back(std::move(value));
            return &frame.pValue->back();
        }
        *frame.pSlot = std::move(value);
        return frame.pSlot;
    }

    bool Open(Json container)
    {
        Json* pContainer = Place(std::move(container));
        m_stack.push_back({pContainer, {}});
        return true;
    }

    bool Close()
    {
        m_stack.pop_back();
        return true;
    }

    // The key of the value being read, as the reader names it: "rows[2].offset".
    std::string Where() const
    {
        std::string strWhere;
        for (std::size_t i = 0; i < m_stack.size(); ++i) {
            const Frame& frame = m_stack[i];
            if (frame.pValue->is_array()) {
                // An inner frame's element is its last one; the innermost one's is still to come.
                const std::size_t nIndex = frame.pValue->size() - (i + 1 < m_stack.size() ? 1 : 0);
                // Appended piece by piece: GCC 12 at -O3 warns falsely on "[" + std::string.
                strWhere.append("[").append(std::to_string(nIndex)).append("]");
            } else {
                strWhere.append(strWhere.empty() ? "" : ".").append(ShownText(frame.strKey));
            }
        }
        return strWhere;
    }

    std::string_view m_strText;
    const std::string& m_strShownPath;
    Json& m_root;
    std::vector<Frame> m_stack;
};

struct ByteOrderMark {
    std::string_view bytes;
    const texts::InputErrorText* pEncoding;
};

// The longer marks first: UTF-32 little-endian begins as UTF-16 little-endian does. A UTF-8
// mark is fine; the parser skips it.
constexpr ByteOrderMark kForeignMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), &texts::kEncodingUtf32Le},
    {std::string_view("\0\0\xFE\xFF", 4), &texts::kEncodingUtf32Be},
    {std::string_view("\xFF\xFE", 2), &texts::kEncodingUtf16Le},
    {std::string_view("\xFE\xFF", 2), &texts::kEncodingUtf16Be},
};

// Project files are UTF-8. One saved as UTF-16 or in a legacy code page is told so, with the
// first byte that is not UTF-8 escaped, instead of a parse error that quotes the raw byte.
void CheckEncoding(std::string_view strText, const std::string& strShownPath)
{
    for (const ByteOrderMark& mark : kForeignMarks) {
        if (strText.starts_with(mark.bytes)) {
            throw CInputError(texts::kErrProjectEncoding, {strShownPath, *mark.pEncoding});
        }
    }
    // A NUL byte is UTF-8 but never JSON text; it is how UTF-16 without a mark shows.
    const std::size_t nBad = std::min(FirstNonUtf8Byte(strText), strText.find('\0'));
    if (nBad == std::string_view::npos) {
        return;
    }
    const TextPosition at = PositionOf(strText, nBad);
    throw CInputError(texts::kErrProjectNotUtf8,
                      {strShownPath, FormatText("%02x", static_cast<unsigned>(static_cast<unsigned char>(strText[nBad]))),
                       std::to_string(at.nLine), std::to_string(at.nColumn)});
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
    if (FirstNonUtf8Byte(strPath) != std::string::npos) {
        throw CInputError(texts::kErrProjectPathNotUtf8, {ShownText(strPath)});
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
    // A \\?\ path takes no "..", and one on a share cannot leave it: above such a folder, only the
    // full path leads back.
    const bool bSystemsOwn = platform::IsPathTakenAsWritten(path) || platform::IsPathTakenAsWritten(folder);
    if (relative.empty() || relative.is_absolute() || (bSystemsOwn && *relative.begin() == "..")) {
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
    const std::string strShownPath = ShownText(strPath);
    CInputFile file;
    if (!file.Open(strPath)) {
        throw CInputError(texts::kErrProjectUnreadable, {strShownPath});
    }
    // Read from the one open file, no further than the limit, so a huge or growing file is
    // refused without being read whole; in pieces, as a project is a few KiB.
    std::string strText;
    bool bFailed = false;
    while (!bFailed && strText.size() <= kMaxProjectBytes) {
        const std::size_t nHave = strText.size();
        const std::size_t nWant = std::min(kProjectReadBytes, kMaxProjectBytes + 1 - nHave);
        strText.resize(nHave + nWant);
        strText.resize(nHave + file.ReadAt(nHave, strText.data() + nHave, nWant, &bFailed));
        if (strText.size() < nHave + nWant) {
            break;
        }
    }
    if (bFailed) {
        throw CInputError(texts::kErrProjectUnreadable, {strShownPath});
    }
    if (strText.size() > kMaxProjectBytes) {
        throw CInputError(texts::kErrProjectTooLarge, {strShownPath, std::to_string(kMaxProjectBytes / 1024)});
    }
    CheckEncoding(strText, strShownPath);
    Json root;
    CProjectSax sax(strText, strShownPath, root);
    Json::sax_parse(strText, &sax);
    return CProjectReader(strPath, strShownPath).Read(root);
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
