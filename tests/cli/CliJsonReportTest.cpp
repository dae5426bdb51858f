#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CliPlatformBuilds.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// What --json says as data where a script has nothing else to go by: where each record lies in
// the one shape every report uses, the checks that failed, the rows extract wrote without a
// project, and the rows replace moved with the manifest it wrote. The schema check of the suite holds these documents to their schemas too.
namespace corva {
namespace {

using test::CliRun;
using test::RunCli;
using Json = nlohmann::json;

// An R220 image of three rows; its loader header lies at 0 and again at 4096.
struct R220Image {
    test::CTempDir dir;
    std::string strImage = dir.File("flash.bin");
    std::string strManifest = dir.File("flash.json");

    R220Image()
    {
        std::vector<std::string> args = {"build", "-p", "r220"};
        for (const auto& [pszName, nSize] : {std::pair{"a.bin", 8000}, std::pair{"b.bin", 5000}, std::pair{"c.bin", 9000}}) {
            args.push_back(test::MakeFile(dir.File(pszName), nSize, 0x11223344, static_cast<std::uint32_t>(nSize)));
        }
        args.insert(args.end(), {"-o", strImage, "--manifest", strManifest});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 0) << run.strErr;
    }
};

TEST(CliJsonReport, InspectRecordsSayStartEndAndSizeBesideOffsetAndLength)
{
    const R220Image built;
    const CliRun run = RunCli({"inspect", built.strImage, "-p", "r220", "--json"});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    const Json records = Json::parse(run.strOut)["records"];
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json& record = records[i];
        const std::uint64_t nStart = i == 0 ? 0 : 4096;
        EXPECT_EQ(record["offset"], nStart) << record;
        EXPECT_EQ(record["start"], nStart) << record;
        EXPECT_EQ(record["length"], 64) << record;
        EXPECT_EQ(record["size"], 64) << record;
        EXPECT_EQ(record["end"], nStart + 64) << record;
    }
}

TEST(CliJsonReport, InspectOfADamagedCopyGivesEachFailedCheckAsData)
{
    const R220Image built;
    std::vector<std::uint8_t> image = test::ReadAll(built.strImage);
    image[4096 + 40] = 0x00;  // a fill byte of the loader header's second copy
    test::WriteFile(built.strImage, image);
    const CliRun run = RunCli({"inspect", built.strImage, "-p", "r220", "--json"});
    EXPECT_EQ(run.nExitCode, 1) << run.strErr;
    const Json result = Json::parse(run.strOut);
    EXPECT_EQ(result["ok"], false);
    std::vector<std::pair<std::string, Json>> failed;
    for (const Json& check : result["checks"]) {
        if (check["ok"] == false) {
            EXPECT_FALSE(check["detail"].get<std::string>().empty()) << check;
            failed.emplace_back(check["check_id"], check["copy"]);
        }
    }
    const std::vector<std::pair<std::string, Json>> expected = {{"crc", 2}, {"fill_bytes", 2}, {"identical", "both"}};
    EXPECT_EQ(failed, expected);
}

const test::PlatformBuild& BuildNamed(const std::string& strName)
{
    for (const test::PlatformBuild& build : test::PlatformBuilds()) {
        if (strName == build.pszName) {
            return build;
        }
    }
    throw std::invalid_argument(strName);
}

// Without a layout, R260's SYSINFO block places rows 2 to 5; row 1 is named by no record.
TEST(CliJsonReport, ExtractWithoutAProjectSaysWhyBesideTheRowsItWrote)
{
    const test::CPlatformBuildFiles files(BuildNamed("r260-normal"));
    const std::string strImage = files.Dir().File("flash.bin");
    ASSERT_EQ(RunCli(files.Args(strImage)).nExitCode, 0);
    const CliRun run = RunCli({"extract", strImage, "-p", "r260", "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000", "-d",
                               files.Dir().File("d"), "--json"});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    const Json result = Json::parse(run.strOut);
    EXPECT_EQ(result["ok"], true);
    std::vector<int> rows;
    for (const Json& row : result["rows"]) {
        rows.push_back(row["row"]);
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(result["project"].is_null());
    EXPECT_FALSE(result["no_project_reason"].get<std::string>().empty());
    EXPECT_FALSE(std::filesystem::exists(files.Dir().File("d/project.json")));
}

// --force takes apart an image that fails inspect; its rows build another image, so there is no
// project, and the document says which checks failed and why it is not ok.
TEST(CliJsonReport, ForcedExtractOfADamagedImageListsTheFailedChecks)
{
    const test::CPlatformBuildFiles files(BuildNamed("r200"));
    const std::string strImage = files.Dir().File("flash.bin");
    const std::string strManifest = files.Dir().File("flash.json");
    ASSERT_EQ(RunCli(files.Args(strImage, {"--manifest", strManifest})).nExitCode, 0);
    ASSERT_EQ(RunCli({"extract", strImage, "--manifest", strManifest, "-d", files.Dir().File("layout")}).nExitCode, 0);
    std::vector<std::uint8_t> image = test::ReadAll(strImage);
    image[0x3E000 + 4] ^= 0x01;  // SYSINFO record copy 2
    test::WriteFile(strImage, image);

    const CliRun run = RunCli({"extract", strImage, "--project", files.Dir().File("layout/project.json"), "-d",
                               files.Dir().File("d"), "--force", "--json"});
    EXPECT_EQ(run.nExitCode, 1) << run.strErr;
    const Json result = Json::parse(run.strOut);
    EXPECT_EQ(result["ok"], false);
    EXPECT_TRUE(result["project"].is_null());
    EXPECT_FALSE(result["error"].get<std::string>().empty());
    EXPECT_EQ(result["rows"].size(), 4u);
    ASSERT_EQ(result["failed_checks"].size(), 2u) << result["failed_checks"];
    for (const Json& check : result["failed_checks"]) {
        EXPECT_NE(check["subject"].get<std::string>().find("SYSINFO record"), std::string::npos) << check;
    }
}

TEST(CliJsonReport, ReplaceSaysTheRowsItMovedAndTheManifestItWrote)
{
    const R220Image built;
    const std::string strBigger = test::MakeFile(built.dir.File("b2.bin"), 7000, 0x55667788, 9);
    const std::string strOutput = built.dir.File("flash-2.bin");
    const std::string strManifestOut = built.dir.File("flash-2.json");
    const CliRun run = RunCli({"replace", built.strImage, "--row", "2", strBigger, "--manifest", built.strManifest, "-o",
                               strOutput, "--relayout", "--manifest-out", strManifestOut, "--json"});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    const Json result = Json::parse(run.strOut);
    EXPECT_EQ(result["ok"], true);
    EXPECT_EQ(result["messages"], Json::array());
    // Row 3 followed row 2's 5000 bytes at 13000; it follows the 7000 bytes now.
    EXPECT_EQ(result["moved"], Json::parse(R"([{"row": 3, "from": 13000, "to": 15000}])"));
    ASSERT_TRUE(result["manifest_out"].is_string());
    EXPECT_TRUE(std::filesystem::equivalent(result["manifest_out"].get<std::string>(), strManifestOut));
    const std::vector<std::uint8_t> bytes = test::ReadAll(strManifestOut);
    const Json manifest = Json::parse(bytes.begin(), bytes.end());
    EXPECT_EQ(manifest["rows"][1]["size"], 7000);
    EXPECT_EQ(manifest["rows"][2]["offset"], 15000);
}

}  // namespace
}  // namespace corva
