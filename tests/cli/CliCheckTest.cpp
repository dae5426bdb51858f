#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::RunCli;

std::string WriteText(const std::string& strPath, const std::string& strText)
{
    return test::WriteFile(strPath, std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

std::string ReadText(const std::string& strPath)
{
    const std::vector<std::uint8_t> bytes = test::ReadAll(strPath);
    return {bytes.begin(), bytes.end()};
}

std::size_t Count(const std::string& strText, const std::string& strPart)
{
    std::size_t n = 0;
    for (std::size_t i = strText.find(strPart); i != std::string::npos; i = strText.find(strPart, i + 1)) {
        ++n;
    }
    return n;
}

// One R220 build: its rows' sizes (named boot.bin, app.bin and anim.bin), its alignment and offsets.
struct Variant {
    std::vector<std::size_t> sizes;
    std::vector<std::string> options;
};

const std::map<std::string, Variant>& Variants()
{
    static const std::map<std::string, Variant> kVariants = {
        // Rows at 0x0, 0x2000 and 0x3000; the image ends at 0x3020.
        {"base", {{0x1800, 0x900, 0x20}, {"-a", "4096"}}},
        {"two rows", {{0x1800, 0x900}, {"-a", "4096"}}},
        {"big row 3", {{0x1800, 0x900, 0x1400}, {"-a", "4096"}}},
        // 6.25% more than the base's row 3.
        {"grown row 3", {{0x1800, 0x900, 0x22}, {"-a", "4096"}}},
        // Row 2 at 0x1800, off the erase block; row 3 on it.
        {"row 2 off the block", {{0x1800, 0x900, 0x20}, {"-a", "8", "--offset", "3=0x3000"}}},
        // Row 3 from 0x2000 shares 0x2000-0x20FF with row 2.
        {"overlap", {{0x1800, 0x900, 0x200}, {"-a", "8", "--offset", "3=0x2000"}}},
        // The second loader header copy at 0x1000 lands in row 2, which the build warns about.
        {"record over row 2", {{0x800, 0x900, 0x20}, {"-a", "4096", "--offset", "2=0x1000"}}},
        // The base's layout, kept by hand under another alignment.
        {"realigned", {{0x1800, 0x900, 0x20}, {"-a", "8", "--offset", "2=0x2000", "--offset", "3=0x3000"}}},
    };
    return kVariants;
}

class CBuilds {
public:
    struct Built {
        std::string strImage;
        std::string strManifest;
        std::string strProject;
    };

    const Built& Get(const std::string& strName)
    {
        if (const auto it = m_built.find(strName); it != m_built.end()) {
            return it->second;
        }
        const Variant& variant = Variants().at(strName);
        const std::filesystem::path folder = m_dir.Path() / PathFromUtf8(strName);
        std::filesystem::create_directories(folder);
        const auto Path = [&](const char* pszName) { return Utf8FromPath(folder / pszName); };
        const char* const kNames[] = {"boot.bin", "app.bin", "anim.bin"};
        std::vector<std::string> args = {"build"};
        nlohmann::json project = {{"platform", "r220"}, {"rows", nlohmann::json::array()}};
        for (std::size_t i = 0; i < variant.sizes.size(); ++i) {
            args.push_back(test::WriteFile(Path(kNames[i]), test::PatternBytes(variant.sizes[i], static_cast<std::uint32_t>(i + 3))));
            project["rows"].push_back({{"file", kNames[i]}});
        }
        args.insert(args.end(), variant.options.begin(), variant.options.end());
        Built built{Path("flash.bin"), Path("flash.json"), Path("project.json")};
        args.insert(args.end(), {"-p", "r220", "-o", built.strImage, "--manifest", built.strManifest});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 0) << strName << ": " << run.strErr;
        for (std::size_t i = 0; i < variant.options.size(); i += 2) {
            const std::string& strOption = variant.options[i];
            const std::string& strValue = variant.options[i + 1];
            if (strOption == "-a") {
                project["align"] = std::stoi(strValue);
            } else {
                const std::size_t nRow = std::stoul(strValue.substr(0, 1));
                project["rows"][nRow - 1]["offset"] = strValue.substr(2);
            }
        }
        WriteText(built.strProject, project.dump());
        return m_built.emplace(strName, std::move(built)).first->second;
    }

    std::string Policy(const std::string& strText) const
    {
        static int nNext = 0;
        return WriteText(m_dir.File("policy-" + std::to_string(++nNext) + ".json"), strText);
    }
    std::string File(const std::string& strName) const { return m_dir.File(strName); }

private:
    test::CTempDir m_dir;
    std::map<std::string, Built> m_built;
};

struct RuleCase {
    const char* pszRule;
    const char* pszPolicy;
    const char* pszHolds;   // the build that keeps the rule
    const char* pszBreaks;  // the build that breaks it
    bool bBaseline;         // the base build is the last release
    std::vector<std::string> named;  // the failure names the row or setting, the limit and the value
};

const std::vector<RuleCase>& RuleCases()
{
    static const std::vector<RuleCase> kCases = {
        {"flash_size", R"({"flash_size": "16K"})", "base", "big row 3", false, {"image", "0x00004000", "0x00004400"}},
        {"erase_block", R"({"erase_block": "0x1000"})", "base", "row 2 off the block", false,
         {"row 2 (app.bin)", "0x00001000", "0x00001800"}},
        {"rows[0].max_size", R"({"rows": [{"row": 3, "max_size": "0x100"}]})", "base", "big row 3", false,
         {"row 3 (anim.bin)", "0x00000100", "0x00001400"}},
        {"rows[0].max_growth", R"({"rows": [{"row": 3, "max_growth": "5%"}]})", "base", "grown row 3", true,
         {"row 3 (anim.bin)", "5% of 0x00000020 = 0x00000001", "0x00000002"}},
        {"rows[0].max_growth", R"({"rows": [{"file": "anim.bin", "max_growth": 1}]})", "base", "grown row 3", true,
         {"row 3 (anim.bin)", "0x00000001", "0x00000002"}},
        {"rows[0].required", R"({"rows": [{"file": "anim.bin", "required": true}]})", "base", "two rows", false,
         {"file anim.bin", "present", "absent"}},
        {"rows[0].forbidden", R"({"rows": [{"row": 3, "forbidden": true}]})", "two rows", "base", false,
         {"row 3 (anim.bin)", "absent", "present"}},
        {"forbid.overlap", R"({"forbid": ["overlap"]})", "base", "overlap", false,
         {"rows 2 and 3", "no shared bytes", "0x00002000-0x000020FF"}},
        {"forbid.record_over_row", R"({"forbid": ["record_over_row"]})", "base", "record over row 2", false,
         {"loader header copy 2 over row 2", "no record over", "0x00001000-0x0000103F"}},
        {"forbid.warning", R"({"forbid": ["warning"]})", "base", "record over row 2", false,
         {"build's warnings", "limit 0", ": 1", "record-over-row"}},
        {"settings_fixed.alignment", R"({"settings_fixed": true})", "base", "realigned", true,
         {"alignment", "0x00001000 as in the baseline", "0x00000008"}},
    };
    return kCases;
}

// The failure element of a JUnit file, when it has exactly one.
std::string OnlyFailure(const std::string& strJunit)
{
    if (Count(strJunit, "<failure ") != 1) {
        return {};
    }
    const std::size_t nStart = strJunit.find("<failure ");
    return strJunit.substr(nStart, strJunit.find("</failure>", nStart) - nStart);
}

// Each rule against a build that keeps it and one that breaks it, from its manifest and from its
// project: exit 0 and no JUnit failure, then exit 1 and exactly one failure (in JUnit, the text
// and the JSON alike), naming the row or setting, the limit and the value.
TEST(CliCheck, EachRuleHoldsForOneBuildAndFailsOnceForAnother)
{
    CBuilds builds;
    for (const RuleCase& c : RuleCases()) {
        SCOPED_TRACE(std::string(c.pszRule) + " " + c.pszPolicy);
        const std::string strPolicy = builds.Policy(c.pszPolicy);
        for (const char* pszLayout : {"--manifest", "--project"}) {
            SCOPED_TRACE(pszLayout);
            const auto Check = [&](const char* pszBuild, const std::string& strJunit, bool bJson) {
                const CBuilds::Built& built = builds.Get(pszBuild);
                std::vector<std::string> args = {"check", built.strImage, pszLayout,
                                                 pszLayout == std::string("--manifest") ? built.strManifest : built.strProject,
                                                 "--policy", strPolicy, "--junit", strJunit};
                if (c.bBaseline) {
                    args.insert(args.end(), {"--baseline", builds.Get("base").strManifest});
                }
                if (bJson) {
                    args.push_back("--json");
                }
                return RunCli(args);
            };
            const std::string strJunit = builds.File("check.xml");
            const CliRun held = Check(c.pszHolds, strJunit, true);
            EXPECT_EQ(held.nExitCode, 0) << held.strOut << held.strErr;
            const std::string strHeld = ReadText(strJunit);
            EXPECT_EQ(Count(strHeld, "<failure"), 0u) << strHeld;
            EXPECT_NE(strHeld.find("name=\"" + std::string(c.pszRule)), std::string::npos) << strHeld;

            const CliRun broken = Check(c.pszBreaks, strJunit, false);
            EXPECT_EQ(broken.nExitCode, 1) << broken.strOut << broken.strErr;
            const std::string strFailure = OnlyFailure(ReadText(strJunit));
            EXPECT_EQ(Count(broken.strOut, "FAIL "), 1u) << broken.strOut;
            EXPECT_NE(broken.strOut.find("FAIL " + std::string(c.pszRule) + ": "), std::string::npos) << broken.strOut;
            for (const std::string& strNamed : c.named) {
                EXPECT_NE(strFailure.find(strNamed), std::string::npos) << strNamed << " in " << strFailure;
                EXPECT_NE(broken.strOut.find(strNamed), std::string::npos) << strNamed << " in " << broken.strOut;
            }
            const CliRun json = Check(c.pszBreaks, strJunit, true);
            const nlohmann::json document = nlohmann::json::parse(json.strOut, nullptr, false);
            ASSERT_TRUE(document.is_object()) << json.strOut;
            EXPECT_FALSE(document["ok"]);
            EXPECT_EQ(document["failed"], 1);
        }
    }
}

// The team's whole policy against a release whose row 3 grew by more than it allows: that rule
// alone fails, and the Markdown summary a pull request carries says so in its table.
TEST(CliCheck, AWholePolicyAgainstTheLastReleaseFailsOnRowGrowthAlone)
{
    CBuilds builds;
    const std::string strPolicy = builds.Policy(R"({
        "flash_size": "4M", "erase_block": "0x1000",
        "rows": [{"row": 3, "max_size": "0x20000", "max_growth": "5%"}, {"file": "anim.bin", "required": true}],
        "forbid": ["overlap", "record_over_row", "warning"], "settings_fixed": true})");
    const CBuilds::Built& grown = builds.Get("grown row 3");
    const std::string strMarkdown = builds.File("check.md");
    const CliRun run = RunCli({"check", grown.strImage, "--manifest", grown.strManifest, "--policy", strPolicy, "--baseline",
                               builds.Get("base").strManifest, "--markdown", strMarkdown});
    EXPECT_EQ(run.nExitCode, 1) << run.strErr;
    EXPECT_EQ(Count(run.strOut, "FAIL "), 1u) << run.strOut;
    EXPECT_NE(run.strOut.find("FAIL rows[0].max_growth: row 3 (anim.bin): 0x00000002"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("1 of 15 rules failed"), std::string::npos) << run.strOut;
    const std::string strText = ReadText(strMarkdown);
    EXPECT_NE(strText.find("**1 of 15 rules failed**"), std::string::npos) << strText;
    EXPECT_NE(strText.find("| **FAIL** | `rows[0].max_growth` | row 3 (anim.bin) | 0x00000002"), std::string::npos) << strText;
    EXPECT_EQ(Count(strText, "| pass |"), 14u) << strText;
}

// The BurnImage header's copies belong in row 1: on R260 with a fastboot file they lie in its
// bytes and break no record_over_row rule, while the map still lays them there.
TEST(CliCheck, TheBurnImageCopiesInRow1AreNoRecordOverARow)
{
    const test::BuildCase& c = test::FindCase("r260-normal-fastboot");
    const test::CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    const std::string strManifest = files.Path("flash.json");
    ASSERT_EQ(RunCli(test::ManifestBuildArgs(c, files, strImage, strManifest)).nExitCode, 0);
    const std::string strPolicy = WriteText(files.Path("policy.json"), R"({"forbid": ["record_over_row"]})");
    const CliRun run = RunCli({"check", strImage, "--manifest", strManifest, "--policy", strPolicy, "--json"});
    EXPECT_EQ(run.nExitCode, 0) << run.strOut << run.strErr;
    const nlohmann::json manifest = nlohmann::json::parse(ReadText(strManifest));
    std::size_t nInRow1 = 0;
    for (const nlohmann::json& record : manifest["records"]) {
        const bool bBurnImage = record["name"].get<std::string>().rfind("BurnImage header copy", 0) == 0;
        nInRow1 += bBurnImage && record["start"] < manifest["rows"][0]["end"] ? 1 : 0;
    }
    EXPECT_EQ(nInRow1, 2u) << manifest["records"].dump();
}

// The warnings of the build count, each once: from the manifest, those it records (a row file of
// nothing but 0xFF) beside the layout's own notes (a record over a row), which it records too;
// from the project, those its build gives.
TEST(CliCheck, EachWarningOfTheBuildCountsOnceFromTheManifestOrTheProject)
{
    const test::CTempDir dir;
    const std::string strImage = dir.File("flash.bin");
    const std::string strManifest = dir.File("flash.json");
    const std::vector<std::string> files = {test::WriteFile(dir.File("boot.bin"), test::PatternBytes(0x800, 3)),
                                            test::WriteFile(dir.File("app.bin"), test::PatternBytes(0x900, 4)),
                                            test::WriteFile(dir.File("anim.bin"), std::vector<std::uint8_t>(0x20, 0xFF))};
    std::vector<std::string> build = {"build", "-p", "r220", "-a", "4096", "--offset", "2=0x1000", "-o", strImage, "--manifest", strManifest};
    build.insert(build.begin() + 1, files.begin(), files.end());
    ASSERT_EQ(RunCli(build).nExitCode, 0);
    nlohmann::json project = {{"platform", "r220"}, {"align", 4096}, {"rows", nlohmann::json::array()}};
    for (const std::string& strFile : files) {
        project["rows"].push_back({{"file", strFile}});
    }
    project["rows"][1]["offset"] = "0x1000";
    const std::string strProject = WriteText(dir.File("project.json"), project.dump());
    const std::string strPolicy = WriteText(dir.File("policy.json"), R"({"forbid": ["warning"]})");
    for (const std::vector<std::string>& layout :
         {std::vector<std::string>{"--manifest", strManifest}, std::vector<std::string>{"--project", strProject}}) {
        SCOPED_TRACE(layout[0]);
        std::vector<std::string> args = {"check", strImage, "--policy", strPolicy, "--json"};
        args.insert(args.end(), layout.begin(), layout.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 1) << run.strErr;
        const nlohmann::json document = nlohmann::json::parse(run.strOut, nullptr, false);
        ASSERT_TRUE(document.is_object()) << run.strOut;
        std::multiset<std::string> codes;
        for (const nlohmann::json& message : document["rules"][0]["messages"]) {
            codes.insert(message["code"].get<std::string>());
        }
        EXPECT_EQ(codes, (std::multiset<std::string>{"record-over-row", "row-all-ff"})) << run.strOut;
    }
}

// A policy is read as strictly as a project; a rule that needs the last release needs its
// manifest. Each is trouble (exit 2) with its code, and no report file is written.
TEST(CliCheck, APolicyThatCannotBeTakenIsTroubleWithItsCode)
{
    CBuilds builds;
    const CBuilds::Built& base = builds.Get("base");
    const struct {
        const char* pszPolicy;
        const char* pszCode;
        const char* pszWhere;
    } kCases[] = {
        {R"({"flash_size": "4M", "flash": 1})", "policy-unknown-key", "flash"},
        {R"({"rows": [{"row": 3, "max_sise": 1}]})", "policy-unknown-key", "rows[0].max_sise"},
        {R"({"flash_size": "4 MB"})", "policy-bad-value", "flash_size"},
        {R"({"erase_block": 0})", "policy-bad-value", "erase_block"},
        {R"({"rows": [{"row": 9, "max_size": 1}]})", "policy-bad-value", "rows[0].row"},
        {R"({"rows": [{"row": 3, "file": "anim.bin", "required": true}]})", "policy-bad-value", "rows[0]"},
        {R"({"rows": [{"row": 3, "max_growth": "5 percent"}]})", "policy-bad-value", "rows[0].max_growth"},
        {R"({"forbid": ["overlaps"]})", "policy-bad-value", "forbid[0]"},
        {R"({"settings_fixed": ["colour"]})", "policy-bad-value", "settings_fixed[0]"},
        {R"(["flash_size"])", "policy-not-object", ""},
        {R"({"flash_size": "4M", "flash_size": "8M"})", "", "flash_size"},
        {R"({"rows": [{"row": 3, "max_growth": "5%"}]})", "baseline-missing", "rows[0].max_growth"},
        {R"({"settings_fixed": true})", "baseline-missing", "settings_fixed"},
    };
    test::CCliLocale english(test::kEnglishLocale);
    const std::string strJunit = builds.File("never.xml");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszPolicy);
        const CliRun run = RunCli({"check", base.strImage, "--manifest", base.strManifest, "--policy", builds.Policy(c.pszPolicy),
                                   "--junit", strJunit});
        EXPECT_EQ(run.nExitCode, 2) << run.strOut;
        EXPECT_NE(run.strErr.find(std::string("[") + c.pszCode), std::string::npos) << run.strErr;
        EXPECT_NE(run.strErr.find(c.pszWhere), std::string::npos) << run.strErr;
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strJunit)));
    }
    const std::string strNoManifest = builds.Policy(R"({"settings_fixed": true})");
    const CliRun notABaseline =
        RunCli({"check", base.strImage, "--manifest", base.strManifest, "--policy", strNoManifest, "--baseline", strNoManifest});
    EXPECT_EQ(notABaseline.nExitCode, 2);
    EXPECT_NE(notABaseline.strErr.find("--baseline"), std::string::npos) << notABaseline.strErr;
    const CliRun noLayout = RunCli({"check", base.strImage, "--policy", builds.Policy("{}")});
    EXPECT_EQ(noLayout.nExitCode, 2);
    EXPECT_NE(noLayout.strErr.find("[layout-missing]"), std::string::npos) << noLayout.strErr;
}

// A policy's faults are the reader's own texts, in the locale's language, with one code.
TEST(CliCheck, APolicyFaultIsSaidInTheLocalesLanguage)
{
    CBuilds builds;
    const CBuilds::Built& base = builds.Get("base");
    const std::string strPolicy = builds.Policy(R"({"flash": "4M"})");
    const std::vector<std::string> args = {"check", base.strImage, "--manifest", base.strManifest, "--policy", strPolicy};
    const CliRun chinese = RunCli(args);
    EXPECT_NE(chinese.strErr.find(": 未知的键 'flash' [policy-unknown-key]"), std::string::npos) << chinese.strErr;
    test::CCliLocale english(test::kEnglishLocale);
    const CliRun inEnglish = RunCli(args);
    EXPECT_NE(inEnglish.strErr.find(": unknown key 'flash' [policy-unknown-key]"), std::string::npos) << inEnglish.strErr;
}

}  // namespace
}  // namespace corva
