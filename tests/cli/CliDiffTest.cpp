#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// The options that give diff its layout, and what it calls a part of each kind.
struct LayoutCase {
    // Also the value expected in the "layout" field of the JSON result, so it must match what diff
    // prints.
    const char* pszName;
    std::vector<std::string> options;
    bool bRows;     // rows and fill are named
    bool bRecords;  // records are named
};

// Gives one entry for each way diff can learn the layout. The bRows and bRecords flags decide
// whether a changed byte is expected under its part's name or just as "bytes". Both files must
// exist by the time the options are used.
std::vector<LayoutCase> LayoutCases(const BuildCase& c, const std::string& strProject, const std::string& strManifest)
{
    // The records layout takes the same options as inspect, so they are borrowed from there with
    // an empty image path as a placeholder. The erase below relies on the list starting with the
    // command and that path.
    std::vector<std::string> records = test::InspectArgs(c, "");
    records.erase(records.begin(), records.begin() + 2);  // "inspect" and the image
    return {{"project", {"--project", strProject}, true, true},
            {"manifest", {"--manifest", strManifest}, true, true},
            {"records", records, false, true},
            {"bytes", {}, false, false}};
}

std::vector<std::string> DiffArgs(const std::string& strA, const std::string& strB, const LayoutCase& layout, bool bJson)
{
    std::vector<std::string> args = {"diff", strA, strB};
    args.insert(args.end(), layout.options.begin(), layout.options.end());
    if (bJson) {
        args.push_back("--json");
    }
    return args;
}

// Parses without exceptions: bad JSON yields a discarded value, which fails the expectation and
// shows both output streams. The function still returns, since a fatal assertion cannot be used
// where a value is returned; a later key lookup on the discarded value then throws.
nlohmann::json ParseJson(const CliRun& run)
{
    const nlohmann::json json = nlohmann::json::parse(run.strOut, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << run.strOut << run.strErr;
    return json;
}

// Every platform and mode, by every layout: an image against its copy is the same and lists
// nothing; one changed byte in the last row, each record copy (the R260 checksum among them) and
// the fill is named as the layout knows it, with its address, and counted once.
TEST(CliDiff, EveryPlatformAndModeByEveryLayoutNamesTheChangedPartWithItsAddress)
{
    for (const BuildCase& c : test::BuildCases()) {
        SCOPED_TRACE(c.pszName);
        const CCaseFiles files(c);
        const std::string strImage = files.Path("flash.bin");
        const std::string strManifest = files.Path("flash.json");
        std::vector<std::string> args = test::BuildArgs(c, files, strImage);
        args.insert(args.end(), {"--manifest", strManifest});
        ASSERT_EQ(RunCli(args).nExitCode, 0);
        const std::string strProject = test::WriteProject(c, files);
        const std::vector<std::uint8_t> text = ReadAll(strManifest);
        const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end());
        const std::vector<std::uint8_t> image = ReadAll(strImage);
        const std::string strCopy = test::WriteFile(files.Path("copy.bin"), image);

        struct Flip {
            std::uint64_t nAddress;
            std::string strWhere;
            bool bRecord;
        };
        const nlohmann::json& lastRow = manifest["rows"].back();
        std::vector<Flip> flips = {{lastRow["end"].get<std::uint64_t>() - 1, "row " + std::to_string(lastRow["row"].get<int>()), false}};
        for (const auto& [nAddress, strName] : test::RecordBytes(manifest)) {
            flips.push_back({nAddress, strName, true});
        }
        if (const auto fill = test::FillAddress(manifest, manifest["image"]["length"])) {
            flips.push_back({*fill, "fill", false});
        }

        for (const LayoutCase& layout : LayoutCases(c, strProject, strManifest)) {
            SCOPED_TRACE(layout.pszName);
            const CliRun same = RunCli(DiffArgs(strImage, strCopy, layout, false));
            EXPECT_EQ(same.nExitCode, 0) << same.strErr;
            EXPECT_EQ(same.strOut, "");
            const CliRun sameJson = RunCli(DiffArgs(strImage, strCopy, layout, true));
            EXPECT_EQ(sameJson.nExitCode, 0) << sameJson.strErr;
            const nlohmann::json sameResult = ParseJson(sameJson);
            EXPECT_EQ(sameResult["ok"], true);
            EXPECT_EQ(sameResult["layout"], layout.pszName);
            EXPECT_TRUE(sameResult["differences"].empty());
            EXPECT_TRUE(sameResult["first"].is_null());

            for (const Flip& flip : flips) {
                SCOPED_TRACE(flip.strWhere);
                std::vector<std::uint8_t> changed = image;
                ASSERT_LT(flip.nAddress, changed.size());
                changed[flip.nAddress] ^= 0x10;
                const std::string strChanged = test::WriteFile(files.Path("changed.bin"), changed);
                const bool bNamed = flip.bRecord ? layout.bRecords : layout.bRows;
                const std::string strWhere = bNamed ? flip.strWhere : "bytes";

                // The text names parts as the JSON does; its first line is checked by one layout.
                if (std::string(layout.pszName) == "manifest") {
                    const CliRun run = RunCli(DiffArgs(strImage, strChanged, layout, false));
                    EXPECT_EQ(run.nExitCode, 1) << run.strErr;
                    const std::string strFirst =
                        FormatText("%s and %s differ: first at 0x%08llX in %s: 0x%02X against 0x%02X\n", strImage.c_str(),
                                   strChanged.c_str(), static_cast<unsigned long long>(flip.nAddress), strWhere.c_str(),
                                   image[flip.nAddress], changed[flip.nAddress]);
                    EXPECT_EQ(run.strOut.substr(0, run.strOut.find('\n') + 1), strFirst);
                }

                const CliRun jsonRun = RunCli(DiffArgs(strImage, strChanged, layout, true));
                EXPECT_EQ(jsonRun.nExitCode, 1) << jsonRun.strErr;
                const nlohmann::json result = ParseJson(jsonRun);
                EXPECT_EQ(result["ok"], false);
                EXPECT_EQ(result["first"]["where"], strWhere);
                EXPECT_EQ(result["first"]["address"], flip.nAddress);
                const nlohmann::json expected = {test::PartItem(strWhere, {{"address", flip.nAddress}, {"bytes", 1}})};
                EXPECT_EQ(result["differences"], expected) << result.dump();
                // Every byte lies in one part: the parts cover the image with no gap.
                std::uint64_t nCovered = 0;
                for (const nlohmann::json& part : result["parts"]) {
                    EXPECT_LE(part["start"].get<std::uint64_t>(), nCovered) << part.dump();
                    nCovered = std::max(nCovered, part["end"].get<std::uint64_t>());
                }
                EXPECT_GE(nCovered, image.size());
            }
        }
    }
}

TEST(CliDiff, ALengthDifferenceIsCountedPastTheShorterImagesEndOrInThePartThatLacksIt)
{
    const BuildCase& c = test::FindCase("r260-normal");
    const CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    const std::string strManifest = files.Path("flash.json");
    std::vector<std::string> args = test::BuildArgs(c, files, strImage);
    args.insert(args.end(), {"--manifest", strManifest});
    ASSERT_EQ(RunCli(args).nExitCode, 0);
    const std::vector<std::uint8_t> image = ReadAll(strImage);
    const std::uint64_t nLength = image.size();

    std::vector<std::uint8_t> longer = image;
    longer.insert(longer.end(), {0x00, 0x01, 0x02});
    const std::string strLonger = test::WriteFile(files.Path("longer.bin"), longer);
    const nlohmann::json kPastEnd = {test::PartItem("past the end", {{"address", nLength}, {"bytes", 3}})};
    for (const bool bLongerFirst : {false, true}) {
        SCOPED_TRACE(bLongerFirst);
        const std::string strA = bLongerFirst ? strLonger : strImage;
        const std::string strB = bLongerFirst ? strImage : strLonger;
        const CliRun run = RunCli({"diff", strA, strB, "--manifest", strManifest, "--json"});
        EXPECT_EQ(run.nExitCode, 1) << run.strErr;
        const nlohmann::json result = ParseJson(run);
        EXPECT_EQ(result["length_a"], bLongerFirst ? nLength + 3 : nLength);
        EXPECT_EQ(result["length_b"], bLongerFirst ? nLength : nLength + 3);
        EXPECT_EQ(result["differences"], kPastEnd);
        EXPECT_EQ(result["first"]["where"], "past the end");
        EXPECT_EQ(result["first"]["a"], bLongerFirst ? nlohmann::json(0) : nlohmann::json(nullptr));
        EXPECT_EQ(result["first"]["b"], bLongerFirst ? nlohmann::json(nullptr) : nlohmann::json(0));
        const CliRun textRun = RunCli({"diff", strA, strB});
        EXPECT_EQ(textRun.nExitCode, 1);
        EXPECT_NE(textRun.strOut.find(FormatText("length: %s %llu bytes, %s %llu bytes\n", strA.c_str(),
                                                 static_cast<unsigned long long>(bLongerFirst ? nLength + 3 : nLength),
                                                 strB.c_str(), static_cast<unsigned long long>(bLongerFirst ? nLength : nLength + 3))),
                  std::string::npos)
            << textRun.strOut;
    }

    // Without its checksum the image lacks a part the manifest names; as bytes, it simply ends.
    const std::vector<std::uint8_t> cut(image.begin(), image.end() - 4);
    const std::string strCut = test::WriteFile(files.Path("cut.bin"), cut);
    const nlohmann::json byManifest = ParseJson(RunCli({"diff", strImage, strCut, "--manifest", strManifest, "--json"}));
    EXPECT_EQ(byManifest["differences"], nlohmann::json({test::PartItem("image checksum", {{"address", nLength - 4}, {"bytes", 4}})}));
    const nlohmann::json byBytes = ParseJson(RunCli({"diff", strImage, strCut, "--json"}));
    EXPECT_EQ(byBytes["differences"], nlohmann::json({test::PartItem("past the end", {{"address", nLength - 4}, {"bytes", 4}})}));
}

// An R200 image header in view (row 1 moved off it) lists the rows, so the records layout names
// rows and fill as a manifest would.
TEST(CliDiff, AnR200HeaderInViewGivesTheRowsOfItsFileTable)
{
    BuildCase c = test::FindCase("r200");
    c.offsets[1] = 0x1000;
    const CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    const std::string strManifest = files.Path("flash.json");
    std::vector<std::string> args = test::BuildArgs(c, files, strImage);
    args.insert(args.end(), {"--manifest", strManifest});
    const CliRun build = RunCli(args);
    ASSERT_EQ(build.nExitCode, 0) << build.strErr;
    const std::vector<std::uint8_t> text = ReadAll(strManifest);
    const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end());
    const std::vector<std::uint8_t> image = ReadAll(strImage);

    const std::uint64_t nRow2 = manifest["rows"][1]["offset"].get<std::uint64_t>() + 3;
    for (const auto& [nAddress, strWhere] : {std::pair<std::uint64_t, std::string>{nRow2, "row 2"}, {0x800, "fill"}, {4, "image header"}}) {
        SCOPED_TRACE(strWhere);
        std::vector<std::uint8_t> changed = image;
        changed[nAddress] ^= 0x01;
        const std::string strChanged = test::WriteFile(files.Path("changed.bin"), changed);
        const CliRun run = RunCli({"diff", strImage, strChanged, "-p", "r200", "--json"});
        EXPECT_EQ(run.nExitCode, 1) << run.strErr;
        const nlohmann::json result = ParseJson(run);
        EXPECT_EQ(result["layout"], "records");
        EXPECT_EQ(result["differences"], nlohmann::json({test::PartItem(strWhere, {{"address", nAddress}, {"bytes", 1}})}));
    }
}

// A failed run must be distinguishable from a found difference: exit code 2, a single line on the
// error stream and nothing on standard output.
TEST(CliDiff, TroubleExitsWithTwoAndOneLine)
{
    const BuildCase& c = test::FindCase("r220");
    const CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    ASSERT_EQ(RunCli(test::BuildArgs(c, files, strImage)).nExitCode, 0);
    const std::string strProject = test::WriteProject(c, files);
    // The text "{x" is not valid JSON, so it serves as an unreadable project and as an unreadable
    // manifest.
    const std::string strBad = test::WriteFile(files.Path("bad.json"), std::vector<std::uint8_t>{'{', 'x'});
    const std::string strFolder = files.Path("folder");
    std::filesystem::create_directory(PathFromUtf8(strFolder));
    // A project whose row file is gone cannot give a layout.
    nlohmann::json gone = nlohmann::json::parse(ReadAll(strProject));
    // Path only names the file and nothing writes it, so the project still parses but its row data
    // cannot be found.
    gone["rows"][1]["file"] = files.Path("gone.bin");
    const std::string strGoneText = gone.dump();
    const std::string strGone = test::WriteFile(files.Path("gone.json"), std::vector<std::uint8_t>(strGoneText.begin(), strGoneText.end()));
    const std::string strMissing = files.Path("none.bin");

    // Where the options are at fault, the image is compared with itself. Had diff ignored the bad
    // option it would find no difference and exit with 0, so a 2 can only come from the option.
    // The project passed as a manifest covers JSON that is well formed but of the wrong kind.
    const std::vector<std::vector<std::string>> kCases = {
        {"diff", strMissing, strImage},
        {"diff", strImage, strMissing},
        {"diff", strImage, strFolder},
        {"diff", strImage},
        {"diff", strImage, strImage, "--project", strBad},
        {"diff", strImage, strImage, "--project", strGone},
        {"diff", strImage, strImage, "--manifest", strBad},
        {"diff", strImage, strImage, "--manifest", strProject},
        {"diff", strImage, strImage, "--manifest", strMissing},
        {"diff", strImage, strImage, "-p", "r999"},
        {"diff", strImage, strImage, "-m", "mcu-only"},
        {"diff", strImage, strImage, "-p", "r220", "--sysinfo-addr", "0x1000"},
        {"diff", strImage, strImage, "-p", "r220", "--project", strProject},
        {"diff", strImage, strImage, "--project", strProject, "--manifest", strProject},
    };
    for (const std::vector<std::string>& args : kCases) {
        // The joined arguments go into each failure message, as the cases have no names of their
        // own.
        std::string strArgs;
        for (const std::string& strArg : args) {
            strArgs += strArg + ' ';
        }
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 2) << strArgs << run.strOut;
        // Counting newlines checks that the message is one complete line: zero would mean it is
        // missing or unterminated, two or more that it spills over.
        EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << strArgs << run.strErr;
        EXPECT_EQ(run.strOut, "") << strArgs;
    }
}

}  // namespace
}  // namespace corva
