#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/project/ManifestJson.h"
#include "core/project/SbomJson.h"

namespace corva {
namespace {

const std::string kFileSha(64, 'a');
const std::string kPlacedSha(64, 'b');

// Two rows: the first under a record copy that changed its bytes, the second as its file is.
BuildManifest TwoRowManifest()
{
    BuildManifest manifest;
    manifest.settings.platform = ChipPlatform::R220;
    manifest.nAlign = 4096;
    manifest.rows.push_back({1, "fw/loader.bin", {0x11223344, 0x1000, 0x300}, kFileSha, 1, {}, kPlacedSha});
    manifest.rows.push_back({2, "fw\\app.bin", {0x11223344, 0x2000, 0x10}, std::string(64, 'c'), 2});
    manifest.records.push_back({"loader header copy 2", 0x1000, 0x40, 7});
    manifest.image = {0x2010, 0x2010, std::string(64, 'd'), 3, 4};
    return manifest;
}

nlohmann::json Properties(const nlohmann::json& item)
{
    nlohmann::json properties = nlohmann::json::object();
    for (const nlohmann::json& property : item["properties"]) {
        properties[property["name"].get<std::string>()] = property["value"];
    }
    return properties;
}

TEST(SbomJson, UtcTimeTextCountsDaysAsTheCalendarDoes)
{
    const struct {
        std::int64_t nSeconds;
        const char* pszText;
    } kCases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {1700000000, "2023-11-14T22:13:20Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(UtcTimeText(c.nSeconds), c.pszText) << c.nSeconds;
    }
}

TEST(SbomJson, ARowUnderARecordGivesTheBytesPlacedAndItsFilesHashBeside)
{
    const nlohmann::json bom = nlohmann::json::parse(SbomText(TwoRowManifest(), {SbomFormat::CycloneDx, "flash.bin", {}, {}}));
    ASSERT_EQ(bom["components"].size(), 2u);
    const nlohmann::json& under = bom["components"][0];
    EXPECT_EQ(under["hashes"][0]["content"], kPlacedSha);
    EXPECT_EQ(Properties(under)["corva:file_sha256"], kFileSha);
    EXPECT_EQ(Properties(under)["corva:records_over"], "loader header copy 2");
    EXPECT_EQ(Properties(under)["corva:offset"], "4096");
    const nlohmann::json& plain = bom["components"][1];
    EXPECT_EQ(plain["name"], "app.bin");  // named alike whichever separator the path was given with
    EXPECT_FALSE(Properties(plain).contains("corva:file_sha256"));
    EXPECT_FALSE(Properties(plain).contains("corva:records_over"));
    EXPECT_EQ(bom["metadata"]["component"]["name"], "flash.bin");
    EXPECT_FALSE(bom["metadata"].contains("timestamp"));
}

TEST(SbomJson, SpdxNamespaceFollowsTheContentAndCreatedTheTimeGiven)
{
    SbomOptions options{SbomFormat::Spdx, "flash.bin", {}, {}};
    const nlohmann::json first = nlohmann::json::parse(SbomText(TwoRowManifest(), options));
    EXPECT_EQ(first["creationInfo"]["created"], "1970-01-01T00:00:00Z");
    EXPECT_EQ(first["packages"][1]["checksums"][0]["checksumValue"], kPlacedSha);
    const std::string strNamespace = first["documentNamespace"];
    // A version 8 UUID with RFC 9562's variant.
    ASSERT_EQ(strNamespace.size(), 45u) << strNamespace;
    EXPECT_EQ(strNamespace.substr(0, 9), "urn:uuid:");
    EXPECT_EQ(strNamespace[23], '8');
    EXPECT_NE(std::string("89ab").find(strNamespace[28]), std::string::npos) << strNamespace;

    BuildManifest other = TwoRowManifest();
    other.rows[1].strSha256[0] = 'e';
    EXPECT_NE(nlohmann::json::parse(SbomText(other, options))["documentNamespace"], strNamespace);

    options.sourceDateEpoch = 1700000000;
    EXPECT_EQ(nlohmann::json::parse(SbomText(TwoRowManifest(), options))["creationInfo"]["created"],
              "2023-11-14T22:13:20Z");
    options.timestamp = 0;
    EXPECT_EQ(nlohmann::json::parse(SbomText(TwoRowManifest(), options))["creationInfo"]["created"],
              "1970-01-01T00:00:00Z");
}

TEST(SbomJson, TheManifestKeepsTheHashOfTheBytesPlaced)
{
    const BuildManifest manifest = TwoRowManifest();
    const BuildManifest back = ManifestFromJson(nlohmann::json::parse(ManifestText(manifest)), "m.json");
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].placedSha256, kPlacedSha);
    EXPECT_EQ(back.rows[1].placedSha256, std::nullopt);
    EXPECT_EQ(SbomText(back, {}), SbomText(manifest, {}));
}

}  // namespace
}  // namespace corva
