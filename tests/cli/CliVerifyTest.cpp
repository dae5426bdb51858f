#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/base/NumberText.h"
#include "core/files/FileIo.h"
#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::BuildCase;
using test::CCaseFiles;
using test::CliRun;
using test::ReadAll;
using test::RunCli;

std::string WriteJson(const std::string& strPath, const nlohmann::json& json)
{
    const std::string strText = json.dump(2);
    return test::WriteFile(strPath, std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

// An R220 build with its manifest, and a copy of the image with one byte of row 2 changed.
struct BuiltR220 {
    const BuildCase& c = test::FindCase("r220");
    const CCaseFiles files{c};
    std::string strImage = files.Path("flash.bin");
    std::string strManifest = files.Path("flash.json");
    std::string strChanged = files.Path("changed.bin");

    BuiltR220()
    {
        std::vector<std::string> args = test::BuildArgs(c, files, strImage);
        args.insert(args.end(), {"--manifest", strManifest});
        EXPECT_EQ(RunCli(args).nExitCode, 0);
        std::vector<std::uint8_t> changed = ReadAll(strImage);
        changed[0x1240] ^= 0xFF;
        test::WriteFile(strChanged, changed);
    }
};

// To verify and diff exit 1 means "differs": a report lost to a full or closed standard output is
// trouble, exit 2, whether the images are the same or not, and said on standard error. A diff of
// the same images prints nothing, so it loses nothing.
TEST(CliVerify, AReportThatCannotBeWrittenIsTroubleForVerifyAndDiff)
{
    const BuiltR220 built;
    const std::string strProject = test::WriteProject(built.c, built.files);
    const std::string& strImage = built.strImage;
    const std::string& strChanged = built.strChanged;
    struct Case {
        std::vector<std::string> args;
        int nExitCode;
    };
    const std::vector<Case> kCases = {
        {{"verify", strImage, "--manifest", built.strManifest}, 2},
        {{"verify", strChanged, "--manifest", built.strManifest}, 2},
        {{"verify", strChanged, "--manifest", built.strManifest, "--json"}, 2},
        {{"verify", strImage, "--project", strProject, "--json"}, 2},
        {{"verify", strChanged, "--project", strProject}, 2},
        {{"diff", strImage, strChanged}, 2},
        {{"diff", strImage, strChanged, "--manifest", built.strManifest, "--json"}, 2},
        {{"diff", strImage, strImage, "--json"}, 2},
        {{"diff", strImage, strImage}, 0},
    };
    for (const test::StdoutKind kind : {test::StdoutKind::Full, test::StdoutKind::Closed}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(kind) << " " << c.args[0] << " " << c.args.back());
            const CliRun run = RunCli(c.args, {}, kind);
            EXPECT_EQ(run.nExitCode, c.nExitCode);
            EXPECT_EQ(test::WithoutCodes(run.strErr), c.nExitCode == 0 ? "" : FormatText(texts::kFmtCliError, texts::kCliReportNotWritten.pszEnglish));
        }
    }
}

// A manifest whose image SHA-256 alone is wrong: verify names both values, whether the row files
// are at hand (the image is then byte for byte the one they build) or not. JSON adds the values
// under keys of their own and keeps every other key as it was.
TEST(CliVerify, AWrongImageSha256InTheManifestIsNamedWithBothValues)
{
    const BuiltR220 built;
    nlohmann::json manifest = nlohmann::json::parse(ReadAll(built.strManifest));
    const std::string strSha256 = manifest["image"]["sha256"];
    const std::string strWrong(64, '0');
    manifest["image"]["sha256"] = strWrong;
    const std::string strAtHand = WriteJson(built.files.Path("wrong.json"), manifest);
    for (nlohmann::json& row : manifest["rows"]) {
        row["file"] = "gone/" + row["file"].get<std::string>();
    }
    const std::string strAlone = WriteJson(built.files.Path("wrong-alone.json"), manifest);
    const std::string& strImage = built.strImage;
    const auto nLength = static_cast<unsigned long long>(ReadAll(strImage).size());

    const CliRun atHand = RunCli({"verify", strImage, "--manifest", strAtHand});
    EXPECT_EQ(atHand.nExitCode, 1) << atHand.strErr;
    EXPECT_EQ(atHand.strOut, FormatText(texts::kFmtCliVerifySameButNotManifests, strImage.c_str(), nLength) +
                                 FormatText(texts::kFmtCliVerifySha, texts::kCliVerifyBuiltImage, strSha256.c_str(),
                                            strWrong.c_str()));
    const CliRun atHandJson = RunCli({"verify", strImage, "--manifest", strAtHand, "--json"});
    EXPECT_EQ(atHandJson.nExitCode, 1);
    EXPECT_EQ(nlohmann::json::parse(atHandJson.strOut),
              nlohmann::json({{"schema_version", 1},
                              {"command", "verify"},
                              {"image", strImage},
                              {"ok", false},
                              {"expected_length", nLength},
                              {"found_length", nLength},
                              {"first", nullptr},
                              {"differences", nlohmann::json::array()},
                              {"changed_rows", nlohmann::json::array()},
                              {"read_failed", false},
                              {"manifest_sha256", strWrong},
                              {"built_sha256", strSha256}}));

    const CliRun alone = RunCli({"verify", strImage, "--manifest", strAlone});
    EXPECT_EQ(alone.nExitCode, 1) << alone.strErr;
    EXPECT_EQ(alone.strOut.rfind(FormatText(texts::kFmtCliVerifyHashDiffers, strImage.c_str()) +
                                     FormatText(texts::kFmtCliVerifySha, texts::kCliVerifyImage, strSha256.c_str(), strWrong.c_str()),
                                 0),
              0U)
        << alone.strOut;
    const CliRun aloneJson = RunCli({"verify", strImage, "--manifest", strAlone, "--json"});
    EXPECT_EQ(aloneJson.nExitCode, 1);
    const nlohmann::json aloneResult = nlohmann::json::parse(aloneJson.strOut);
    EXPECT_EQ(aloneResult["ok"], false);
    EXPECT_EQ(aloneResult["rows_at_hand"], false);
    EXPECT_EQ(aloneResult["mismatches"], nlohmann::json::array());
    EXPECT_EQ(aloneResult["manifest_sha256"], strWrong);
    EXPECT_EQ(aloneResult["found_sha256"], strSha256);

    // The right manifest, by the rows and alone: the same keys, holding the same value twice.
    const CliRun right = RunCli({"verify", strImage, "--manifest", built.strManifest, "--json"});
    EXPECT_EQ(right.nExitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(right.strOut)["manifest_sha256"], strSha256);
    EXPECT_EQ(nlohmann::json::parse(right.strOut)["built_sha256"], strSha256);
}

}  // namespace
}  // namespace corva
