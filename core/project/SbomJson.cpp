#include "core/project/SbomJson.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "core/base/Sha256.h"
#include "core/files/FullPath.h"
#include "core/image/OutputForm.h"
#include "core/image/Platform.h"
#include "core/project/ValueParsing.h"

namespace corva {

using Json = nlohmann::ordered_json;

namespace {

constexpr char kToolName[] = "corva-cli";

// CycloneDX keeps these as its properties; SPDX has no name-value pairs and carries the same
// pairs, one a line, as comments.
using Properties = std::vector<std::pair<std::string, std::string>>;

std::string HexWord(std::uint32_t dwValue)
{
    char szText[11];
    std::snprintf(szText, sizeof szText, "0x%08X", dwValue);
    return szText;
}

Properties SettingsProperties(const BuildManifest& manifest)
{
    const RecordSettings& settings = manifest.settings;
    Properties properties = {{"corva:platform", PlatformName(settings.platform)},
                             {"corva:mode", PackModeName(settings.mode)},
                             {"corva:align", std::to_string(manifest.nAlign)},
                             {"corva:sysinfo_addr", HexWord(settings.nSysInfoAddr)},
                             {"corva:sysinfo_gap", HexWord(settings.nSysInfoGap)},
                             {"corva:fastboot", settings.bFastboot == 1 ? "true" : "false"}};
    const OutputForm& form = manifest.form;
    properties.emplace_back("corva:format", kImageFormatNames[static_cast<std::size_t>(form.format)]);
    if (form.format != ImageFormat::Binary) {
        properties.emplace_back("corva:base", HexWord(form.dwBase));
    }
    if (form.padTo) {
        properties.emplace_back("corva:pad_to", std::to_string(*form.padTo));
    }
    return properties;
}

// The image's hashes are those of the raw image and its checksum, whatever form the file took.
Properties ImageProperties(const BuildManifest& manifest)
{
    const ManifestImage& image = manifest.image;
    return {{"corva:length", std::to_string(image.nLength)},
            {"corva:length_with_checksum", std::to_string(image.nLengthWithChecksum)},
            {"corva:crc32", HexWord(image.dwCrc32)},
            {"corva:sum", HexWord(image.dwSum)}};
}

// The record copies laid over the row's bytes after them (R260's BurnImage header in row 1, say):
// there the image holds the record's bytes, which may differ from the file's.
std::string RecordsOver(const ManifestRow& row, const std::vector<ManifestRecord>& records)
{
    const std::uint64_t nStart = row.entry.dwOffset;
    const std::uint64_t nEnd = nStart + row.entry.dwSize;
    std::string strNames;
    for (const ManifestRecord& record : records) {
        if (record.nStart < nEnd && nStart < record.nStart + record.nSize) {
            strNames += (strNames.empty() ? "" : ", ") + record.strName;
        }
    }
    return strNames;
}

// The bytes placed: the file's, unless what was laid over the row changed them.
const std::string& PlacedSha256(const ManifestRow& row) { return row.placedSha256 ? *row.placedSha256 : row.strSha256; }

Properties RowProperties(const ManifestRow& row, const std::vector<ManifestRecord>& records)
{
    Properties properties = {{"corva:row", std::to_string(row.nRow)},
                             {"corva:offset", std::to_string(row.entry.dwOffset)},
                             {"corva:size", std::to_string(row.entry.dwSize)},
                             {"corva:lead_word", HexWord(row.entry.dwLeadWord)},
                             {"corva:crc32", HexWord(row.dwCrc32)},
                             {"corva:file", PortablePath(row.strFile)}};
    if (const std::string strOver = RecordsOver(row, records); !strOver.empty()) {
        properties.emplace_back("corva:records_over", strOver);
    }
    if (row.placedSha256) {
        properties.emplace_back("corva:file_sha256", row.strSha256);
    }
    return properties;
}

// The last part of the path, after "/" or "\" alike, so that both systems name a row the same.
std::string FileName(const std::string& strPath)
{
    const std::string strPortable = PortablePath(strPath);
    const std::size_t nSlash = strPortable.find_last_of("/\\");
    return nSlash == std::string::npos ? strPortable : strPortable.substr(nSlash + 1);
}

std::string RowName(const ManifestRow& row)
{
    const std::string strName = FileName(row.strFile);
    return strName.empty() ? "row " + std::to_string(row.nRow) : strName;
}

std::string ImageName(const SbomOptions& options)
{
    return options.strImageName.empty() ? "image" : options.strImageName;
}

Json CycloneDxProperties(const Properties& properties)
{
    Json json = Json::array();
    for (const auto& [strName, strValue] : properties) {
        json.push_back({{"name", strName}, {"value", strValue}});
    }
    return json;
}

Json CycloneDxHashes(const std::string& strSha256)
{
    return Json::array({{{"alg", "SHA-256"}, {"content", strSha256}}});
}

std::string CycloneDxRowRef(const ManifestRow& row) { return "row-" + std::to_string(row.nRow); }

Json CycloneDx(const BuildManifest& manifest, const SbomOptions& options)
{
    Json metadata = Json::object();
    if (options.timestamp) {
        metadata["timestamp"] = UtcTimeText(*options.timestamp);
    }
    metadata["tools"] = {{"components", Json::array({{{"type", "application"},
                                                      {"name", kToolName},
                                                      {"version", CORVA_VERSION}}})}};
    metadata["component"] = {{"type", "firmware"},
                             {"bom-ref", "image"},
                             {"name", ImageName(options)},
                             {"hashes", CycloneDxHashes(manifest.image.strSha256)},
                             {"properties", CycloneDxProperties(ImageProperties(manifest))}};
    metadata["properties"] = CycloneDxProperties(SettingsProperties(manifest));
    Json components = Json::array();
    Json rowRefs = Json::array();
    for (const ManifestRow& row : manifest.rows) {
        components.push_back({{"type", "firmware"},
                              {"bom-ref", CycloneDxRowRef(row)},
                              {"name", RowName(row)},
                              {"hashes", CycloneDxHashes(PlacedSha256(row))},
                              {"properties", CycloneDxProperties(RowProperties(row, manifest.records))}});
        rowRefs.push_back(CycloneDxRowRef(row));
    }
    Json dependencies = Json::array({{{"ref", "image"}, {"dependsOn", rowRefs}}});
    for (const ManifestRow& row : manifest.rows) {
        dependencies.push_back({{"ref", CycloneDxRowRef(row)}, {"dependsOn", Json::array()}});
    }
    return {{"bomFormat", "CycloneDX"},
            {"specVersion", "1.5"},
            {"version", 1},
            {"metadata", std::move(metadata)},
            {"components", std::move(components)},
            {"dependencies", std::move(dependencies)}};
}

std::string CommentOf(const Properties& properties)
{
    std::string strComment;
    for (const auto& [strName, strValue] : properties) {
        strComment += (strComment.empty() ? "" : "\n") + strName + "=" + strValue;
    }
    return strComment;
}

Json SpdxPackage(const std::string& strId, const std::string& strName, const std::string& strSha256,
                 const Properties& properties)
{
    return {{"SPDXID", strId},
            {"name", strName},
            {"downloadLocation", "NOASSERTION"},
            {"filesAnalyzed", false},
            {"checksums", Json::array({{{"algorithm", "SHA256"}, {"checksumValue", strSha256}}})},
            {"primaryPackagePurpose", "FIRMWARE"},
            {"comment", CommentOf(properties)}};
}

Json SpdxRelationship(const std::string& strFrom, const char* pszType, const std::string& strTo)
{
    return {{"spdxElementId", strFrom}, {"relationshipType", pszType}, {"relatedSpdxElement", strTo}};
}

// A UUID (RFC 9562 version 8, the one for UUIDs made by a rule of one's own) from the first
// bytes of a SHA-256.
std::string UuidFromDigest(const CSha256::Digest& digest)
{
    std::string strHex = HexText(digest).substr(0, 32);
    strHex[12] = '8';
    strHex[16] = "89ab"[(strHex[16] >= 'a' ? strHex[16] - 'a' + 10 : strHex[16] - '0') & 3];
    return strHex.substr(0, 8) + "-" + strHex.substr(8, 4) + "-" + strHex.substr(12, 4) + "-" + strHex.substr(16, 4) +
           "-" + strHex.substr(20, 12);
}

Json Spdx(const BuildManifest& manifest, const SbomOptions& options)
{
    constexpr char kDocumentId[] = "SPDXRef-DOCUMENT";
    constexpr char kImageId[] = "SPDXRef-Image";
    const std::int64_t nCreated = options.timestamp.value_or(options.sourceDateEpoch.value_or(0));
    Json packages = Json::array({SpdxPackage(kImageId, ImageName(options), manifest.image.strSha256,
                                             ImageProperties(manifest))});
    Json relationships = Json::array({SpdxRelationship(kDocumentId, "DESCRIBES", kImageId)});
    for (const ManifestRow& row : manifest.rows) {
        const std::string strId = "SPDXRef-Row-" + std::to_string(row.nRow);
        packages.push_back(SpdxPackage(strId, RowName(row), PlacedSha256(row), RowProperties(row, manifest.records)));
        relationships.push_back(SpdxRelationship(kImageId, "CONTAINS", strId));
    }
    Json json = {{"spdxVersion", "SPDX-2.3"},
                 {"dataLicense", "CC0-1.0"},
                 {"SPDXID", kDocumentId},
                 {"name", ImageName(options)},
                 {"documentNamespace", ""},
                 {"comment", CommentOf(SettingsProperties(manifest))},
                 {"creationInfo",
                  {{"created", UtcTimeText(nCreated)},
                   {"creators", Json::array({std::string("Tool: ") + kToolName + "-" + CORVA_VERSION})}}},
                 {"packages", std::move(packages)},
                 {"relationships", std::move(relationships)}};
    // Unique for every document that differs, and the same for the same document.
    const std::string strBody = json.dump();
    CSha256 sha;
    sha.Update(strBody.data(), strBody.size());
    json["documentNamespace"] = "urn:uuid:" + UuidFromDigest(sha.Final());
    return json;
}

}  // namespace

std::string SbomText(const BuildManifest& manifest, const SbomOptions& options)
{
    const Json json = options.format == SbomFormat::Spdx ? Spdx(manifest, options) : CycloneDx(manifest, options);
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string UtcTimeText(std::int64_t nSeconds)
{
    using namespace std::chrono;
    const sys_seconds time{seconds{nSeconds}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{time - day};
    char szText[64];
    std::snprintf(szText, sizeof szText, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return szText;
}

}  // namespace corva
