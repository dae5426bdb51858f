/*
 * Turns a BuildManifest into JSON text and reads it back. ManifestText puts together the parts
 * made by the rows, records and image functions; on the way in, LoadManifestJson checks the outer
 * shape of a file and ManifestFromJson takes the values out. A key changed on one side has to
 * change on the other. The tool entry and the end values are written but not read back here.
 */
#include "cli/ManifestJson.h"

#include <fstream>
#include <iterator>

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"
#include "core/project/ValueParsing.h"

namespace corva::cli {

using Json = nlohmann::ordered_json;

// end is one past the last byte, added in 64 bits so that an offset of 0xFFFFFFF0 with a size of
// 0x20 gives 0x100000010 and does not wrap.
Json ManifestRowsJson(const BuildManifest& manifest)
{
    Json json = Json::array();
    for (const ManifestRow& row : manifest.rows) {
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
        // A record without a CRC gets no crc key at all, and ManifestFromJson tells the two cases
        // apart by that key.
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
    const RecordSettings& settings = manifest.settings;
    const Json json = {{"tool", {{"name", "corva-cli"}, {"version", CORVA_VERSION}}},
                       {"platform", PlatformName(settings.platform)},
                       {"mode", PackModeName(settings.mode)},
                       {"align", manifest.nAlign},
                       {"sysinfo_addr", settings.nSysInfoAddr},
                       {"sysinfo_gap", settings.nSysInfoGap},
                       {"fastboot", settings.bFastboot == 1},
                       {"rows", ManifestRowsJson(manifest)},
                       {"records", ManifestRecordsJson(manifest)},
                       {"image", ManifestImageJson(manifest)}};
    // The replace handler puts U+FFFD for bytes that are not valid UTF-8, such as in a file name;
    // the default handler would throw.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

Json LoadManifestJson(const std::string& strPath)
{
    std::ifstream in(PathFromUtf8(strPath), std::ios::binary);
    if (!in) {
        throw CUsageError(FormatText(texts::kFmtCliNoSuchFile, kOptManifest, ShownText(strPath).c_str()));
    }
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions off, text that is no JSON comes back as a discarded value, which the shape
    // test turns into a usage error.
    Json manifest = Json::parse(strText, nullptr, false);
    // The test for rows has to come before manifest["rows"], since operator[] on a non-const
    // object would add a missing key. Only rows has its type checked; the other keys just need to
    // be there.
    const bool bShaped = !manifest.is_discarded() && manifest.is_object() && manifest.contains("rows") &&
                         manifest["rows"].is_array() && manifest.contains("records") && manifest.contains("image") &&
                         manifest.contains("platform") && manifest.contains("mode") && manifest.contains("align");
    if (!bShaped) {
        throw CUsageError(FormatText(texts::kFmtCliVerifyBadManifest, kOptManifest, ShownText(strPath).c_str()));
    }
    return manifest;
}

// at() and get() throw a JSON exception on a missing key or a value of the wrong type, which
// callers have to expect even after LoadManifestJson.
BuildManifest ManifestFromJson(const Json& json)
{
    BuildManifest manifest;
    manifest.settings.platform = ParsePlatform("platform", json.at("platform").get<std::string>());
    manifest.settings.mode = ParsePackMode("mode", json.at("mode").get<std::string>());
    // These three may be absent and then count as 0, 0 and false.
    manifest.settings.nSysInfoAddr = json.value("sysinfo_addr", 0U);
    manifest.settings.nSysInfoGap = json.value("sysinfo_gap", 0U);
    manifest.settings.bFastboot = json.value("fastboot", false) ? 1 : 0;
    manifest.nAlign = json.at("align").get<std::uint32_t>();
    // Filled by position: the entry takes the lead word, then offset and size, which is not the
    // order of the keys in the file.
    for (const Json& row : json.at("rows")) {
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
    manifest.image = {image.at("length").get<std::uint64_t>(), image.at("length_with_checksum").get<std::uint64_t>(),
                      image.at("sha256").get<std::string>(), image.at("crc32").get<std::uint32_t>(),
                      image.at("sum").get<std::uint32_t>()};
    return manifest;
}

// Matches by row number and not by position; a row with no given name keeps the file name it has.
void NameRowsAsGiven(BuildManifest& manifest, const std::map<int, std::string>& givenNames)
{
    for (ManifestRow& row : manifest.rows) {
        const auto it = givenNames.find(row.nRow);
        if (it != givenNames.end()) {
            row.strFile = it->second;
        }
    }
}

}  // namespace corva::cli
