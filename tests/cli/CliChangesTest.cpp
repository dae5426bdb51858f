#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::RunCli;

std::size_t Count(const std::string& strText, const std::string& strPart)
{
    std::size_t n = 0;
    for (std::size_t i = strText.find(strPart); i != std::string::npos; i = strText.find(strPart, i + 1)) {
        ++n;
    }
    return n;
}

std::string ReadText(const std::string& strPath)
{
    const std::vector<std::uint8_t> bytes = test::ReadAll(strPath);
    return {bytes.begin(), bytes.end()};
}

// Two R260 releases: B has other bytes in row 2 (the same size), a longer row 5 and another
// SYSINFO interval, which moves the second SYSINFO block copy and the rows after it.
struct TwoReleases {
    test::CTempDir dir;
    std::string strImageA = dir.File("a.bin");
    std::string strImageB = dir.File("b.bin");
    std::string strManifestA = dir.File("a.json");
    std::string strManifestB = dir.File("b.json");

    TwoReleases()
    {
        Build("a", {0x8000, 0x300, 0x301, 0x40, 0x41}, "0x1000", strImageA, strManifestA);
        Build("b", {0x8000, 0x300, 0x301, 0x40, 0x51}, "0x2000", strImageB, strManifestB);
    }

    void Build(const std::string& strFolder, const std::vector<std::size_t>& sizes, const char* pszGap,
               const std::string& strImage, const std::string& strManifest)
    {
        const std::filesystem::path folder = dir.Path() / strFolder;
        std::filesystem::create_directories(folder);
        std::vector<std::string> args = {"build"};
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Row 2's bytes differ between the folders, the others' do not.
            const std::uint32_t nSeed = static_cast<std::uint32_t>(i + 1 == 2 ? 100 + strFolder[0] : i + 1);
            args.push_back(test::WriteFile(Utf8FromPath(folder / ("r" + std::to_string(i + 1) + ".bin")),
                                           test::PatternBytes(sizes[i], nSeed)));
        }
        args.insert(args.end(), {"-p", "r260", "-m", "normal", "--sysinfo-addr", "0x10000", "--sysinfo-gap", pszGap, "-o",
                                 strImage, "--manifest", strManifest});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 0) << run.strErr;
    }
};

std::vector<nlohmann::json> ChangesOfKind(const nlohmann::json& document, const std::string& strKind)
{
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& change : document["changes"]) {
        if (change["kind"] == strKind) {
            found.push_back(change);
        }
    }
    return found;
}

struct Expected {
    const char* pszKind;
    const char* pszLine;      // as the text says it
    const char* pszMarkdown;  // the row of the Markdown table
    const char* pszWhere;
    const char* pszOld;
    const char* pszNew;
};

// Each change named once in all three outputs; the JSON is held to its schema with the CLI's other
// documents.
void ExpectNamedOnce(const std::vector<std::string>& args, const std::vector<Expected>& expected, const std::string& strMarkdown)
{
    std::vector<std::string> textArgs = args;
    textArgs.insert(textArgs.end(), {"--markdown", strMarkdown});
    const CliRun text = RunCli(textArgs);
    EXPECT_EQ(text.nExitCode, 1) << text.strErr;
    const std::string strTable = ReadText(strMarkdown);
    std::vector<std::string> jsonArgs = args;
    jsonArgs.push_back("--json");
    const CliRun json = RunCli(jsonArgs);
    EXPECT_EQ(json.nExitCode, 1) << json.strErr;
    const nlohmann::json document = nlohmann::json::parse(json.strOut, nullptr, false);
    ASSERT_TRUE(document.is_object()) << json.strOut;
    EXPECT_FALSE(document["ok"]);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.pszLine);
        EXPECT_EQ(Count(text.strOut, e.pszLine), 1u) << text.strOut;
        EXPECT_EQ(Count(strTable, e.pszMarkdown), 1u) << strTable;
        const std::vector<nlohmann::json> changes = ChangesOfKind(document, e.pszKind);
        const auto named = std::count_if(changes.begin(), changes.end(), [&](const nlohmann::json& c) {
            return c["where"] == e.pszWhere && c["old"] == e.pszOld && c["new"] == e.pszNew;
        });
        EXPECT_EQ(named, 1) << document.dump(1);
    }
}

// Two manifests: the setting, the row with new contents and the resized row each said once, the
// resized row not also said to have new contents; the rows the interval moved are said moved.
TEST(CliChanges, TwoManifestsNameEachChangeOnceInTextJsonAndMarkdown)
{
    const TwoReleases releases;
    ExpectNamedOnce({"diff", releases.strManifestA, releases.strManifestB},
                    {{"setting", "setting sysinfo_gap: changed 0x00001000 → 0x00002000\n",
                      "| setting sysinfo_gap | changed | 0x00001000 | 0x00002000 |", "setting sysinfo_gap", "0x00001000", "0x00002000"},
                     {"row_resized", "row 5 (r5.bin): resized 0x00000041 → 0x00000051\n",
                      "| row 5 (r5.bin) | resized | 0x00000041 | 0x00000051 |", "row 5 (r5.bin)", "0x00000041", "0x00000051"},
                     {"row_moved", "row 3 (r3.bin): moved 0x00011380 → 0x00012380\n",
                      "| row 3 (r3.bin) | moved | 0x00011380 | 0x00012380 |", "row 3 (r3.bin)", "0x00011380", "0x00012380"}},
                    releases.dir.File("changes.md"));
    const CliRun run = RunCli({"diff", releases.strManifestA, releases.strManifestB, "--json"});
    const nlohmann::json document = nlohmann::json::parse(run.strOut);
    const std::vector<nlohmann::json> contents = ChangesOfKind(document, "row_contents");
    ASSERT_EQ(contents.size(), 1u) << run.strOut;
    EXPECT_EQ(contents[0]["row"], 2);
    EXPECT_NE(contents[0]["old"], contents[0]["new"]);
    EXPECT_EQ(ChangesOfKind(document, "row_resized").size(), 1u);
    EXPECT_EQ(ChangesOfKind(document, "setting").size(), 1u);

    const CliRun same = RunCli({"diff", releases.strManifestA, releases.strManifestA});
    EXPECT_EQ(same.nExitCode, 0) << same.strErr;
    EXPECT_EQ(same.strOut, "no changes\n");
}

// Two images by their records, each read where its own manifest says: the resized row's word in
// each SYSINFO block copy, the copy the interval moved, the checksum the new contents changed.
TEST(CliChanges, FieldsOfTwoImagesNameEachChangedFieldOnceInTextJsonAndMarkdown)
{
    const TwoReleases releases;
    ExpectNamedOnce({"diff", releases.strImageA, releases.strImageB, "--fields", "--manifest", releases.strManifestA,
                     "--manifest-b", releases.strManifestB},
                    {{"field", "SYSINFO block copy 1: dwSize4 0x00000041 → 0x00000051\n",
                      "| SYSINFO block copy 1 | dwSize4 | 0x00000041 | 0x00000051 |", "SYSINFO block copy 1", "0x00000041", "0x00000051"},
                     {"field", "SYSINFO block copy 2: dwSize4 0x00000041 → 0x00000051\n",
                      "| SYSINFO block copy 2 | dwSize4 | 0x00000041 | 0x00000051 |", "SYSINFO block copy 2", "0x00000041", "0x00000051"},
                     {"record_moved", "SYSINFO block copy 2: moved 0x00011000 → 0x00012000\n",
                      "| SYSINFO block copy 2 | moved | 0x00011000 | 0x00012000 |", "SYSINFO block copy 2", "0x00011000", "0x00012000"},
                     {"field", "SYSINFO block copy 1: dwOffset2 0x00011380 → 0x00012380\n",
                      "| SYSINFO block copy 1 | dwOffset2 | 0x00011380 | 0x00012380 |", "SYSINFO block copy 1", "0x00011380", "0x00012380"}},
                    releases.dir.File("fields.md"));

    const CliRun same = RunCli({"diff", releases.strImageA, releases.strImageA, "--fields", "-p", "r260", "-m", "normal",
                                "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000"});
    EXPECT_EQ(same.nExitCode, 0) << same.strErr;
    EXPECT_EQ(same.strOut, "no changes\n");
}

// The byte diff of two images stays as it was; the new options ask for what they need.
TEST(CliChanges, TheByteDiffKeepsItsDocumentAndTheNewOptionsAskForWhatTheyNeed)
{
    const TwoReleases releases;
    const CliRun bytes = RunCli({"diff", releases.strImageA, releases.strImageB, "--manifest", releases.strManifestA, "--json"});
    EXPECT_EQ(bytes.nExitCode, 1);
    const nlohmann::json document = nlohmann::json::parse(bytes.strOut);
    EXPECT_TRUE(document.contains("parts"));
    EXPECT_FALSE(document.contains("changes"));
    const struct {
        std::vector<std::string> args;
        const char* pszCode;
    } kCases[] = {
        {{"diff", releases.strImageA, releases.strImageB, "--markdown", releases.dir.File("x.md")}, "[markdown-needs-changes]"},
        {{"diff", releases.strImageA, releases.strImageB, "--fields"}, "[fields-need-records]"},
    };
    for (const auto& c : kCases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_NE(run.strErr.find(c.pszCode), std::string::npos) << run.strErr;
    }
}

}  // namespace
}  // namespace corva
