#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/base/NumberText.h"
#include "core/base/Sha256.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/project/BuildDriver.h"
#include "core/project/ImageCheckReport.h"
#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::BuildArgs;
using test::BuildCase;
using test::BuildCases;
using test::PartItem;
using test::PartKeys;
using test::CCaseFiles;
using test::CDialogHarness;
using test::CliRun;
using test::CTempDir;
using test::FillAddress;
using test::FindCase;
using test::InspectArgs;
using test::kModeArgs;
using test::kPlatformArgs;
using test::ReadAll;
using test::RunCli;
using test::WriteProject;

// The same choices made by hand in the headless window, without the CLI's driver.
std::vector<std::uint8_t> BuildInWindow(const BuildCase& c, const CCaseFiles& files, const std::string& strOutput)
{
    // The order sets the row numbers: row 1 is opened first, the fastboot import takes row 2, and
    // the other files are added after it, so the rows come out numbered as in BuildArgs. Offsets
    // come last, when the rows they name exist. The checks are EXPECT, since a fatal ASSERT cannot
    // stand in a function that returns a value.
    CDialogHarness h;
    h.Configure(c.platform, c.mode, c.sysInfoAddr ? FormatHexText(*c.sysInfoAddr) : "",
                c.sysInfoGap ? FormatHexText(*c.sysInfoGap) : "");
    h.wnd.Retype(IDC_EDIT_ALIGN, std::to_string(c.nAlign));
    h.wnd.PressEnter(IDC_EDIT_ALIGN);
    EXPECT_TRUE(h.Open(0, files.files[0]));
    if (files.fastboot) {
        EXPECT_TRUE(h.ImportFastboot(*files.fastboot));
    }
    for (std::size_t i = 1; i < files.files.size(); ++i) {
        EXPECT_TRUE(h.AddAndOpen(files.files[i]));
    }
    for (const auto& [nRow, dwOffset] : c.offsets) {
        const int nId = kRowOffsetIds[static_cast<std::size_t>(nRow - 1)];
        h.wnd.Retype(nId, FormatHexText(dwOffset));
        h.wnd.PressEnter(nId);
    }
    // The answer is queued before the click, because the click is what asks for the output file.
    // The message list must then hold the done message and nothing else, so a warning beside it
    // fails the check.
    h.wnd.QueueFileDialogAnswer(strOutput);
    h.wnd.Click(IDC_BTN_OUTPUT);
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{texts::kMsgOutputDone});
    return ReadAll(strOutput);
}

TEST(CliBuild, EveryPlatformAndModeBuildsTheWindowsBytesAndPassesInspect)
{
    for (const BuildCase& c : BuildCases()) {
        SCOPED_TRACE(c.pszName);
        const CCaseFiles files(c);
        const std::string strOutput = files.Path("flash 镜像.bin");

        const CliRun build = RunCli(BuildArgs(c, files, strOutput));
        ASSERT_EQ(build.nExitCode, 0) << build.strErr;
        EXPECT_EQ(build.strOut, std::string(texts::kMsgOutputDone) + "\n");
        // Nothing but the map's notes, where a case lays a record over a row.
        for (std::size_t nAt = 0; nAt < build.strErr.size(); nAt = build.strErr.find('\n', nAt) + 1) {
            EXPECT_EQ(build.strErr.compare(nAt, 20, "corva-cli: warning: "), 0) << build.strErr;
        }

        const std::vector<std::uint8_t> expected = BuildInWindow(c, files, files.Path("window.bin"));
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(ReadAll(strOutput) == expected);

        const CliRun inspect = RunCli(InspectArgs(c, strOutput));
        EXPECT_EQ(inspect.nExitCode, 0) << inspect.strOut;
        EXPECT_EQ(inspect.strOut.find("FAIL"), std::string::npos);
    }
}

// --strict: a build that warns stops with exit 1 before anything is written, naming each warning;
// one that does not warn writes the bytes it writes without it.
TEST(CliBuild, StrictTurnsEveryWarningIntoAnErrorAndWritesNothing)
{
    for (const BuildCase& c : BuildCases()) {
        SCOPED_TRACE(c.pszName);
        const CCaseFiles files(c);
        ASSERT_EQ(RunCli(BuildArgs(c, files, files.Path("plain.bin"))).nExitCode, 0);
        std::vector<std::string> strict = BuildArgs(c, files, files.Path("strict.bin"));
        strict.push_back("--strict");
        const CliRun run = RunCli(strict);
        if (run.nExitCode == 0) {
            EXPECT_TRUE(ReadAll(files.Path("strict.bin")) == ReadAll(files.Path("plain.bin")));
            continue;
        }
        // A record over a row's bytes is a warning too.
        EXPECT_EQ(run.nExitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.Path("strict.bin"))));
        EXPECT_NE(test::WithoutCodes(run.strErr).find("(a warning; --strict makes it an error)\n"), std::string::npos) << run.strErr;
    }

    // R200 with row 3 typed inside row 2: the build warns and writes; --strict refuses.
    BuildCase overlapping = FindCase("r200");
    overlapping.offsets = {{3, 0x1240}, {4, 0x40000}};
    const CCaseFiles files(overlapping);
    const CliRun warned = RunCli(BuildArgs(overlapping, files, files.Path("warned.bin")));
    ASSERT_EQ(warned.nExitCode, 0) << warned.strOut << warned.strErr;
    ASSERT_NE(warned.strErr, "");
    std::vector<std::string> strict = BuildArgs(overlapping, files, files.Path("strict.bin"));
    strict.push_back("--strict");
    const CliRun run = RunCli(strict);
    EXPECT_EQ(run.nExitCode, 1);
    EXPECT_EQ(run.strOut, "");
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.Path("strict.bin"))));
    EXPECT_NE(run.strErr.find(FormatText(texts::kFmtMapOverlap, 2, "3")), std::string::npos) << run.strErr;
    EXPECT_NE(test::WithoutCodes(run.strErr).find("(a warning; --strict makes it an error)\n"), std::string::npos) << run.strErr;
    EXPECT_NE(run.strErr.find(std::string("corva-cli: error: ") + texts::kCliStrictRefused.pszEnglish + " [strict-warnings]\n"),
              std::string::npos);

    strict.push_back("--json");
    const CliRun json = RunCli(strict);
    EXPECT_EQ(json.nExitCode, 1);
    const nlohmann::json result = nlohmann::json::parse(json.strOut);
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["error"], texts::kCliStrictRefused.pszEnglish);
    ASSERT_FALSE(result["messages"].empty());
    EXPECT_EQ(result["messages"][0]["warning"], true);
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.Path("strict.bin"))));
}

// --dry-run takes every step and check of the build and writes no image: its manifest and JSON are
// the real build's (the JSON saying it was a dry run), and what the build refuses it refuses.
// The names that say what an option does, and the older ones scripts use, mean the same.
TEST(CliBuild, NewOptionNamesAndTheirOlderAliasesMeanTheSame)
{
    const BuildCase& c = FindCase("r220");
    const CCaseFiles files(c);
    std::vector<std::string> older = BuildArgs(c, files, files.Path("old.bin"));
    older.insert(older.end(), {"--manifest", files.Path("old.json")});
    std::vector<std::string> newer = BuildArgs(c, files, files.Path("new.bin"));
    newer.insert(newer.end(), {"--manifest-out", files.Path("new.json")});
    ASSERT_EQ(RunCli(older).nExitCode, 0);
    ASSERT_EQ(RunCli(newer).nExitCode, 0);
    EXPECT_TRUE(ReadAll(files.Path("old.json")) == ReadAll(files.Path("new.json")));

    for (const char* pszForce : {"--force", "--overwrite-read-only"}) {
        SCOPED_TRACE(pszForce);
        std::filesystem::permissions(PathFromUtf8(files.Path("new.bin")), std::filesystem::perms::owner_read);
        std::vector<std::string> refused = BuildArgs(c, files, files.Path("new.bin"));
        EXPECT_EQ(RunCli(refused).nExitCode, 2);
        refused.push_back(pszForce);
        EXPECT_EQ(RunCli(refused).nExitCode, 0);
        EXPECT_TRUE(ReadAll(files.Path("new.bin")) == ReadAll(files.Path("old.bin")));
    }
}

TEST(CliBuild, DryRunChecksAndReportsAsTheBuildDoesAndWritesNoImage)
{
    const auto Json = [](const std::string& strText) { return nlohmann::json::parse(strText); };
    const auto FileJson = [&](const std::string& strPath) {
        const std::vector<std::uint8_t> text = ReadAll(strPath);
        return nlohmann::json::parse(text.begin(), text.end());
    };
    for (const BuildCase& c : BuildCases()) {
        SCOPED_TRACE(c.pszName);
        const CCaseFiles files(c);
        std::vector<std::string> real = ManifestBuildArgs(c, files, files.Path("real.bin"), files.Path("real.json"));
        real.push_back("--json");
        const CliRun built = RunCli(real);
        ASSERT_EQ(built.nExitCode, 0) << built.strErr;

        const std::string strDry = files.Path("dry.bin");
        std::vector<std::string> dry = ManifestBuildArgs(c, files, strDry, files.Path("dry.json"));
        dry.insert(dry.end(), {"--json", "--dry-run"});
        const CliRun run = RunCli(dry);
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strDry)));
        EXPECT_EQ(FileJson(files.Path("dry.json")), FileJson(files.Path("real.json")));
        nlohmann::json dryJson = Json(run.strOut);
        nlohmann::json realJson = Json(built.strOut);
        EXPECT_EQ(dryJson["dry_run"], true);
        for (const char* pszKey : {"rows", "records", "image"}) {
            EXPECT_EQ(dryJson[pszKey], realJson[pszKey]) << pszKey;
        }

        std::vector<std::string> plain = BuildArgs(c, files, strDry);
        plain.push_back("--dry-run");
        const CliRun text = RunCli(plain);
        EXPECT_EQ(text.nExitCode, 0);
        EXPECT_EQ(text.strOut, FormatText(texts::kFmtCliDryRunDone, strDry.c_str(),
                                          static_cast<unsigned long long>(ReadAll(files.Path("real.bin")).size())));
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strDry)));
    }

    const BuildCase& c = FindCase("r220");
    const CCaseFiles files(c);
    const std::string strDry = files.Path("dry.bin");
    std::vector<std::string> tooSmall = BuildArgs(c, files, strDry);
    tooSmall.insert(tooSmall.end(), {"--dry-run", "--pad-to", "1K"});
    EXPECT_EQ(RunCli(tooSmall).nExitCode, 2);
    std::vector<std::string> ontoInput = BuildArgs(c, files, files.files[0]);
    ontoInput.push_back("--dry-run");
    const CliRun input = RunCli(ontoInput);
    EXPECT_EQ(input.nExitCode, 2);
    EXPECT_NE(input.strErr.find(FormatText(texts::kFmtOutputIsInput, files.files[0].c_str()).substr(0, 20)), std::string::npos)
        << input.strErr;
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strDry)));
}

// Platform and mode names are the docs' "R220" as well as "r220", in every command.
TEST(CliBuild, PlatformAndModeNamesAreTakenInAnyCase)
{
    const BuildCase& c = FindCase("r260-cpu-only");
    const CCaseFiles files(c);
    const std::string strLower = files.Path("lower.bin");
    ASSERT_EQ(RunCli(BuildArgs(c, files, strLower)).nExitCode, 0);
    std::vector<std::string> args = BuildArgs(c, files, files.Path("upper.bin"));
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-p") {
            args[i + 1] = "R260";
        } else if (args[i] == "-m") {
            args[i + 1] = "CPU-Only";
        }
    }
    const CliRun upper = RunCli(args);
    ASSERT_EQ(upper.nExitCode, 0) << upper.strErr;
    EXPECT_TRUE(ReadAll(files.Path("upper.bin")) == ReadAll(strLower));
    const CliRun inspect = RunCli({"inspect", strLower, "-p", "R260", "-m", "CPU-ONLY", "--sysinfo-addr", "0x4000",
                                   "--sysinfo-gap", "0x800"});
    EXPECT_EQ(inspect.nExitCode, 0) << inspect.strOut << inspect.strErr;
}

// zlib's CRC-32 bit by bit, apart from the tool's own routines.
std::uint32_t ZlibCrc32(const std::uint8_t* pData, std::size_t nLength)
{
    // Starts from all ones and returns the complement, so an empty input gives 0.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < nLength; ++i) {
        crc ^= pData[i];
        for (int k = 0; k < 8; ++k) {
            // 0U - (crc & 1U) is all ones when the low bit is set and 0 otherwise, so the
            // polynomial is mixed in without a branch. For a crc of 3 the shift gives 1, and the
            // result is 1 ^ 0xEDB88320 = 0xEDB88321.
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

std::string Sha256Of(const std::uint8_t* pData, std::size_t nLength)
{
    // The digest comes from the tool's own class, unlike the CRC above, so a match shows that the
    // right bytes were hashed, not that the algorithm is right.
    CSha256 sha;
    sha.Update(pData, nLength);
    return HexText(sha.Final());
}

// Each fact of the manifest is taken again from the files, the image and inspect's reading of it;
// the same inputs give the same manifest bytes, and --json carries the same objects.
TEST(CliBuild, TheManifestOfEveryPlatformAndModeAgreesWithTheImageAndIsTheSameForTheSameInputs)
{
    for (const BuildCase& c : BuildCases()) {
        SCOPED_TRACE(c.pszName);
        const CCaseFiles files(c);
        const std::string strImage = files.Path("flash.bin");
        std::vector<std::string> args = BuildArgs(c, files, strImage);
        args.insert(args.end(), {"--manifest", files.Path("first.json")});
        const CliRun first = RunCli(args);
        ASSERT_EQ(first.nExitCode, 0) << first.strErr;
        args.back() = files.Path("second.json");
        ASSERT_EQ(RunCli(args).nExitCode, 0);
        const std::vector<std::uint8_t> text = ReadAll(files.Path("first.json"));
        EXPECT_TRUE(text == ReadAll(files.Path("second.json")));
        const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end());

        EXPECT_NE(RunCli({"--version"}).strOut.find(manifest["tool"]["version"].get<std::string>()), std::string::npos);
        EXPECT_EQ(manifest["platform"], kPlatformArgs[static_cast<int>(c.platform)]);
        EXPECT_EQ(manifest["mode"], kModeArgs[static_cast<int>(c.mode)]);
        EXPECT_EQ(manifest["align"], c.nAlign);
        EXPECT_EQ(manifest["sysinfo_addr"], c.sysInfoAddr.value_or(0));
        EXPECT_EQ(manifest["sysinfo_gap"], c.sysInfoGap.value_or(0));
        EXPECT_EQ(manifest["fastboot"], files.fastboot.has_value());

        const std::vector<std::uint8_t> image = ReadAll(strImage);
        std::vector<std::string> rowFiles = files.files;
        if (files.fastboot) {
            rowFiles.insert(rowFiles.begin() + 1, *files.fastboot);
        }
        ASSERT_EQ(manifest["rows"].size(), rowFiles.size());
        for (std::size_t i = 0; i < rowFiles.size(); ++i) {
            const nlohmann::json& row = manifest["rows"][i];
            const std::vector<std::uint8_t> bytes = ReadAll(rowFiles[i]);
            EXPECT_EQ(row["row"], i + 1);
            // Full paths as given, with "/" between the parts as both systems read them.
            const std::u8string strGeneric = PathFromUtf8(rowFiles[i]).generic_u8string();
            EXPECT_EQ(row["file"], std::string(strGeneric.begin(), strGeneric.end()));
            EXPECT_EQ(row["size"], bytes.size());
            EXPECT_EQ(row["end"], row["offset"].get<std::uint64_t>() + bytes.size());
            // The file table's word: the fastboot import leaves it 0.
            const bool bFastbootRow = files.fastboot && i == 1;
            EXPECT_EQ(row["lead_word"], bFastbootRow ? 0U : test::WordAt(bytes, 0));
            EXPECT_EQ(row["sha256"], Sha256Of(bytes.data(), bytes.size()));
            EXPECT_EQ(row["crc32"], ZlibCrc32(bytes.data(), bytes.size()));
        }

        const nlohmann::json& facts = manifest["image"];
        const std::uint64_t nTrailing = c.platform == ChipPlatform::R260 ? 4 : 0;
        EXPECT_EQ(facts["length_with_checksum"], image.size());
        EXPECT_EQ(facts["length"], image.size() - nTrailing);
        EXPECT_EQ(facts["length"], manifest["rows"].back()["end"]);
        EXPECT_EQ(facts["sha256"], Sha256Of(image.data(), image.size()));
        EXPECT_EQ(facts["crc32"], ZlibCrc32(image.data(), image.size()));
        std::uint32_t dwSum = 0;
        for (std::uint8_t b : image) {
            dwSum += b;
        }
        EXPECT_EQ(facts["sum"], dwSum);

        // Every record inspect finds, with the CRC word it reads there; and nothing more.
        const CliRun inspect = RunCli([&] {
            std::vector<std::string> inspectArgs = InspectArgs(c, strImage);
            inspectArgs.push_back("--json");
            return inspectArgs;
        }());
        const nlohmann::json inspected = nlohmann::json::parse(inspect.strOut);
        std::map<std::string, std::pair<std::uint64_t, std::uint32_t>> found;
        for (const nlohmann::json& record : inspected["records"]) {
            // What the record is, beside its name, as verify and diff say it.
            const nlohmann::json keys = PartKeys(record["name"]);
            EXPECT_EQ(record["record"], keys["record"]) << record.dump();
            EXPECT_EQ(record["copy"], keys["copy"]) << record.dump();
            for (const nlohmann::json& field : record["fields"]) {
                const std::string strField = field["name"];
                if (strField.find("Crc") != std::string::npos || strField == "dwChecksum") {
                    found[record["name"]] = {record["offset"], field["value"]};
                }
            }
        }
        EXPECT_EQ(manifest["records"].size(), found.size());
        for (const nlohmann::json& record : manifest["records"]) {
            SCOPED_TRACE(record["name"].get<std::string>());
            ASSERT_EQ(found.count(record["name"]), 1U);
            EXPECT_EQ(record["start"], found[record["name"]].first);
            EXPECT_EQ(record["crc"], found[record["name"]].second);
            EXPECT_EQ(record["end"], record["start"].get<std::uint64_t>() + record["size"].get<std::uint64_t>());
        }

        args.resize(args.size() - 2);
        args.push_back("--json");
        const nlohmann::json report = nlohmann::json::parse(RunCli(args).strOut);
        EXPECT_EQ(report["image"], manifest["image"]);
        EXPECT_EQ(report["records"], manifest["records"]);
        ASSERT_EQ(report["rows"].size(), manifest["rows"].size());
        for (std::size_t i = 0; i < rowFiles.size(); ++i) {
            for (const auto& [strKey, value] : manifest["rows"][i].items()) {
                if (strKey == "file") {
                    // The report names the file as the system writes paths, the manifest with "/".
                    EXPECT_EQ(PathFromUtf8(report["rows"][i][strKey]), PathFromUtf8(value));
                } else {
                    EXPECT_EQ(report["rows"][i][strKey], value) << strKey;
                }
            }
        }
    }
}

// Names as the user gave them: relative on the command line, and as the project holds them.
TEST(CliBuild, TheManifestNamesTheFilesAsGivenAndIsWrittenOnlyWhenTheBuildSucceeds)
{
    const BuildCase& c = FindCase("r220");
    const CCaseFiles files(c);
    std::vector<std::string> args = {"build", "-p", "r220", "-o", "flash.bin", "--manifest", "m.json"};
    for (const std::string& strFile : files.files) {
        args.push_back(FileNameOf(strFile));
    }
    const CliRun run = RunCli(args, files.folder);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    const std::vector<std::uint8_t> text = ReadAll(files.Path("m.json"));
    const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end());
    for (std::size_t i = 0; i < files.files.size(); ++i) {
        EXPECT_EQ(manifest["rows"][i]["file"], FileNameOf(files.files[i]));
    }

    nlohmann::json project = {{"platform", "r220"}, {"rows", nlohmann::json::array()}};
    for (const std::string& strFile : files.files) {
        project["rows"].push_back({{"file", "./" + FileNameOf(strFile)}});
    }
    const std::string strProjectText = project.dump();
    test::WriteFile(files.Path("p.json"), std::vector<std::uint8_t>(strProjectText.begin(), strProjectText.end()));
    ASSERT_EQ(RunCli({"build", "--project", "p.json", "-o", "again.bin", "--manifest", "p-m.json"}, files.folder).nExitCode, 0);
    const std::vector<std::uint8_t> projectText = ReadAll(files.Path("p-m.json"));
    const nlohmann::json fromProject = nlohmann::json::parse(projectText.begin(), projectText.end());
    EXPECT_EQ(fromProject["rows"][0]["file"], "./" + FileNameOf(files.files[0]));
    EXPECT_EQ(fromProject["image"], manifest["image"]);

    // Files in a folder, named with the system's own separator on the command line and in a
    // project: the manifest puts "/" between the parts, which both systems read, where a "\"
    // would be part of one name on Linux.
    const std::string strSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    std::vector<std::string> nested = {"build", "-p", "r220", "-o", "nested.bin", "--manifest", "nested.json"};
    nlohmann::json nestedProject = {{"platform", "r220"}, {"rows", nlohmann::json::array()}};
    for (const std::string& strFile : files.files) {
        nested.push_back("固件 files" + strSeparator + FileNameOf(strFile));
        nestedProject["rows"].push_back({{"file", nested.back()}});
    }
    const std::string strNestedText = nestedProject.dump();
    test::WriteFile(Utf8FromPath(files.dir.Path() / "nested.json.project"),
                    std::vector<std::uint8_t>(strNestedText.begin(), strNestedText.end()));
    for (const std::vector<std::string>& nestedArgs :
         {nested, {"build", "--project", "nested.json.project", "-o", "nested.bin", "--manifest", "nested.json"}}) {
        SCOPED_TRACE(nestedArgs[1]);
        ASSERT_EQ(RunCli(nestedArgs, files.dir.Path()).nExitCode, 0);
        const std::vector<std::uint8_t> nestedText = ReadAll(Utf8FromPath(files.dir.Path() / "nested.json"));
        const nlohmann::json nestedManifest = nlohmann::json::parse(nestedText.begin(), nestedText.end());
        for (std::size_t i = 0; i < files.files.size(); ++i) {
            EXPECT_EQ(nestedManifest["rows"][i]["file"], "固件 files/" + FileNameOf(files.files[i]));
        }
    }

    // A refused build (row 2 past the image limit) leaves no manifest.
    const CliRun refused = RunCli({"build", "-p", "r220", "-o", "no.bin", "--manifest", "no.json", "--offset", "2=0xFFFFFF00",
                                   FileNameOf(files.files[0]), FileNameOf(files.files[1])},
                                  files.folder);
    EXPECT_EQ(refused.nExitCode, 1) << refused.strErr;
    EXPECT_FALSE(std::filesystem::exists(files.folder / "no.json"));

    // Nor one that would replace the image or an input, by any name.
    const std::vector<std::uint8_t> image = ReadAll(files.Path("flash.bin"));
    const std::vector<std::uint8_t> row2 = ReadAll(files.files[1]);
    for (const std::string& strTaken : {std::string("flash.bin"), std::string("./flash.bin"), FileNameOf(files.files[1])}) {
        std::vector<std::string> taken = args;
        taken[6] = strTaken;
        const CliRun run = RunCli(taken, files.folder);
        EXPECT_EQ(run.nExitCode, 2) << strTaken;
        EXPECT_NE(run.strErr.find("--manifest"), std::string::npos) << run.strErr;
    }
    EXPECT_TRUE(ReadAll(files.Path("flash.bin")) == image);
    EXPECT_TRUE(ReadAll(files.files[1]) == row2);
}

// A manifest's target is checked before the build, as the image's is: one that cannot be written
// ends the command with the reason and no image is written; a read-only one needs --force, and
// replace, which has no --force, keeps it.
TEST(CliBuild, AManifestTargetThatCannotBeWrittenIsFoundBeforeTheImageWithItsReason)
{
    const BuildCase& c = FindCase("r220");
    const CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    const std::string strManifest = files.Path("flash.json");
    ASSERT_EQ(RunCli(test::ManifestBuildArgs(c, files, strImage, strManifest)).nExitCode, 0);
    std::filesystem::create_directory(files.folder / "a folder");
    const std::string strFolder = files.Path("a folder");
    const std::string strMissing = files.Path("no folder/m.json");
    const std::string strReadOnly = test::WriteFile(files.Path("ro.json"), {'{', '}'});
    std::filesystem::permissions(PathFromUtf8(strReadOnly), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
    const std::string strOutput = files.Path("out.bin");
    const auto replaceArgs = [&](const std::string& strTarget) {
        return std::vector<std::string>{"replace", strImage, "--row", "2", files.files[1], "--manifest", strManifest,
                                        "-o", strOutput, "--manifest-out", strTarget};
    };
    struct Refusal {
        const char* pszName;
        std::vector<std::string> args;
        int nExitCode;
        std::string strError;
    };
    const std::vector<Refusal> refusals = {
        {"build: a folder", test::ManifestBuildArgs(c, files, strOutput, strFolder), 2,
         FormatText(texts::kFmtCliManifestTargetUnusable.pszEnglish, "--manifest", strFolder.c_str(), texts::kReasonOutputIsFolder)},
        {"build: no such folder", test::ManifestBuildArgs(c, files, strOutput, strMissing), 2,
         FormatText(texts::kFmtCliNoSuchDirectory.pszEnglish, "--manifest", files.Path("no folder").c_str())},
        {"build: read-only", test::ManifestBuildArgs(c, files, strOutput, strReadOnly), 2,
         FormatText(texts::kFmtCliManifestReadOnly.pszEnglish, "--manifest", strReadOnly.c_str())},
        {"replace: a folder", replaceArgs(strFolder), 2,
         FormatText(texts::kFmtCliManifestTargetUnusable.pszEnglish, "--manifest-out", strFolder.c_str(), texts::kReasonOutputIsFolder)},
        // Followed by the system's own words.
        {"replace: no such folder", replaceArgs(strMissing), 2,
         FormatText(texts::kFmtCliManifestTargetUnusable.pszEnglish, "--manifest-out",
                    Utf8FromPath(PathFromUtf8(strMissing).make_preferred()).c_str(), "")},
        {"replace: read-only", replaceArgs(strReadOnly), 2,
         FormatText(texts::kFmtCliManifestTargetUnusable.pszEnglish, "--manifest-out", strReadOnly.c_str(), texts::kReasonOutputReadOnly)},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.pszName);
        const CliRun run = RunCli(refusal.args);
        EXPECT_EQ(run.nExitCode, refusal.nExitCode);
        // One line, which starts with the text.
        const std::string strLine = FormatText(texts::kFmtCliError, refusal.strError.c_str());
        EXPECT_TRUE(run.strErr.starts_with(strLine.substr(0, strLine.size() - 1))) << run.strErr;
        EXPECT_EQ(run.strErr.find('\n'), run.strErr.size() - 1) << run.strErr;
        EXPECT_FALSE(std::filesystem::exists(strOutput));
        EXPECT_TRUE(ReadAll(strReadOnly) == std::vector<std::uint8_t>({'{', '}'}));
    }

    std::vector<std::string> forced = test::ManifestBuildArgs(c, files, strOutput, strReadOnly);
    forced.push_back("--force");
    const CliRun run = RunCli(forced);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_EQ(RunCli({"verify", strOutput, "--manifest", strReadOnly}).nExitCode, 0);
    // Windows removes no read-only file with its folder.
    std::filesystem::permissions(PathFromUtf8(strReadOnly), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// The image is checked against a replay of the project or of the manifest, streamed beside it: the
// same image passes; one changed byte in a row, a record, the fill or the trailing checksum is
// named with its address, and counted where it lies.
TEST(CliVerify, EveryPlatformAndModeMatchesItsProjectAndManifestAndOneChangedByteIsNamedWithItsAddress)
{
    for (const BuildCase& c : BuildCases()) {
        SCOPED_TRACE(c.pszName);
        const CCaseFiles files(c);
        const std::string strImage = files.Path("flash.bin");
        const std::string strManifest = files.Path("flash.json");
        std::vector<std::string> args = BuildArgs(c, files, strImage);
        args.insert(args.end(), {"--manifest", strManifest});
        ASSERT_EQ(RunCli(args).nExitCode, 0);
        const std::string strProject = WriteProject(c, files);
        const std::vector<std::uint8_t> text = ReadAll(strManifest);
        const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end());

        for (const char* pszWith : {"--project", "--manifest"}) {
            const CliRun same = RunCli({"verify", strImage, pszWith, std::string(pszWith) == "--project" ? strProject : strManifest});
            EXPECT_EQ(same.nExitCode, 0) << pszWith << same.strOut << same.strErr;
        }
        // The same manifest with its row files out of reach: checked by hashes and CRCs alone.
        nlohmann::json alone = manifest;
        for (nlohmann::json& row : alone["rows"]) {
            row["file"] = "gone/" + row["file"].get<std::string>();
        }
        const std::string strAloneText = alone.dump();
        const std::string strAlone =
            test::WriteFile(files.Path("alone.json"), std::vector<std::uint8_t>(strAloneText.begin(), strAloneText.end()));
        const CliRun sameAlone = RunCli({"verify", strImage, "--manifest", strAlone});
        EXPECT_EQ(sameAlone.nExitCode, 0) << sameAlone.strOut << sameAlone.strErr;
        EXPECT_NE(sameAlone.strOut.find("row files not at hand"), std::string::npos);

        const std::vector<std::uint8_t> image = ReadAll(strImage);
        const nlohmann::json& lastRow = manifest["rows"].back();
        std::vector<std::pair<std::uint64_t, std::string>> flips = {
            {lastRow["end"].get<std::uint64_t>() - 1, "row " + std::to_string(lastRow["row"].get<int>())},
        };
        const auto records = test::RecordBytes(manifest);
        flips.insert(flips.end(), records.begin(), records.end());
        if (const auto fill = FillAddress(manifest, manifest["image"]["length"])) {
            flips.emplace_back(*fill, "fill");
        }
        for (const auto& [nAddress, strWhere] : flips) {
            SCOPED_TRACE(strWhere);
            std::vector<std::uint8_t> changed = image;
            ASSERT_LT(nAddress, changed.size());
            changed[nAddress] ^= 0x10;
            const std::string strChanged = test::WriteFile(files.Path("changed.bin"), changed);
            const std::string strFirst = FormatText("first difference at 0x%08llX in %s: expected 0x%02X, found 0x%02X\n",
                                                    static_cast<unsigned long long>(nAddress), strWhere.c_str(),
                                                    image[nAddress], changed[nAddress]);
            for (const char* pszWith : {"--project", "--manifest"}) {
                const CliRun run =
                    RunCli({"verify", strChanged, pszWith, std::string(pszWith) == "--project" ? strProject : strManifest});
                EXPECT_EQ(run.nExitCode, 1) << pszWith << run.strErr;
                EXPECT_NE(run.strOut.find(strFirst), std::string::npos) << pszWith << "\n" << run.strOut;
                EXPECT_NE(run.strOut.find(FormatText("  %-28s 1 bytes differ\n", strWhere.c_str())), std::string::npos)
                    << run.strOut;
            }
            const CliRun json = RunCli({"verify", strChanged, "--manifest", strManifest, "--json"});
            const nlohmann::json first = nlohmann::json::parse(json.strOut)["first"];
            EXPECT_EQ(first["address"], nAddress);
            const nlohmann::json firstKeys = PartKeys(strWhere);
            for (const auto& [strKey, value] : firstKeys.items()) {
                EXPECT_EQ(first[strKey], value) << strKey << " " << json.strOut;
            }
            const CliRun byHashes = RunCli({"verify", strChanged, "--manifest", strAlone, "--json"});
            EXPECT_EQ(byHashes.nExitCode, 1) << byHashes.strErr;
            const nlohmann::json result = nlohmann::json::parse(byHashes.strOut);
            // A row with a record over it cannot be checked by its hash, and says so.
            const nlohmann::json& unchecked = result["unchecked_rows"];
            const bool bRow = strWhere.rfind("row ", 0) == 0;
            if (bRow && std::find(unchecked.begin(), unchecked.end(), lastRow["row"]) != unchecked.end()) {
                EXPECT_TRUE(result["mismatches"].empty()) << byHashes.strOut;
                continue;
            }
            // The trailing checksum covers the whole image, so it fails with any other part; so does
            // a copy laid over the same bytes.
            ASSERT_FALSE(result["mismatches"].empty()) << byHashes.strOut;
            EXPECT_EQ(result["mismatches"][0]["where"], strWhere);
            const nlohmann::json keys = PartKeys(strWhere);
            for (const auto& [strKey, value] : keys.items()) {
                EXPECT_EQ(result["mismatches"][0][strKey], value) << strKey;
            }
            for (std::size_t i = 1; i < result["mismatches"].size(); ++i) {
                const nlohmann::json& mismatch = result["mismatches"][i];
                EXPECT_TRUE(mismatch["where"] == "image checksum" || mismatch["address"] == result["mismatches"][0]["address"])
                    << byHashes.strOut;
            }
            // Where the part starts: the row's offset, the record's start, the fill's first wrong byte.
            const std::uint64_t nPart = bRow ? lastRow["offset"].get<std::uint64_t>() : strWhere == "fill" ? nAddress : nAddress - 1;
            EXPECT_EQ(result["mismatches"][0]["address"], nPart);
        }
    }
}

TEST(CliVerify, DifferencesAsJsonAndTroubleAsExitTwo)
{
    const BuildCase& c = FindCase("r220");
    const CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    ASSERT_EQ(RunCli(BuildArgs(c, files, strImage)).nExitCode, 0);
    const std::string strProject = WriteProject(c, files);
    std::vector<std::uint8_t> changed = ReadAll(strImage);
    changed[0x2000 + 5] ^= 1;  // row 2
    changed[0x2000 + 9] ^= 1;
    changed.push_back(0xFF);
    const std::string strChanged = test::WriteFile(files.Path("changed.bin"), changed);

    const CliRun json = RunCli({"verify", strChanged, "--project", strProject, "--json"});
    EXPECT_EQ(json.nExitCode, 1);
    const nlohmann::json result = nlohmann::json::parse(json.strOut);
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["first"]["where"], "row 2");
    EXPECT_EQ(result["first"]["address"], 0x2005);
    EXPECT_EQ(result["expected_length"], changed.size() - 1);
    EXPECT_EQ(result["found_length"], changed.size());
    const nlohmann::json expectedCounts = {PartItem("row 2", {{"bytes", 2}}), PartItem("past the end", {{"bytes", 1}})};
    EXPECT_EQ(result["differences"], expectedCounts);

    // A row file changed since the manifest was written: the image still matches the file as it
    // is now read, but not the manifest.
    const std::string strManifest = files.Path("flash.json");
    std::vector<std::string> args = BuildArgs(c, files, strImage);
    args.insert(args.end(), {"--manifest", strManifest});
    ASSERT_EQ(RunCli(args).nExitCode, 0);
    std::vector<std::uint8_t> row3 = ReadAll(files.files[2]);
    row3[4] ^= 1;
    test::WriteFile(files.files[2], row3);
    const CliRun changedRow = RunCli({"verify", strImage, "--manifest", strManifest, "--json"});
    EXPECT_EQ(changedRow.nExitCode, 1);
    const nlohmann::json changedResult = nlohmann::json::parse(changedRow.strOut);
    EXPECT_EQ(changedResult["changed_rows"], nlohmann::json::array({"row 3"}));
    EXPECT_EQ(changedResult["first"]["where"], "row 3");

    const CliRun missing = RunCli({"verify", files.Path("none.bin"), "--project", strProject});
    EXPECT_EQ(missing.nExitCode, 2);
    EXPECT_EQ(std::count(missing.strErr.begin(), missing.strErr.end(), '\n'), 1) << missing.strErr;
    const std::string strBad = test::WriteFile(files.Path("bad.json"), std::vector<std::uint8_t>{'{', 'x'});
    EXPECT_EQ(RunCli({"verify", strImage, "--project", strBad}).nExitCode, 2);
    EXPECT_EQ(RunCli({"verify", strImage, "--manifest", strBad}).nExitCode, 2);
    EXPECT_EQ(RunCli({"verify", strImage}).nExitCode, 2);
}

// A manifest records the padding and the record format it was built with; verify checks a padded
// file with its padding, from the row files and from the hashes alone, and sends a HEX or
// S-record file back for its raw image. Manifests without these keys read as before (above).
TEST(CliVerify, APaddedFileIsCheckedWithItsPaddingAndAnEncodedOneIsReadByItsName)
{
    const BuildCase& c = FindCase("r220");
    const CCaseFiles files(c);
    const std::string strRaw = files.Path("raw.bin");
    ASSERT_EQ(RunCli(BuildArgs(c, files, strRaw)).nExitCode, 0);
    const std::uint64_t nPadTo = ReadAll(strRaw).size() + 5000;

    const std::string strImage = files.Path("flash.bin");
    const std::string strManifest = files.Path("flash.json");
    std::vector<std::string> args = BuildArgs(c, files, strImage);
    args.insert(args.end(), {"--pad-to", std::to_string(nPadTo), "--manifest", strManifest});
    ASSERT_EQ(RunCli(args).nExitCode, 0);
    const std::vector<std::uint8_t> text = ReadAll(strManifest);
    const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end());
    EXPECT_EQ(manifest["pad_to"], nPadTo);
    EXPECT_FALSE(manifest.contains("format"));
    nlohmann::json alone = manifest;
    for (nlohmann::json& row : alone["rows"]) {
        row["file"] = "gone/" + row["file"].get<std::string>();
    }
    const std::string strAloneText = alone.dump();
    const std::string strAlone =
        test::WriteFile(files.Path("alone.json"), std::vector<std::uint8_t>(strAloneText.begin(), strAloneText.end()));

    const std::vector<std::uint8_t> padded = ReadAll(strImage);
    ASSERT_EQ(padded.size(), nPadTo);
    std::vector<std::uint8_t> badPadding = padded;
    badPadding[nPadTo - 7] = 0x00;
    const std::vector<std::uint8_t> shortPadding(padded.begin(), padded.end() - 1);
    struct PadCase {
        const char* pszName;
        const std::vector<std::uint8_t>* pBytes;
        int nExit;
    };
    const PadCase kCases[] = {{"as written", &padded, 0}, {"a byte of the padding changed", &badPadding, 1},
                              {"the padding one byte short", &shortPadding, 1}, {"no padding", nullptr, 1}};
    for (const PadCase& pad : kCases) {
        SCOPED_TRACE(pad.pszName);
        const std::string strFile = pad.pBytes ? test::WriteFile(files.Path("check.bin"), *pad.pBytes) : strRaw;
        for (const std::string& strWith : {strManifest, strAlone}) {
            const CliRun run = RunCli({"verify", strFile, "--manifest", strWith, "--json"});
            EXPECT_EQ(run.nExitCode, pad.nExit) << strWith << run.strOut << run.strErr;
            const nlohmann::json result = nlohmann::json::parse(run.strOut);
            EXPECT_EQ(result["expected_length"], nPadTo);
            // The window's image check comes to the same answer.
            EXPECT_EQ(CheckImageFile(strFile, strWith, {}).verifySame, pad.nExit == 0) << strWith;
        }
    }
    const CliRun named = RunCli({"verify", test::WriteFile(files.Path("check.bin"), badPadding), "--manifest", strAlone, "--json"});
    const nlohmann::json namedResult = nlohmann::json::parse(named.strOut);
    const nlohmann::json expectedPadding = {PartItem("padding", {{"address", nPadTo - 7}, {"bytes", 1}})};
    EXPECT_EQ(namedResult["mismatches"], expectedPadding) << named.strOut;

    const std::string strHex = files.Path("flash.hex");
    const std::string strHexManifest = files.Path("hex.json");
    args = BuildArgs(c, files, strHex);
    args.insert(args.end(), {"--format", "hex", "--base", "0x8000000", "--manifest", strHexManifest});
    ASSERT_EQ(RunCli(args).nExitCode, 0);
    const std::vector<std::uint8_t> hexText = ReadAll(strHexManifest);
    const nlohmann::json hexManifest = nlohmann::json::parse(hexText.begin(), hexText.end());
    EXPECT_EQ(hexManifest["format"], "hex");
    EXPECT_EQ(hexManifest["base"], 0x8000000);
    EXPECT_FALSE(hexManifest.contains("pad_to"));
    // A file named as HEX is read as the image it describes; under another name it is taken as
    // raw bytes, which a HEX manifest does not describe.
    const CliRun encoded = RunCli({"verify", strHex, "--manifest", strHexManifest});
    EXPECT_EQ(encoded.nExitCode, 0) << encoded.strErr;
    const std::string strHexAsText = files.Path("flash.txt");
    std::filesystem::copy_file(PathFromUtf8(strHex), PathFromUtf8(strHexAsText));
    const CliRun unnamed = RunCli({"verify", strHexAsText, "--manifest", strHexManifest});
    EXPECT_EQ(unnamed.nExitCode, 2);
    EXPECT_NE(unnamed.strErr.find("written as hex; verify compares raw images: build it again without --format"),
              std::string::npos)
        << unnamed.strErr;
}

TEST(CliInspect, OneFlippedByteInAnyRecordFailsThatRecord)
{
    struct FlipCase {
        const char* pszCase;
        std::int64_t nByte;  // negative: from the end of the file
        const char* pszFailedSubject;
    };
    // An offset is a record's start plus a place inside it: 0x51000 is the address 0x50000 plus
    // the gap 0x1000 of r200-sysinfo, and 0x4800 is 0x4000 plus the 0x800 of r260-cpu-only. The -1
    // hits the last byte of the file, inside R260's trailing checksum.
    const FlipCase kFlips[] = {
        {"r200", 0x3C000 + 4, "SYSINFO record copy 1"},
        {"r200", 0x3E000 + 40, "SYSINFO record copy 2"},
        {"r200-sysinfo", 0x51000 + 16, "SYSINFO record copy 2"},
        {"r220", 8, "loader header copy 1"},
        {"r220", 4096 + 36, "loader header copy 2"},
        {"r260-normal-fastboot", 0x20000 + 32, "SYSINFO block copy 1"},
        {"r260-normal-fastboot", 0x22000 + 100, "SYSINFO block copy 2"},
        {"r260-normal-fastboot", 3, "BurnImage header copy 1"},
        {"r260-normal-fastboot", 4096 + 18, "BurnImage header copy 2"},
        {"r260-normal-fastboot", -1, "image checksum"},
        {"r260-mcu-only-fastboot", 4096 + 30, "BurnImage header copy 2"},
        {"r260-cpu-only", 0x4800 + 2, "SYSINFO block copy 2"},
    };
    // Built images by case name, so a case with several flips is built once; r260-normal-fastboot
    // serves five. The bytes are kept here because the CCaseFiles they were built from ends with
    // its block.
    std::map<std::string, std::vector<std::uint8_t>> images;
    CTempDir dir;
    for (const FlipCase& flip : kFlips) {
        SCOPED_TRACE(std::string(flip.pszCase) + " byte " + std::to_string(flip.nByte));
        const BuildCase& c = FindCase(flip.pszCase);
        if (!images.count(flip.pszCase)) {
            const CCaseFiles files(c);
            const std::string strImage = files.Path("flash.bin");
            ASSERT_EQ(RunCli(BuildArgs(c, files, strImage)).nExitCode, 0);
            images[flip.pszCase] = ReadAll(strImage);
        }
        // A copy, so the flip does not stay in the stored image and reach the next entry of the
        // same case.
        std::vector<std::uint8_t> bytes = images[flip.pszCase];
        const auto nByte = static_cast<std::size_t>(flip.nByte < 0 ? static_cast<std::int64_t>(bytes.size()) + flip.nByte
                                                                    : flip.nByte);
        ASSERT_LT(nByte, bytes.size());
        bytes[nByte] ^= 0x10;
        const std::string strImage = test::WriteFile(dir.File("flipped.bin"), bytes);

        const CliRun inspect = RunCli(InspectArgs(c, strImage));
        EXPECT_EQ(inspect.nExitCode, 1);
        // Other checks may fail as well, such as R260's checksum over the whole image. The test
        // asks that the record that was hit be among the failed ones.
        EXPECT_NE(inspect.strOut.find(std::string("FAIL  ") + flip.pszFailedSubject), std::string::npos) << inspect.strOut;
    }
}

TEST(CliBuild, ProjectFileGivesSettingsAndRowsRelativeToItselfAndTheCommandLineOverrides)
{
    const BuildCase& c = FindCase("r260-normal-fastboot");
    const CCaseFiles files(c);
    const std::string strDirect = files.Path("direct.bin");
    std::vector<std::string> args = BuildArgs(c, files, strDirect);
    // With the fastboot file as row 2, row 4 is the third file. 0x30000 lies past the second
    // SYSINFO copy, which ends at 0x22000 + 0x80 = 0x22080.
    args.insert(args.end(), {"--offset", "4=0x30000"});
    ASSERT_EQ(RunCli(args).nExitCode, 0);

    // The project sits in its own folder and names the files relative to it; its platform is
    // overridden, its offset for row 4 kept.
    const std::filesystem::path projectFolder = files.dir.Path() / PathFromUtf8("项目 dir");
    std::filesystem::create_directories(projectFolder);
    // The SYSINFO address is a hex string and the gap a plain number, and both forms must be read.
    // Platform and output differ from the direct build, so the images can match just when -p and
    // -o on the command line win over the project.
    nlohmann::json project = {{"platform", "r200"},
                              {"mode", "normal"},
                              {"align", 8},
                              {"sysinfo_addr", "0x20000"},
                              {"sysinfo_gap", 0x2000},
                              {"fastboot", "../固件 files/fast boot.bin"},
                              {"output", "ignored.bin"},
                              {"rows", nlohmann::json::array()}};
    for (std::size_t i = 0; i < files.files.size(); ++i) {
        nlohmann::json row = {{"file", "../固件 files/" + FileNameOf(files.files[i])}};
        if (i == 2) {
            row["offset"] = "0x30000";  // row 4: the fastboot file takes row 2
        }
        project["rows"].push_back(row);
    }
    const std::string strText = project.dump(2);
    const std::string strProject =
        test::WriteFile(Utf8FromPath(projectFolder / PathFromUtf8("项目.json")), std::vector<std::uint8_t>(strText.begin(), strText.end()));
    const std::string strFromProject = files.Path("project.bin");
    // Run from "/", so the names in the project cannot be found through the working folder and
    // must be taken from the folder of the project file.
    const CliRun run = RunCli({"build", "--project", strProject, "-p", "r260", "-o", strFromProject}, "/");
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_FALSE(std::filesystem::exists(projectFolder / "ignored.bin"));
    EXPECT_TRUE(ReadAll(strFromProject) == ReadAll(strDirect));

    // Named without a folder, from the folder it lies in.
    const std::string strFromBareName = files.Path("bare name.bin");
    // The project's path has no folder part here, so the leading "../" of its files must be
    // followed from the working folder, which is the project's own.
    const CliRun bare = RunCli({"build", "--project", "项目.json", "-p", "r260", "-o", strFromBareName}, projectFolder);
    ASSERT_EQ(bare.nExitCode, 0) << bare.strErr;
    EXPECT_TRUE(ReadAll(strFromBareName) == ReadAll(strDirect));
}

TEST(CliBuild, WarningLetsTheBuildGoOnAndTheMapMarksTheOverlap)
{
    CTempDir dir;
    const std::string strA = test::MakeFile(dir.File("a.bin"), 0x100, 1);
    const std::string strB = test::MakeFile(dir.File("b.bin"), 0x100, 2);
    const std::string strC = test::MakeFile(dir.File("c.bin"), 0x40000, 3);
    const std::string strOut = dir.File("out.bin");
    // Row 2 placed inside row 1: accepted after the warning.
    const std::vector<std::string> args = {"build", strA, strB, strC, "--offset", "2=0x80", "-o", strOut};

    const CliRun text = RunCli([&] { auto a = args; a.push_back("--map"); return a; }());
    ASSERT_EQ(text.nExitCode, 0) << text.strErr;
    std::string strWarning = FormatText(texts::kFmtOffsetTooSmall, 0x100U);
    std::replace(strWarning.begin(), strWarning.end(), '\n', ' ');
    // The box, then the map's notes that it has not said: the overlap, the row below its minimum and
    // row 3 under the SYSINFO record.
    EXPECT_EQ(text.strErr, "corva-cli: warning: " + strWarning + " [offset-below-minimum]\n" +
                               "corva-cli: warning: " + FormatText(texts::kFmtMapOverlap, 1, "2") + " [rows-overlap]\n" +
                               "corva-cli: warning: " + FormatText(texts::kFmtMapBelowMinimum, 2, 0x80U, 0x100U) +
                               " [offset-below-minimum]\n" + "corva-cli: warning: " +
                               FormatText(texts::kFmtMapRecordOverRow, 3, "0x3C000–0x3C057 与 0x3E000–0x3E057",
                                          texts::kRecordShortSysInfo) +
                               " [record-over-row]\n");
    EXPECT_NE(text.strOut.find(std::string(texts::kMsgOutputDone) + "\n"), std::string::npos);
    EXPECT_NE(text.strOut.find("1    0x00000000  0x00000100  0x00000100  " + strA + "  <- overlaps row 2"), std::string::npos)
        << text.strOut;
    EXPECT_NE(text.strOut.find("3    0x00000180  0x00040000  0x00040180  " + strC + "\n"), std::string::npos) << text.strOut;

    const CliRun json = RunCli([&] { auto a = args; a.push_back("--json"); return a; }());
    ASSERT_EQ(json.nExitCode, 0);
    const nlohmann::json result = nlohmann::json::parse(json.strOut);
    EXPECT_TRUE(result["ok"]);
    EXPECT_TRUE(result["messages"][0]["warning"]);
    EXPECT_EQ(result["messages"][1]["text"], texts::kMsgOutputDone);
    EXPECT_EQ(result["rows"][1]["offset"], 0x80);
    EXPECT_EQ(result["rows"][1]["overlaps"], nlohmann::json::array({1}));
    ASSERT_EQ(result["warnings"].size(), 3U);
    EXPECT_EQ(result["warnings"][0]["code"], "rows-overlap");
    EXPECT_EQ(result["warnings"][1]["code"], "offset-below-minimum");
    EXPECT_EQ(result["warnings"][2]["code"], "record-over-row");
}

// The map is the rows, then every record copy the platform's table places, in the table's order;
// the places here are the platforms' own (fixed slots, 0 and 4096, the SYSINFO settings, the
// BurnImage copy at 4096 of row 1, the checksum after the image).
TEST(CliBuild, TheMapListsTheRowsAndThePlatformsRecords)
{
    struct Case {
        const char* pszName;
        std::vector<std::string> rowLines;  // offset, size, end of each row
        std::string strRecords;
    };
    // In r200, row 2 starts at 0x1238, row 1's end 0x1234 rounded up to 8. In the R260 case row 3
    // starts at 0x22080, right after the second SYSINFO copy; row 4 ends at 0x22681 and row 5
    // starts at 0x22688. The checksum stands at the last row's end, 0x22709, and takes 4 bytes.
    const Case kCases[] = {
        {"r200",
         {"0x00000000  0x00001234  0x00001234", "0x00001238  0x00000010  0x00001248", "0x00001248  0x00000100  0x00001348",
          "0x00040000  0x00000007  0x00040007"},
         "SYSINFO record copy 1    0x0003C000  0x0003C058\n"
         "SYSINFO record copy 2    0x0003E000  0x0003E058\n"},
        {"r220",
         {"0x00000000  0x00001800  0x00001800", "0x00002000  0x00000900  0x00002900", "0x00003000  0x00000020  0x00003020"},
         "loader header copy 1     0x00000000  0x00000040\n"
         "loader header copy 2     0x00001000  0x00001040\n"},
        {"r260-normal-fastboot",
         {"0x00000000  0x00003000  0x00003000", "0x00003000  0x00000400  0x00003400", "0x00022080  0x00000300  0x00022380",
          "0x00022380  0x00000301  0x00022681", "0x00022688  0x00000040  0x000226C8", "0x000226C8  0x00000041  0x00022709"},
         "SYSINFO block copy 1     0x00020000  0x00020080\n"
         "SYSINFO block copy 2     0x00022000  0x00022080\n"
         "BurnImage header copy 1  0x00000000  0x00000020\n"
         "BurnImage header copy 2  0x00001000  0x00001020\n"
         "image checksum           0x00022709  0x0002270D\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const BuildCase& build = FindCase(c.pszName);
        const CCaseFiles files(build);
        std::vector<std::string> args = BuildArgs(build, files, files.Path("out.bin"));
        args.push_back("--map");
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;

        // Row 2 is the fastboot file where there is one.
        std::vector<std::string> rowFiles = files.files;
        if (files.fastboot) {
            rowFiles.insert(rowFiles.begin() + 1, *files.fastboot);
        }
        ASSERT_EQ(rowFiles.size(), c.rowLines.size());
        // The output is compared as a whole, so an extra line, a changed column width or an
        // overlap mark on a row fails the test.
        std::string strExpected = std::string(texts::kMsgOutputDone) + "\n" + "row  offset      size        end         file\n";
        for (std::size_t i = 0; i < rowFiles.size(); ++i) {
            strExpected += std::to_string(i + 1) + "    " + c.rowLines[i] + "  " + rowFiles[i] + "\n";
        }
        strExpected += "\nrecord                   start       end\n" + c.strRecords;
        EXPECT_EQ(run.strOut, strExpected);

        args.back() = "--json";
        const CliRun json = RunCli(args);
        ASSERT_EQ(json.nExitCode, 0) << json.strErr;
        const nlohmann::json result = nlohmann::json::parse(json.strOut);
        // The JSON records are set in the map's line format, so one expected text checks the
        // names, addresses and order in both reports.
        std::string strJsonRecords;
        for (const nlohmann::json& record : result["records"]) {
            strJsonRecords += FormatText("%-24s 0x%08llX  0x%08llX\n", record["name"].get<std::string>().c_str(),
                                         record["start"].get<unsigned long long>(), record["end"].get<unsigned long long>());
        }
        EXPECT_EQ(strJsonRecords, c.strRecords);
    }
}

TEST(CliBuild, AReportThatCannotBeWrittenIsTrouble)
{
    const BuildCase& c = FindCase("r220");
    const CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    const std::vector<std::uint8_t> expected = BuildInWindow(c, files, files.Path("window.bin"));
    for (const test::StdoutKind kind : {test::StdoutKind::Full, test::StdoutKind::Closed}) {
        for (const char* pszFormat : {"", "--json", "--map"}) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(kind) << " " << pszFormat);
            std::filesystem::remove(strImage);
            std::vector<std::string> args = BuildArgs(c, files, strImage);
            if (*pszFormat != '\0') {
                args.push_back(pszFormat);
            }
            const CliRun run = RunCli(args, {}, kind);
            EXPECT_EQ(run.nExitCode, 2);
            EXPECT_EQ(test::WithoutCodes(run.strErr), FormatText(texts::kFmtCliError, texts::kCliReportNotWritten.pszEnglish));
            EXPECT_TRUE(ReadAll(strImage) == expected);
        }
        const CliRun inspect = RunCli(InspectArgs(c, strImage), {}, kind);
        EXPECT_EQ(inspect.nExitCode, 2);
        EXPECT_EQ(test::WithoutCodes(inspect.strErr), FormatText(texts::kFmtCliError, texts::kCliReportNotWritten.pszEnglish));
    }
}

}  // namespace
}  // namespace corva
