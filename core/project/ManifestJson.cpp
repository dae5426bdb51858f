#include "core/project/ManifestJson.h"

#include <algorithm>

#include "core/base/InputError.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/files/OutputFile.h"
#include "core/image/RecordWording.h"
#include "core/image/Platform.h"
#include "core/project/JsonFile.h"
#include "core/project/ProjectFile.h"
#include "core/project/ValueParsing.h"
#include "core/project/EraseMapJson.h"

namespace corva {

using Json = nlohmann::ordered_json;

namespace {

constexpr std::uint64_t kMax32 = 0xFFFFFFFFULL;
constexpr std::uint64_t kMax64 = ~std::uint64_t{0};

// The largest manifest holds eight rows whose file names are each as long as a path can be
// (32767 UTF-16 characters on Windows, some 96 KiB as UTF-8), under 1 MiB in all; the rest is a
// few KiB. Four times that leaves room and still refuses a device or a huge file at once.
constexpr JsonFileKind kManifestJson = {std::size_t{4} << 20,         &texts::kErrManifestUnreadable,
                                        &texts::kErrManifestTooLarge, &texts::kErrManifestTooDeep,
                                        &texts::kErrManifestEncoding, &texts::kErrManifestNotUtf8,
                                        &texts::kErrManifestHugeNumber};

// One object of a manifest and where it lies in the file ("rows[2]"), read by key: a key that
// is missing, or a value no manifest holds (a number beyond its key's range, a value of another
// kind), is a CInputError naming the file and the key.
class CManifestObject {
public:
    CManifestObject(const nlohmann::json& value, const std::string& strShownPath, std::string strKey)
        : m_value(value), m_strShownPath(strShownPath), m_strKey(std::move(strKey))
    {
        if (!value.is_object()) {
            throw WrongType(m_strKey, texts::kTypeObject);
        }
    }

    // "<file>: <key>", as the value parsers name where a value came from.
    std::string Where(const char* pszKey) const { return m_strShownPath + ": " + KeyOf(pszKey); }
    bool Has(const char* pszKey) const { return m_value.contains(pszKey); }

    std::string Text(const char* pszKey) const
    {
        const nlohmann::json& value = At(pszKey);
        if (!value.is_string()) {
            throw WrongType(KeyOf(pszKey), texts::kTypeString);
        }
        return value.get<std::string>();
    }

    std::uint64_t Number(const char* pszKey, std::uint64_t nMax) const
    {
        const nlohmann::json& value = At(pszKey);
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= nMax) {
            return value.get<std::uint64_t>();
        }
        // A negative, fractional or too large number: never taken modulo 2^32 or cut to an integer.
        if (value.is_number()) {
            throw CInputError(texts::kErrManifestBadNumber, {Where(pszKey), value.dump(), std::to_string(nMax)});
        }
        throw WrongType(KeyOf(pszKey), texts::kTypeWholeNumber);
    }

    std::uint32_t Number32(const char* pszKey) const { return static_cast<std::uint32_t>(Number(pszKey, kMax32)); }

    std::optional<std::uint64_t> OptionalNumber(const char* pszKey, std::uint64_t nMax) const
    {
        return Has(pszKey) ? std::optional<std::uint64_t>(Number(pszKey, nMax)) : std::nullopt;
    }

    bool OptionalFlag(const char* pszKey) const
    {
        if (!Has(pszKey)) {
            return false;
        }
        const nlohmann::json& value = At(pszKey);
        if (!value.is_boolean()) {
            throw WrongType(KeyOf(pszKey), texts::kTypeBoolean);
        }
        return value.get<bool>();
    }

    int RowNumber(const char* pszKey) const
    {
        const nlohmann::json& value = At(pszKey);
        if (value.is_number_unsigned() && value.get<std::uint64_t>() >= 1 && value.get<std::uint64_t>() <= kMaxRows) {
            return static_cast<int>(value.get<std::uint64_t>());
        }
        if (value.is_number()) {
            throw CInputError(texts::kErrManifestBadRow, {Where(pszKey), value.dump()});
        }
        throw WrongType(KeyOf(pszKey), texts::kTypeWholeNumber);
    }

    CManifestObject Object(const char* pszKey) const { return {At(pszKey), m_strShownPath, KeyOf(pszKey)}; }

    std::vector<CManifestObject> List(const char* pszKey) const
    {
        const nlohmann::json& value = At(pszKey);
        if (!value.is_array()) {
            throw WrongType(KeyOf(pszKey), texts::kTypeList);
        }
        std::vector<CManifestObject> items;
        for (std::size_t i = 0; i < value.size(); ++i) {
            items.emplace_back(value[i], m_strShownPath, KeyOf(pszKey) + "[" + std::to_string(i) + "]");
        }
        return items;
    }

private:
    std::string KeyOf(const char* pszKey) const { return m_strKey.empty() ? pszKey : m_strKey + "." + pszKey; }

    const nlohmann::json& At(const char* pszKey) const
    {
        const auto it = m_value.find(pszKey);
        if (it == m_value.end()) {
            throw CInputError(texts::kErrManifestMissingKey, {m_strShownPath, KeyOf(pszKey)});
        }
        return *it;
    }

    CInputError WrongType(const std::string& strKey, const texts::InputErrorText& type) const
    {
        return CInputError(texts::kErrProjectWrongType, {m_strShownPath, strKey, type});
    }

    const nlohmann::json& m_value;
    const std::string& m_strShownPath;
    std::string m_strKey;
};

// The keys every manifest has: a JSON file without them is some other file (a project, say).
bool IsShapedAsManifest(const nlohmann::json& json)
{
    return json.is_object() && json.contains("rows") && json["rows"].is_array() && json.contains("records") &&
           json.contains("image") && json.contains("platform") && json.contains("mode") && json.contains("align");
}

}  // namespace

Json ManifestRowsJson(const BuildManifest& manifest)
{
    Json json = Json::array();
    for (const ManifestRow& row : manifest.rows) {
        json.push_back({{"row", row.nRow},
                        {"file", PortablePath(row.strFile)},
                        {"offset", row.entry.dwOffset},
                        {"size", row.entry.dwSize},
                        {"end", std::uint64_t{row.entry.dwOffset} + row.entry.dwSize},
                        {"lead_word", row.entry.dwLeadWord},
                        {"sha256", row.strSha256},
                        {"crc32", row.dwCrc32}});
        if (!row.strSourceSha256.empty()) {
            json.back()["source_sha256"] = row.strSourceSha256;
        }
        if (row.placedSha256) {
            json.back()["placed_sha256"] = *row.placedSha256;
        }
    }
    return json;
}

Json ManifestRecordsJson(const BuildManifest& manifest)
{
    Json json = Json::array();
    for (const ManifestRecord& record : manifest.records) {
        Json item = {{"name", record.strName},
                     {"start", record.nStart},
                     {"end", record.nStart + record.nSize},
                     {"size", record.nSize}};
        // A record without a checksum has no such key at all, rather than a null, and the reader
        // tests for the key in the same way.
        if (record.crc) {
            item["crc"] = *record.crc;
        }
        json.push_back(std::move(item));
    }
    return json;
}

Json ManifestImageJson(const BuildManifest& manifest)
{
    const ManifestImage& image = manifest.image;
    return {{"length", image.nLength},
            {"length_with_checksum", image.nLengthWithChecksum},
            {"sha256", image.strSha256},
            {"crc32", image.dwCrc32},
            {"sum", image.dwSum}};
}

// In the shape of the build's --json warnings: the window's text, and the code.
Json ManifestWarningsJson(const BuildManifest& manifest)
{
    Json json = Json::array();
    for (const Message& warning : manifest.warnings) {
        json.push_back({{"text", warning.strChinese}, {"warning", true}, {"code", warning.strCode}});
    }
    return json;
}

std::string ManifestText(const BuildManifest& manifest)
{
    const OutputForm& form = manifest.form;
    const RecordSettings& settings = manifest.settings;
    Json json = {{"tool", {{"name", "corva-cli"}, {"version", CORVA_VERSION}}},
                       {"platform", PlatformName(settings.platform)},
                       {"mode", PackModeName(settings.mode)},
                       {"align", manifest.nAlign},
                       {"sysinfo_addr", settings.nSysInfoAddr},
                       {"sysinfo_gap", settings.nSysInfoGap},
                       {"fastboot", settings.bFastboot == 1},
                       {"rows", ManifestRowsJson(manifest)},
                       {"records", ManifestRecordsJson(manifest)},
                       {"image", ManifestImageJson(manifest)}};
    if (form.padTo) {
        json["pad_to"] = *form.padTo;
    }
    if (form.format != ImageFormat::Binary) {
        json["format"] = kImageFormatNames[static_cast<std::size_t>(form.format)];
        json["base"] = form.dwBase;
    }
    if (!manifest.warnings.empty()) {
        json["warnings"] = ManifestWarningsJson(manifest);
    }
    // Only the build that wrote the file knows what it carries.
    if (form.nSkipErasedBlock != 0 && manifest.blocks.nBlockSize != 0) {
        json["skip_erased"] = SkipErasedJson(manifest.blocks);
    }
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

BuildManifest ManifestFromJson(const nlohmann::json& json, const std::string& strShownPath)
{
    const CManifestObject root(json, strShownPath, "");
    BuildManifest manifest;
    RecordSettings& settings = manifest.settings;
    settings.platform = ParsePlatform(root.Where("platform"), root.Text("platform"));
    settings.mode = ParsePackMode(root.Where("mode"), root.Text("mode"));
    settings.nSysInfoAddr = static_cast<std::uint32_t>(root.OptionalNumber("sysinfo_addr", kMax32).value_or(0));
    settings.nSysInfoGap = static_cast<std::uint32_t>(root.OptionalNumber("sysinfo_gap", kMax32).value_or(0));
    settings.bFastboot = root.OptionalFlag("fastboot") ? 1 : 0;
    manifest.nAlign = root.Number32("align");
    for (const CManifestObject& row : root.List("rows")) {
        // A row's place in the list is its place in the image's file table.
        const int nRow = row.RowNumber("row");
        if (nRow != static_cast<int>(manifest.rows.size()) + 1) {
            throw CInputError(texts::kErrManifestRowOrder,
                              {row.Where("row"), std::to_string(nRow), std::to_string(manifest.rows.size() + 1)});
        }
        manifest.rows.push_back({nRow,
                                 row.Text("file"),
                                 {row.Number32("lead_word"), row.Number32("offset"), row.Number32("size")},
                                 row.Text("sha256"),
                                 row.Number32("crc32"),
                                 row.Has("source_sha256") ? row.Text("source_sha256") : std::string()});
        if (row.Has("placed_sha256")) {
            manifest.rows.back().placedSha256 = row.Text("placed_sha256");
        }
    }
    for (const CManifestObject& record : root.List("records")) {
        const std::string strName = record.Text("name");
        ManifestRecord item{strName, record.Number("start", kMax64), record.Number32("size"), std::nullopt,
                            RecordPartNamed(strName)};
        if (const std::optional<std::uint64_t> crc = record.OptionalNumber("crc", kMax32)) {
            item.crc = static_cast<std::uint32_t>(*crc);
        }
        manifest.records.push_back(std::move(item));
    }
    const CManifestObject image = root.Object("image");
    manifest.image = {image.Number("length", kMax64), image.Number("length_with_checksum", kMax64), image.Text("sha256"),
                      image.Number32("crc32"), image.Number32("sum")};
    if (root.Has("warnings")) {
        for (const CManifestObject& warning : root.List("warnings")) {
            const std::string strText = warning.Text("text");
            manifest.warnings.push_back(SameInEveryLanguage(strText, warning.Has("code") ? warning.Text("code") : ""));
        }
    }
    // Written only when the file was padded or encoded.
    manifest.form.padTo = root.OptionalNumber("pad_to", kMax64);
    if (root.Has("format")) {
        const std::string strFormat = root.Text("format");
        const auto it = std::find(kImageFormatNames.begin(), kImageFormatNames.end(), strFormat);
        if (it == kImageFormatNames.end()) {
            throw CInputError(texts::kErrManifestUnknownFormat, {root.Where("format"), ShownText(strFormat)});
        }
        manifest.form.format = static_cast<ImageFormat>(it - kImageFormatNames.begin());
        manifest.form.dwBase = static_cast<std::uint32_t>(root.OptionalNumber("base", kMax32).value_or(0));
        if (root.Has("skip_erased")) {
            manifest.form.nSkipErasedBlock = root.Object("skip_erased").Number32("block_size");
        }
    }
    return manifest;
}

// The text is complete before the file is created, so an exception while making it leaves the
// target alone. Commit runs only after both earlier steps succeed.
bool WriteManifestFile(const std::string& strPath, const BuildManifest& manifest)
{
    const std::string strText = ManifestText(manifest);
    CReplacingOutputFile out;
    return out.Create(strPath) && out.Write(strText.data(), strText.size()) && out.Commit();
}

ManifestFile ReadManifestFile(const std::string& strPath)
{
    ManifestFile file;
    try {
        const nlohmann::json json = ReadJsonFile(strPath, kManifestJson);
        if (!IsShapedAsManifest(json)) {
            file.error = ManifestFileError::NotManifest;
            return file;
        }
        file.error = ManifestFileError::BadValue;
        file.manifest = ManifestFromJson(json, ShownText(strPath));
        file.error = ManifestFileError::None;
    } catch (const CInputError& error) {
        file.error = file.error == ManifestFileError::BadValue ? ManifestFileError::BadValue : ManifestFileError::NotJson;
        file.why = error;
    }
    return file;
}

// Changes only the names. A row without a given name keeps its own, and a number that matches no
// row is ignored.
void NameRowsAsGiven(BuildManifest& manifest, const std::map<int, std::string>& givenNames)
{
    for (ManifestRow& row : manifest.rows) {
        const auto it = givenNames.find(row.nRow);
        if (it != givenNames.end()) {
            row.strFile = it->second;
        }
    }
}

void NameRowsFromFolder(BuildManifest& manifest, const std::string& strFolder, const std::set<int>& rows)
{
    for (ManifestRow& row : manifest.rows) {
        if (!rows.contains(row.nRow)) {
            continue;
        }
        try {
            // The project's rule, for the files that move with the manifest's folder only: a ".."
            // would tie the manifest to the place it lies in now.
            const std::string strStored = ProjectStoredPath(row.strFile, strFolder);
            const std::filesystem::path stored = PathFromUtf8(strStored);
            if (!stored.empty() && stored.is_relative() && *stored.begin() != "..") {
                row.strFile = strStored;
            }
        } catch (const CInputError&) {
            // JSON holds text only: the build's own path stays, as ManifestText spells it.
        }
    }
}

}  // namespace corva
