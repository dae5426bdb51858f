#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::CTempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes TextBytes(const std::string& strText)
{
    return Bytes(strText.begin(), strText.end());
}

// The rows around row 3 of each build, and the build's own options.
struct SniffBuild {
    std::vector<std::size_t> otherRows;  // the sizes of rows 1, 2, then 4 on
    std::vector<std::string> options;
};

const SniffBuild kR200 = {{0x1234, 0x10, 0x3F000}, {"-p", "r200"}};
const SniffBuild kR220 = {{0x1800, 0x900}, {"-p", "r220", "-a", "4096"}};
const SniffBuild kR260 = {{0x8000, 0x300, 0x40, 0x41}, {"-p", "r260", "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000"}};

std::vector<std::string> BuildArgs(const CTempDir& dir, const SniffBuild& build, const std::string& strRow3,
                                   const std::string& strOutput)
{
    std::vector<std::string> args = {"build"};
    for (std::size_t i = 0; i < build.otherRows.size(); ++i) {
        const std::string strName = "row" + std::to_string(i < 2 ? i + 1 : i + 2) + ".bin";
        const std::string strFile = dir.File(strName);
        if (!std::filesystem::exists(strFile)) {
            test::MakeFile(strFile, build.otherRows[i], 0x11223344, static_cast<std::uint32_t>(i + 3));
        }
        args.push_back(strFile);
        if (i == 1) {
            args.push_back(strRow3);
        }
    }
    args.insert(args.end(), build.options.begin(), build.options.end());
    args.insert(args.end(), {"-o", strOutput});
    return args;
}

// A plain build of that platform with a patterned row 3: what a user may give as a row by mistake.
std::string BuiltImage(const CTempDir& dir, const SniffBuild& build, const std::string& strName)
{
    const CTempDir inputs;
    const std::string strRow3 = test::MakeFile(inputs.File("row3.bin"), 0x301, 0x55667788, 11);
    const std::string strImage = dir.File(strName);
    const CliRun run = test::RunCli(BuildArgs(inputs, build, strRow3, strImage));
    EXPECT_EQ(run.nExitCode, 0) << strName << ": " << run.strErr;
    return strImage;
}

struct SniffCase {
    const char* pszName;
    const SniffBuild* pBuild;
    std::function<std::string(const CTempDir&)> row3;  // makes the file, returns its path
    const char* pszCode;
};

TEST(CliRowSniff, EachKindOfRowThatCannotBeRightWarnsWithItsCodeAndStrictRefusesIt)
{
    const test::CCliLocale locale(test::kEnglishLocale);
    const auto file = [](const char* pszName, Bytes bytes) {
        return [pszName, bytes](const CTempDir& dir) { return test::WriteFile(dir.File(pszName), bytes); };
    };
    Bytes elf = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
    elf.resize(0x200, 0);
    const std::vector<SniffCase> cases = {
        {"an R220 image given to an R200 build", &kR200, [](const CTempDir& dir) { return BuiltImage(dir, kR220, "r220.img"); },
         "row-is-image"},
        {"an R200 image given to an R200 build", &kR200, [](const CTempDir& dir) { return BuiltImage(dir, kR200, "r200.img"); },
         "row-is-image"},
        {"an R260 image given to an R260 build", &kR260, [](const CTempDir& dir) { return BuiltImage(dir, kR260, "r260.img"); },
         "row-is-image"},
        {"Intel HEX named .bin", &kR200, file("app.bin", TextBytes(":0400000001020304F2\n:00000001FF\n")), "row-is-hex"},
        {"S-record named .bin", &kR200, file("app.bin", TextBytes("S00600004844521B\nS107000001020304EE\nS9030000FC\n")),
         "row-is-srec"},
        {"ELF named .bin", &kR200, file("app.bin", elf), "row-is-elf"},
        {"all 0xFF", &kR200, file("erased.bin", Bytes(0x400, 0xFF)), "row-all-ff"},
        {"all 0x00", &kR200, file("zeros.bin", Bytes(0x400, 0x00)), "row-all-zero"},
        {"an R200 update file shorter than the words read from it", &kR200, file("upd.bin", TextBytes("UPDF0123456789ab")),
         "row-too-short"},
    };
    for (const SniffCase& c : cases) {
        const CTempDir dir;
        const std::string strRow3 = c.row3(dir);
        const std::string strName = std::filesystem::path(strRow3).filename().string();
        const std::string strOutput = dir.File("out.img");

        const CliRun run = test::RunCli(BuildArgs(dir, *c.pBuild, strRow3, strOutput));
        EXPECT_EQ(run.nExitCode, 0) << c.pszName << ": " << run.strErr;
        const std::string strCodeEnd = std::string(" [") + c.pszCode + "]";
        const auto nLine = run.strErr.find("corva-cli: warning: row 3 ");
        ASSERT_NE(nLine, std::string::npos) << c.pszName << ": " << run.strErr;
        const std::string strLine = run.strErr.substr(nLine, run.strErr.find('\n', nLine) - nLine);
        EXPECT_NE(strLine.find(strName), std::string::npos) << c.pszName << ": " << strLine;
        EXPECT_TRUE(strLine.ends_with(strCodeEnd)) << c.pszName << ": " << strLine;
        EXPECT_TRUE(std::filesystem::exists(strOutput)) << c.pszName;

        const std::string strManifest = dir.File("out.json");
        std::filesystem::remove(strOutput);
        std::vector<std::string> args = BuildArgs(dir, *c.pBuild, strRow3, strOutput);
        args.insert(args.end(), {"--json", "--manifest", strManifest});
        const CliRun json = test::RunCli(args);
        ASSERT_EQ(json.nExitCode, 0) << c.pszName << ": " << json.strErr;
        const auto HasCode = [&](const nlohmann::json& warnings) {
            return std::any_of(warnings.begin(), warnings.end(), [&](const auto& w) { return w["code"] == c.pszCode; });
        };
        EXPECT_TRUE(HasCode(nlohmann::json::parse(json.strOut)["warnings"])) << c.pszName << ": " << json.strOut;
        EXPECT_TRUE(HasCode(nlohmann::json::parse(test::ReadAll(strManifest))["warnings"])) << c.pszName;

        std::filesystem::remove(strOutput);
        args = BuildArgs(dir, *c.pBuild, strRow3, strOutput);
        args.push_back("--strict");
        const CliRun strict = test::RunCli(args);
        EXPECT_EQ(strict.nExitCode, 1) << c.pszName;
        EXPECT_NE(strict.strErr.find(strCodeEnd + "\n"), std::string::npos) << c.pszName << ": " << strict.strErr;
        EXPECT_FALSE(std::filesystem::exists(strOutput)) << c.pszName;
    }
}

// Files that look like something else where the platform or their name expects it.
TEST(CliRowSniff, RowsThatCarryWhatTheirPlaceExpectsGiveNoWarning)
{
    const CTempDir dir;
    // A HEX file under its own name; a file that begins with an UPDF header as the update row.
    const std::string strHex = test::WriteFile(dir.File("app.hex"), TextBytes(":0400000001020304F2\n:00000001FF\n"));
    Bytes updf = test::PatternBytes(0x100, 5);
    const std::uint32_t header[] = {0x46445055, 1, 0x100, 0, 0, 0, 0x11223344, 0, 0x100};
    for (std::size_t i = 0; i < std::size(header); ++i) {
        test::PutWord(updf, 4 * i, header[i]);
    }
    const std::string strUpdate = test::WriteFile(dir.File("update.bin"), updf);
    for (const std::string& strRow3 : {strHex, strUpdate}) {
        const std::string strOutput = dir.File("out.img");
        std::vector<std::string> args = BuildArgs(dir, kR200, strRow3, strOutput);
        args.push_back("--json");
        const CliRun run = test::RunCli(args);
        ASSERT_EQ(run.nExitCode, 0) << strRow3 << ": " << run.strErr;
        const nlohmann::json report = nlohmann::json::parse(run.strOut);
        for (const auto& warning : report["warnings"]) {
            EXPECT_FALSE(std::string(warning["code"]).starts_with("row-")) << strRow3 << ": " << warning;
        }
        std::filesystem::remove(strOutput);
    }
}

TEST(CliRowSniff, AManifestOfABuildWithoutWarningsHasNoWarningsKey)
{
    const CTempDir dir;
    const std::string strRow3 = test::MakeFile(dir.File("row3.bin"), 0x20, 0x55667788, 7);
    std::vector<std::string> args = BuildArgs(dir, kR220, strRow3, dir.File("out.img"));
    args.insert(args.end(), {"--manifest", dir.File("out.json")});
    const CliRun run = test::RunCli(args);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    EXPECT_FALSE(nlohmann::json::parse(test::ReadAll(dir.File("out.json"))).contains("warnings"));
}

}  // namespace
}  // namespace corva
