/*
 * Turns a build manifest into JSON text and back. ManifestText gathers the rows, records and image
 * parts, and WriteManifestFile saves the result. ReadManifestFile checks the rough shape of a
 * file, then lets ManifestFromJson pick out the values. Both directions spell the keys out
 * separately, so a key renamed on one side must be renamed on the other.
 */
#include "core/project/ManifestJson.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/files/FileIo.h"
#include "core/files/OutputFile.h"
#include "core/project/ValueParsing.h"

namespace corva {

using Json = nlohmann::ordered_json;

// The end is worked out for the reader of the file, as offset 256 and size 100 give 356.
// ManifestFromJson takes only the offset and the size, so an edited end changes nothing.
Json ManifestRowsJson(const BuildManifest& manifest)
{
    Json json = Json::array();
    for (const ManifestRow& row : manifest.rows) {
        // A braced list made up of pairs that each start with a string becomes a JSON object, not
        // an array of arrays.
        json.push_back({{"row", row.nRow},
                        {"file", row.strFile},
                        {"offset", row.entry.dwOffset},
                        {"size", row.entry.dwSize},
                        {"end", std::uint64_t{row.entry.dwOffset} + row.entry.dwSize},
                        {"lead_word", row.entry.dwLeadWord},
                        {"sha256", row.strSha256},
                        {"crc32", row.dwCrc32}});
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

std::string ManifestText(const BuildManifest& manifest)
{
    const OutputForm& form = manifest.form;
    const RecordSettings& settings = manifest.settings;
    // The tool entry is for information only and is not read back.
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
    // A binary image gets neither key, and the base is written only together with a format.
    if (form.format != ImageFormat::Binary) {
        // The enum value is the index into the names, so the order of ImageFormat and of
        // kImageFormatNames must agree. Reading relies on the same match.
        json["format"] = kImageFormatNames[static_cast<std::size_t>(form.format)];
        json["base"] = form.dwBase;
    }
    // Bytes that are not valid UTF-8 are replaced, where the default handler would throw and leave
    // no manifest over one odd file name. Other non-ASCII characters are written as they are, not
    // escaped.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

// Keys read with at() are required, and a missing one throws. The system info values, the fastboot
// flag and the base have defaults, but a value of the wrong type still throws.
BuildManifest ManifestFromJson(const Json& json)
{
    BuildManifest manifest;
    manifest.settings.platform = ParsePlatform("platform", json.at("platform").get<std::string>());
    manifest.settings.mode = ParsePackMode("mode", json.at("mode").get<std::string>());
    manifest.settings.nSysInfoAddr = json.value("sysinfo_addr", 0U);
    manifest.settings.nSysInfoGap = json.value("sysinfo_gap", 0U);
    manifest.settings.bFastboot = json.value("fastboot", false) ? 1 : 0;
    manifest.nAlign = json.at("align").get<std::uint32_t>();
    for (const Json& row : json.at("rows")) {
        // The inner braces follow the field order of the entry, lead word first, not the order of
        // the keys in the file. All three are 32-bit numbers, so a swap would compile unnoticed.
        manifest.rows.push_back({row.at("row").get<int>(),
                                 row.at("file").get<std::string>(),
                                 {row.at("lead_word").get<std::uint32_t>(), row.at("offset").get<std::uint32_t>(),
                                  row.at("size").get<std::uint32_t>()},
                                 row.at("sha256").get<std::string>(),
                                 row.at("crc32").get<std::uint32_t>()});
    }
    for (const Json& record : json.at("records")) {
        ManifestRecord item{record.at("name").get<std::string>(), record.at("start").get<std::uint64_t>(),
                            record.at("size").get<std::uint32_t>(), std::nullopt};
        if (record.contains("crc")) {
            item.crc = record.at("crc").get<std::uint32_t>();
        }
        manifest.records.push_back(std::move(item));
    }
    const Json& image = json.at("image");
    // These values are also matched by position, and the two lengths and the two 32-bit values
    // could be swapped without an error.
    manifest.image = {image.at("length").get<std::uint64_t>(), image.at("length_with_checksum").get<std::uint64_t>(),
                      image.at("sha256").get<std::string>(), image.at("crc32").get<std::uint32_t>(),
                      image.at("sum").get<std::uint32_t>()};
    // Written only when the file was padded or encoded.
    if (json.contains("pad_to")) {
        manifest.form.padTo = json.at("pad_to").get<std::uint64_t>();
    }
    if (json.contains("format")) {
        const std::string strFormat = json.at("format").get<std::string>();
        const auto it = std::find(kImageFormatNames.begin(), kImageFormatNames.end(), strFormat);
        if (it == kImageFormatNames.end()) {
            throw std::invalid_argument("unknown format");
        }
        // The position of the name found is the enum value: a name at index 1 gives the format
        // whose value is 1.
        manifest.form.format = static_cast<ImageFormat>(it - kImageFormatNames.begin());
        manifest.form.dwBase = json.value("base", 0U);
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
    std::ifstream in(PathFromUtf8(strPath), std::ios::binary);
    if (!in) {
        file.error = ManifestFileError::Unreadable;
        return file;
    }
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, text that is not JSON comes back as a discarded value, which the
    // shape test then turns away.
    const Json json = Json::parse(strText, nullptr, false);
    // The order of the tests matters: indexing a const object by a missing key is undefined, so
    // contains must come before json["rows"].
    const bool bShaped = !json.is_discarded() && json.is_object() && json.contains("rows") && json["rows"].is_array() &&
                         json.contains("records") && json.contains("image") && json.contains("platform") &&
                         json.contains("mode") && json.contains("align");
    // A file with the right keys can still hold wrong types or an unknown format. The exception is
    // dropped, the manifest stays unset, and the result is NotManifest as for any other file.
    try {
        if (bShaped) {
            file.manifest = ManifestFromJson(json);
            return file;
        }
    } catch (const std::exception&) {
    }
    file.error = ManifestFileError::NotManifest;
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

}  // namespace corva
