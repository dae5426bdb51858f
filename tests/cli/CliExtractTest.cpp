#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/base/NumberText.h"
#include "core/base/Sha256.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/image/ImageHeader.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::CTempDir;
using test::ReadAll;
using test::RunCli;

// One input file: its size, its first word, and whether it carries a BurnImage header block at
// byte 0 with a copy at 4096 (row 1 on R260 with a fastboot file).
struct FileSpec {
    std::size_t nSize;
    std::uint32_t dwFirstWord = 0x11223344;
    bool bBurnImageCopy = false;
};

struct BuildCase {
    const char* pszName;
    std::vector<std::string> options;  // platform, mode, SYSINFO, alignment, typed offsets
    std::vector<FileSpec> files;
    std::optional<std::size_t> fastbootSize;
};

// Every platform and mode, with and without a fastboot file where the mode takes one. On R200 the update row (UPDF) is
// row 3 and row 4 reaches over both SYSINFO slots, so records lie inside it.
const std::vector<BuildCase>& Cases()
{
    static const std::vector<BuildCase> kCases = {
        {"r200", {"-p", "r200"}, {{0x1234, 0xA1A2A3A4}, {0x10}, {0x100, kUpdfMagic}, {0x3F000}}, std::nullopt},
        {"r200-sysinfo-typed", {"-p", "r200", "--sysinfo-addr", "0x50000", "--sysinfo-gap", "0x1000", "--offset", "3=0x60000"},
         {{0x2000}, {0x300}, {0x80, kUpdfMagic}}, std::nullopt},
        {"r220", {"-p", "r220", "-a", "4096"}, {{0x1800}, {0x900}, {0x20}}, std::nullopt},
        {"r260-normal", {"-p", "r260", "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000"},
         {{0x8000}, {0x300}, {0x301}, {0x40}, {0x41}}, std::nullopt},
        {"r260-normal-fastboot", {"-p", "r260", "--sysinfo-addr", "0x20000", "--sysinfo-gap", "0x2000"},
         {{0x3000, 0x11223344, true}, {0x300}, {0x301}, {0x40}, {0x41}}, 0x400},
        {"r260-mcu-only", {"-p", "r260", "-m", "mcu-only"}, {{0x1000}, {0x200}}, std::nullopt},
        {"r260-mcu-only-fastboot", {"-p", "r260", "-m", "mcu-only"}, {{0x2000, 0x11223344, true}, {0x200}}, 0x100},
        {"r260-cpu-only", {"-p", "r260", "-m", "cpu-only", "--sysinfo-addr", "0x4000", "--sysinfo-gap", "0x800", "-a", "16"},
         {{0x1000}, {0x200}, {0x33}}, std::nullopt},
        // SYSINFO fields the block needs, typed as 0: the rebuild types them too.
        {"r260-cpu-only-sysinfo-0", {"-p", "r260", "-m", "cpu-only", "--sysinfo-addr", "0", "--sysinfo-gap", "0"},
         {{0x300}, {0x301}, {0x40}}, std::nullopt},
    };
    return kCases;
}

const BuildCase& FindCase(const std::string& strName)
{
    const auto& cases = Cases();
    return *std::find_if(cases.begin(), cases.end(), [&](const BuildCase& c) { return strName == c.pszName; });
}

std::string MakeSpecFile(const std::string& strPath, const FileSpec& spec, std::uint32_t nSeed)
{
    std::vector<std::uint8_t> bytes = test::PatternBytes(spec.nSize, nSeed);
    std::memcpy(bytes.data(), &spec.dwFirstWord, std::min<std::size_t>(4, spec.nSize));
    if (spec.bBurnImageCopy) {
        std::copy_n(bytes.begin(), 32, bytes.begin() + 4096);
    }
    return test::WriteFile(strPath, bytes);
}

nlohmann::json ReadJson(const std::string& strPath)
{
    const std::vector<std::uint8_t> text = ReadAll(strPath);
    return nlohmann::json::parse(text.begin(), text.end());
}

// A case's files in a fresh folder, and the build of them, with any row's file swapped.
class CCase {
public:
    explicit CCase(const BuildCase& c) : m_case(c)
    {
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            m_files.push_back(MakeSpecFile(File("in" + std::to_string(i + 1) + ".bin"), c.files[i], static_cast<std::uint32_t>(i + 7)));
        }
        if (c.fastbootSize) {
            m_fastboot = test::MakeFile(File("fastboot.bin"), *c.fastbootSize, 0x0F0F0F0F, 99);
        }
    }

    std::string File(const std::string& strName) const { return m_dir.File(strName); }
    const std::filesystem::path& Folder() const { return m_dir.Path(); }
    // Row numbers as the image has them: the fastboot file is row 2.
    std::vector<std::string> RowFiles() const
    {
        std::vector<std::string> rows = m_files;
        if (m_fastboot) {
            rows.insert(rows.begin() + 1, *m_fastboot);
        }
        return rows;
    }
    std::vector<std::string> BuildArgs(const std::string& strOutput, const std::vector<std::string>& rows,
                                       const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> args = {"build"};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (m_fastboot && i == 1) {
                continue;
            }
            args.push_back(rows[i]);
        }
        if (m_fastboot) {
            args.insert(args.end(), {"--fastboot", rows.at(1)});
        }
        args.insert(args.end(), m_case.options.begin(), m_case.options.end());
        args.insert(args.end(), {"-o", strOutput});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Builds the image with its manifest beside it; the image's bytes.
    std::vector<std::uint8_t> Build(const std::string& strImage, const std::vector<std::string>& rows) const
    {
        const CliRun run = RunCli(BuildArgs(strImage, rows, {"--manifest", strImage + ".json"}));
        EXPECT_EQ(run.nExitCode, 0) << m_case.pszName << ": " << run.strErr;
        return ReadAll(strImage);
    }

private:
    const BuildCase& m_case;
    CTempDir m_dir;
    std::vector<std::string> m_files;
    std::optional<std::string> m_fastboot;
};

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::uint64_t nOffset, std::uint64_t nSize)
{
    if (nOffset + nSize > bytes.size()) {
        return {};
    }
    return {bytes.begin() + static_cast<std::ptrdiff_t>(nOffset), bytes.begin() + static_cast<std::ptrdiff_t>(nOffset + nSize)};
}

// Every extracted row file holds the image's bytes at the row's place, as the manifest gives it.
void ExpectRowsAsInImage(const std::vector<std::uint8_t>& image, const nlohmann::json& manifest, const std::filesystem::path& dir)
{
    for (const nlohmann::json& row : manifest["rows"]) {
        const std::string strName = PathFromUtf8(row["file"].get<std::string>()).filename().string();
        const std::vector<std::uint8_t> bytes = ReadAll(Utf8FromPath(dir / strName));
        EXPECT_TRUE(bytes == Slice(image, row["offset"], row["size"])) << "row " << row["row"];
    }
}

// The folder holds the image's rows as its manifest places them, and its project builds the image.
void ExpectFolderGivesTheImage(const std::vector<std::uint8_t>& image, const std::string& strImage,
                               const std::filesystem::path& dir, const std::string& strAgain)
{
    ExpectRowsAsInImage(image, ReadJson(strImage + ".json"), dir);
    ASSERT_EQ(RunCli({"build", "--project", Utf8FromPath(dir / "project.json"), "-o", strAgain}).nExitCode, 0);
    EXPECT_TRUE(ReadAll(strAgain) == image);
}

TEST(CliExtract, BuildExtractBuildGivesTheSameBytesOnEveryPlatformAndModeFromAManifestOrAProject)
{
    for (const BuildCase& c : Cases()) {
        SCOPED_TRACE(c.pszName);
        const CCase files(c);
        const std::string strImage = files.File("flash.bin");
        const std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
        const std::string strDir = files.File("out");

        const CliRun extract = RunCli({"extract", strImage, "--manifest", strImage + ".json", "-d", strDir});
        ASSERT_EQ(extract.nExitCode, 0) << extract.strErr;
        EXPECT_NE(extract.strOut.find("project.json"), std::string::npos);
        ExpectRowsAsInImage(image, ReadJson(strImage + ".json"), strDir);
        const CliRun rebuild = RunCli({"build", "--project", strDir + "/project.json", "-o", files.File("again.bin")});
        ASSERT_EQ(rebuild.nExitCode, 0) << rebuild.strErr;
        EXPECT_TRUE(ReadAll(files.File("again.bin")) == image);

        // The extracted project names the image's layout just as well as a manifest does.
        const std::string strDir2 = files.File("out2");
        const CliRun fromProject = RunCli({"extract", strImage, "--project", strDir + "/project.json", "-d", strDir2});
        ASSERT_EQ(fromProject.nExitCode, 0) << fromProject.strErr;
        ASSERT_EQ(RunCli({"build", "--project", strDir2 + "/project.json", "-o", files.File("third.bin")}).nExitCode, 0);
        EXPECT_TRUE(ReadAll(files.File("third.bin")) == image);
    }
}

// A manifest made on one system names rows the other cannot hold: a Windows device's name, or a
// name another row's differs from only in case. Extract gives those rows their fallback names, on
// either system, and the project it writes builds the image again there and on the other.
TEST(CliExtract, RowNamesThatEitherSystemCannotHoldTakeTheFallbackName)
{
    const CCase files(FindCase("r260-normal"));
    const std::string strImage = files.File("flash.bin");
    const std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
    nlohmann::json manifest = ReadJson(strImage + ".json");
    const char* const kNames[] = {"aux.bin", "\u00C4.bin", "\u00E4.bin", "COM\u00B9.bin", "\u03A3 rom.bin"};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        manifest["rows"][i]["file"] = std::string("fw/") + kNames[i];
    }
    const std::string strText = manifest.dump(2);
    test::WriteFile(files.File("named.json"), std::vector<std::uint8_t>(strText.begin(), strText.end()));

    const std::string strDir = files.File("out");
    const CliRun extract = RunCli({"extract", strImage, "--manifest", files.File("named.json"), "-d", strDir});
    ASSERT_EQ(extract.nExitCode, 0) << extract.strErr;
    EXPECT_EQ(test::FolderNames(PathFromUtf8(strDir)),
              (std::set<std::string>{"row1.bin", "row2.bin", "row3.bin", "row4.bin", "\u03A3 rom.bin", "project.json"}));
    const nlohmann::json project = ReadJson(strDir + "/project.json");
    EXPECT_EQ(project["rows"][0]["file"], "row1.bin");
    EXPECT_EQ(project["rows"][4]["file"], "\u03A3 rom.bin");
    ASSERT_EQ(RunCli({"build", "--project", strDir + "/project.json", "-o", files.File("again.bin")}).nExitCode, 0);
    EXPECT_TRUE(ReadAll(files.File("again.bin")) == image);
}

// The report names the bytes of a row the image holds from a record or a later row.
TEST(CliExtract, TheReportNamesRecordsLyingOverARow)
{
    const CCase files(FindCase("r200"));
    const std::string strImage = files.File("flash.bin");
    files.Build(strImage, files.RowFiles());
    const CliRun extract = RunCli({"extract", strImage, "--manifest", strImage + ".json", "-d", files.File("out")});
    ASSERT_EQ(extract.nExitCode, 0) << extract.strErr;
    const std::string strRow4 = FormatText(texts::kFmtCliExtractRow, 4, 0x1348U, 0x40348ULL, 0x3F000U, "in4.bin");
    const std::string strSlot1 = FormatText(texts::kFmtCliExtractCovered, 0x3C000ULL, 0x3C058ULL, "SYSINFO record copy 1");
    const std::string strSlot2 = FormatText(texts::kFmtCliExtractCovered, 0x3E000ULL, 0x3E058ULL, "SYSINFO record copy 2");
    EXPECT_NE(extract.strOut.find(strRow4 + strSlot1 + strSlot2), std::string::npos) << extract.strOut;
}

struct ReplaceCase {
    const char* pszCase;
    int nRow;
    FileSpec file;
    bool bRelayout;
};

// The rows whose new file changes a record: the R200 update row, R220's row 1, the fastboot row
// and row 1 with its BurnImage header; smaller, equal and larger files, the last with --relayout.
const std::vector<ReplaceCase>& ReplaceCases()
{
    static const std::vector<ReplaceCase> kCases = {
        {"r200", 3, {0x100, kUpdfMagic}, false},
        {"r200", 2, {0x8}, false},
        {"r200-sysinfo-typed", 2, {0x800}, false},
        {"r220", 1, {0x1800, 0x55667788}, false},
        {"r220", 2, {0x1900}, true},
        {"r260-normal", 5, {0x1000}, false},
        {"r260-normal", 3, {0x900}, true},
        {"r260-normal-fastboot", 2, {0x200, 0x01020304}, false},
        {"r260-normal-fastboot", 1, {0x2800, 0x99887766, true}, false},
        {"r260-mcu-only-fastboot", 2, {0x1000}, true},
        {"r260-cpu-only", 1, {0x1400}, true},
    };
    return kCases;
}

// The offsets that keep the rows after nRow where the old image has them, typed as a user would:
// typing one offset lays the rows after it afresh, so each of them is typed too.
std::vector<std::string> KeptOffsets(const nlohmann::json& before, int nRow)
{
    std::vector<std::string> args;
    for (std::size_t i = static_cast<std::size_t>(nRow); i < before["rows"].size(); ++i) {
        args.insert(args.end(), {"--offset", FormatText("%zu=%u", i + 1, before["rows"][i]["offset"].get<std::uint32_t>())});
    }
    return args;
}

TEST(CliExtract, ReplaceGivesTheImageAFreshBuildWithTheFileInTheRowGives)
{
    for (const ReplaceCase& r : ReplaceCases()) {
        SCOPED_TRACE(std::string(r.pszCase) + " row " + std::to_string(r.nRow));
        const BuildCase& c = FindCase(r.pszCase);
        const CCase files(c);
        const std::string strImage = files.File("flash.bin");
        files.Build(strImage, files.RowFiles());
        const std::string strNew = MakeSpecFile(files.File("new.bin"), r.file, 1234);

        std::vector<std::string> args = {"replace", strImage, "--row", std::to_string(r.nRow), strNew, "--manifest",
                                         strImage + ".json", "-o", files.File("replaced.bin"), "--manifest-out",
                                         files.File("replaced.json")};
        if (r.bRelayout) {
            args.push_back("--relayout");
        }
        const CliRun replace = RunCli(args);
        ASSERT_EQ(replace.nExitCode, 0) << replace.strErr;

        std::vector<std::string> rows = files.RowFiles();
        rows[static_cast<std::size_t>(r.nRow - 1)] = strNew;
        const std::vector<std::string> kept = r.bRelayout ? std::vector<std::string>() : KeptOffsets(ReadJson(strImage + ".json"), r.nRow);
        const CliRun fresh = RunCli(files.BuildArgs(files.File("fresh.bin"), rows, kept));
        ASSERT_EQ(fresh.nExitCode, 0) << fresh.strErr;
        EXPECT_TRUE(ReadAll(files.File("replaced.bin")) == ReadAll(files.File("fresh.bin")));
        const CliRun verify = RunCli({"verify", files.File("replaced.bin"), "--manifest", files.File("replaced.json")});
        EXPECT_EQ(verify.nExitCode, 0) << verify.strOut << verify.strErr;
    }
}

// extract --json and replace --json say as data what their lines say: the rows with their files and
// what covers them, the project; the rows that moved; a refusal as ok false with its exit code.
TEST(CliExtract, ExtractAndReplaceReportAsJson)
{
    const BuildCase& c = FindCase("r200");
    const CCase files(c);
    const std::string strImage = files.File("flash.bin");
    files.Build(strImage, files.RowFiles());
    const nlohmann::json manifest = ReadJson(strImage + ".json");

    const CliRun extract = RunCli({"extract", strImage, "--manifest", strImage + ".json", "-d", files.File("out"), "--json"});
    ASSERT_EQ(extract.nExitCode, 0) << extract.strErr;
    EXPECT_EQ(extract.strErr, "");
    const nlohmann::json extracted = nlohmann::json::parse(extract.strOut);
    EXPECT_EQ(extracted["schema_version"], 1);
    EXPECT_EQ(extracted["ok"], true);
    ASSERT_EQ(extracted["rows"].size(), manifest["rows"].size());
    for (std::size_t i = 0; i < manifest["rows"].size(); ++i) {
        EXPECT_EQ(extracted["rows"][i]["offset"], manifest["rows"][i]["offset"]);
        EXPECT_EQ(extracted["rows"][i]["size"], manifest["rows"][i]["size"]);
        EXPECT_TRUE(std::filesystem::exists(files.Folder() / "out" / extracted["rows"][i]["file"].get<std::string>()));
    }
    // Row 4 holds both SYSINFO copies.
    EXPECT_EQ(extracted["rows"][3]["covered"].size(), 2u) << extract.strOut;
    EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(extracted["project"].get<std::string>())));

    const std::string strNew = MakeSpecFile(files.File("new.bin"), {0x2000}, 77);
    const std::vector<std::string> replace = {"replace", strImage, "--row", "1", strNew, "--manifest", strImage + ".json",
                                              "-o", files.File("new-image.bin"), "--json"};
    // Row 4 holds the SYSINFO copies: moved, it needs its own file, which is at hand.
    std::vector<std::string> relayout = replace;
    relayout.push_back("--relayout");
    const CliRun moved = RunCli(relayout);
    ASSERT_EQ(moved.nExitCode, 0) << moved.strErr;
    const nlohmann::json result = nlohmann::json::parse(moved.strOut);
    EXPECT_EQ(result["ok"], true);
    EXPECT_EQ(result["row"], 1);
    ASSERT_FALSE(result["moved"].empty());
    EXPECT_EQ(result["moved"][0]["row"], 2);
    EXPECT_EQ(result["moved"][0]["from"], manifest["rows"][1]["offset"]);
    const CliRun text = RunCli({"replace", strImage, "--row", "1", strNew, "--manifest", strImage + ".json", "-o",
                                files.File("text-image.bin"), "--relayout"});
    EXPECT_NE(text.strOut.find(FormatText(texts::kFmtCliReplaceMoved, 2, manifest["rows"][1]["offset"].get<std::uint32_t>(),
                                          result["moved"][0]["to"].get<std::uint32_t>())),
              std::string::npos)
        << text.strOut << text.strErr;

    // Without --relayout the larger file does not fit: bad input, as a document too.
    const CliRun noFit = RunCli(replace);
    EXPECT_EQ(noFit.nExitCode, 2);
    const nlohmann::json refused = nlohmann::json::parse(noFit.strOut);
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["exit_code"], 2);
    EXPECT_EQ(refused["command"], "replace");
}

// A row taken from the image holds the bytes of what lies over it there (row 4 of the R200 case
// holds both SYSINFO copies). When --relayout moves it, those bytes would show: the row's own file
// A row's first word stands in the file table too. Here SYSINFO copy 1 lies over row 2's first
// word and row 1 covers the table; a shorter row 1 leaves the table in view, where the image's
// bytes would stand for row 2's first word: its own file gives it, or nothing is written.
TEST(CliExtract, AFirstWordUnderARecordThatTheFileTableWouldShowComesFromTheRowsOwnFile)
{
    const CTempDir dir;
    const std::vector<std::string> rows = {test::MakeFile(dir.File("a.bin"), 0x12C, 0x11111111, 1),
                                           test::MakeFile(dir.File("b.bin"), 0x1388, 0x22222222, 2),
                                           test::MakeFile(dir.File("c.bin"), 0x10, 0x33333333, 3)};
    const std::vector<std::string> settings = {"-p", "r200", "--sysinfo-addr", "0x100", "--sysinfo-gap", "0x100"};
    const auto Build = [&](const std::vector<std::string>& files, const std::string& strOut, bool bManifest) {
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), settings.begin(), settings.end());
        args.insert(args.end(), files.begin(), files.end());
        args.insert(args.end(), {"-o", strOut});
        if (bManifest) {
            args.insert(args.end(), {"--manifest", strOut + ".json"});
        }
        return RunCli(args).nExitCode;
    };
    const std::string strImage = dir.File("flash.bin");
    ASSERT_EQ(Build(rows, strImage, true), 0);
    const std::string strNew = test::MakeFile(dir.File("new.bin"), 0x10, 0x44444444, 4);
    // Rows 2 and 3 where replace keeps them.
    ASSERT_EQ(Build({strNew, rows[1], rows[2], "--offset", "2=0x130", "--offset", "3=0x14B8"}, dir.File("fresh.bin"), false), 0);
    const auto Replace = [&](const std::string& strOut) {
        return RunCli({"replace", strImage, "--row", "1", strNew, "--manifest", strImage + ".json", "-o", strOut});
    };

    const CliRun atHand = Replace(dir.File("replaced.bin"));
    ASSERT_EQ(atHand.nExitCode, 0) << atHand.strErr;
    EXPECT_TRUE(ReadAll(dir.File("replaced.bin")) == ReadAll(dir.File("fresh.bin")));

    std::filesystem::rename(PathFromUtf8(rows[1]), PathFromUtf8(rows[1] + ".away"));
    const CliRun refused = Replace(dir.File("refused.bin"));
    EXPECT_EQ(refused.nExitCode, 1) << refused.strErr;
    EXPECT_NE(refused.strErr.find("row 2: its bytes 0x00000130 to 0x00000134 lie under SYSINFO record copy 1"), std::string::npos)
        << refused.strErr;
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(dir.File("refused.bin"))));
}
// takes its place when it is at hand with the manifest's SHA-256; without it nothing is written.
TEST(CliExtract, RelayoutTakesAMovedRowWithHiddenBytesFromItsOwnFileOrRefuses)
{
    struct HiddenCase {
        int nRow;
        std::size_t nNewSize;
    };
    for (const HiddenCase& h : {HiddenCase{1, 0x2000}, HiddenCase{3, 0x400}}) {
        SCOPED_TRACE(h.nRow);
        const CCase files(FindCase("r200"));
        const std::string strImage = files.File("flash.bin");
        files.Build(strImage, files.RowFiles());
        const std::string strNew = MakeSpecFile(files.File("new.bin"), {h.nNewSize, h.nRow == 3 ? kUpdfMagic : 0x11223344}, 77);
        const auto Replace = [&](const std::string& strOut) {
            return RunCli({"replace", strImage, "--row", std::to_string(h.nRow), strNew, "--manifest", strImage + ".json", "-o",
                           strOut, "--manifest-out", strOut + ".json", "--relayout"});
        };

        const CliRun atHand = Replace(files.File("replaced.bin"));
        ASSERT_EQ(atHand.nExitCode, 0) << atHand.strErr;
        std::vector<std::string> rows = files.RowFiles();
        rows[static_cast<std::size_t>(h.nRow - 1)] = strNew;
        ASSERT_EQ(RunCli(files.BuildArgs(files.File("fresh.bin"), rows)).nExitCode, 0);
        EXPECT_TRUE(ReadAll(files.File("replaced.bin")) == ReadAll(files.File("fresh.bin")));
        const CliRun verify = RunCli({"verify", files.File("fresh.bin"), "--manifest", files.File("replaced.bin.json")});
        EXPECT_EQ(verify.nExitCode, 0) << verify.strOut << verify.strErr;

        const std::string strRow4 = files.RowFiles()[3];
        std::filesystem::rename(PathFromUtf8(strRow4), PathFromUtf8(strRow4 + ".away"));
        const CliRun refused = Replace(files.File("refused.bin"));
        EXPECT_EQ(refused.nExitCode, 1) << refused.strErr;
        EXPECT_NE(refused.strErr.find("row 4: its bytes 0x0003C000 to 0x0003C058 lie under SYSINFO record copy 1"),
                  std::string::npos)
            << refused.strErr;
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.File("refused.bin"))));
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.File("refused.bin.json"))));
    }
}

TEST(CliExtract, RelayoutSaysWhichRowsMoved)
{
    const CCase files(FindCase("r260-normal"));
    const std::string strImage = files.File("flash.bin");
    files.Build(strImage, files.RowFiles());
    const std::string strNew = test::MakeFile(files.File("new.bin"), 0x900, 0x12345678);
    const CliRun replace = RunCli({"replace", strImage, "--row", "4", strNew, "--manifest", strImage + ".json", "-o",
                                   files.File("out.bin"), "--relayout"});
    ASSERT_EQ(replace.nExitCode, 0) << replace.strErr;
    const nlohmann::json before = ReadJson(strImage + ".json");
    const std::uint32_t dwRow4 = before["rows"][3]["offset"];
    // Row 5 follows the larger row 4 at the alignment of 8.
    const std::string strMoved = FormatText(texts::kFmtCliReplaceMoved, 5, before["rows"][4]["offset"].get<std::uint32_t>(),
                                            (dwRow4 + 0x900 + 7) / 8 * 8);
    EXPECT_EQ(replace.strOut, strMoved + texts::kMsgOutputDone + "\n");
}

// Refusals write nothing: no new image, no manifest, no project.
TEST(CliExtract, RefusalsWriteNothing)
{
    const CCase files(FindCase("r200"));
    const std::string strImage = files.File("flash.bin");
    const std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
    ASSERT_EQ(RunCli({"extract", strImage, "--manifest", strImage + ".json", "-d", files.File("layout")}).nExitCode, 0);
    const std::string strProject = files.File("layout/project.json");
    const std::string strManifest = strImage + ".json";
    const std::string strBig = test::MakeFile(files.File("big.bin"), 0x200, 0x31323334);
    const std::string strSame = test::MakeFile(files.File("same.bin"), 0x10, 0x31323334);
    const std::vector<std::uint8_t> sameBytes = ReadAll(strSame);

    // A byte changed in row 2 keeps every record valid but is no longer the manifest's image.
    std::vector<std::uint8_t> changed = image;
    changed[0x1240] ^= 0xFF;
    const std::string strChanged = test::WriteFile(files.File("changed.bin"), changed);
    // A SYSINFO copy's CRC that no longer holds fails inspect.
    std::vector<std::uint8_t> damaged = image;
    damaged[0x3E000 + 4] ^= 0x01;
    const std::string strDamaged = test::WriteFile(files.File("damaged.bin"), damaged);
    const std::string strOtherName = files.File("layout/../flash.bin");
    // The image under the name row 2's file takes in the folder it would be extracted to.
    std::filesystem::create_directory(files.Folder() / "rows");
    const std::string strImageInRows = test::WriteFile(files.File("rows/in2.bin"), image);
    const std::string strOutputIsInput = FormatText(texts::kFmtOutputIsInput, strImage.c_str());

    struct Refusal {
        const char* pszName;
        std::vector<std::string> args;
        int nExitCode;
        std::string strMessagePart;
    };
    const std::vector<Refusal> refusals = {
        {"file does not fit", {"replace", strImage, "--row", "2", strBig, "--manifest", strManifest, "-o", files.File("o.bin")},
         2, FormatText(texts::kFmtCliReplaceNoFit.pszEnglish, 2, strBig.c_str(), 0x200ULL, 0x1238U, 0x1438ULL, 8U, 3, 0x1248U)},
        {"extract: image fails inspect", {"extract", strDamaged, "--project", strProject, "-d", files.File("d1")}, 1,
         FormatText(texts::kFmtCliExtractInspectFailed.pszEnglish, strDamaged.c_str(), std::size_t{2}, std::size_t{7})},
        {"replace: image fails inspect",
         {"replace", strDamaged, "--row", "2", strSame, "--project", strProject, "-o", files.File("o.bin")}, 1,
         FormatText(texts::kFmtCliReplaceInspectFailed.pszEnglish, strDamaged.c_str(), std::size_t{2}, std::size_t{7})},
        {"extract: manifest of another image", {"extract", strChanged, "--manifest", strManifest, "-d", files.File("d2")}, 1,
         "not the manifest of"},
        {"replace: manifest of another image",
         {"replace", strChanged, "--row", "2", strSame, "--manifest", strManifest, "-o", files.File("o.bin")}, 1,
         "not the manifest of"},
        {"output is the image",
         {"replace", strImage, "--row", "2", strSame, "--manifest", strManifest, "-o", strImage}, 2,
         strOutputIsInput.substr(0, strOutputIsInput.size() - 1)},
        {"output is the image under another name",
         {"replace", strImage, "--row", "2", strSame, "--manifest", strManifest, "-o", strOtherName}, 2,
         strOutputIsInput.substr(0, strOutputIsInput.size() - 1)},
        {"a row file would replace the image",
         {"extract", strImageInRows, "--manifest", strManifest, "-d", files.File("rows")}, 2,
         // Named as extract forms it: the folder and the row file's name, in the system's separators.
         FormatText(texts::kFmtCliExtractRowIsInput.pszEnglish, "--dir",
                    Utf8FromPath(PathFromUtf8(strImageInRows).make_preferred()).c_str())},
        {"manifest out is the row file",
         {"replace", strImage, "--row", "2", strSame, "--manifest", strManifest, "-o", files.File("o.bin"), "--manifest-out", strSame},
         2, FormatText(texts::kFmtCliManifestIsInput.pszEnglish, "--manifest-out", strSame.c_str())},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.pszName);
        const CliRun run = RunCli(refusal.args);
        EXPECT_EQ(run.nExitCode, refusal.nExitCode) << run.strErr;
        EXPECT_NE(run.strErr.find(refusal.strMessagePart), std::string::npos) << run.strErr;
        EXPECT_FALSE(std::filesystem::exists(files.File("o.bin")));
        EXPECT_FALSE(std::filesystem::exists(files.File("d1/project.json")));
        EXPECT_FALSE(std::filesystem::exists(files.File("d2/project.json")));
    }
    EXPECT_TRUE(ReadAll(strImage) == image);
    EXPECT_TRUE(ReadAll(strImageInRows) == image);
    EXPECT_TRUE(ReadAll(strSame) == sameBytes);
}

// No name of a file replace reads can be its output or its manifest: not the image, FILE, the
// manifest, the project or a row file of the project or the manifest, under another spelling or
// through a link.
// A file of the user's that is none of those is replaced, as a build's output is.
TEST(CliExtract, ReplaceTakesNoInputForItsOutputsAndLeavesEveryInputAsItWas)
{
    const CCase files(FindCase("r200"));
    const std::string strImage = files.File("flash.bin");
    files.Build(strImage, files.RowFiles());
    const std::string strManifest = strImage + ".json";
    nlohmann::json project = {{"platform", "r200"}, {"rows", nlohmann::json::array()}};
    for (const std::string& strRow : files.RowFiles()) {
        project["rows"].push_back({{"file", FileNameOf(strRow)}});
    }
    const std::string strProjectText = project.dump();
    const std::string strProject =
        test::WriteFile(files.File("p.json"), std::vector<std::uint8_t>(strProjectText.begin(), strProjectText.end()));
    const std::string strFile = test::MakeFile(files.File("same.bin"), 0x10, 0x31323334);
    const std::string strUser = test::MakeFile(files.File("user.bin"), 0x40, 0x41424344);
    std::filesystem::create_directory(files.Folder() / "sub");
    const auto link = [&](const std::string& strTarget, const std::string& strName) {
        std::error_code ec;
        std::filesystem::create_symlink(strTarget, files.File(strName), ec);
        return ec ? std::string() : files.File(strName);
    };
    std::error_code ec;
    std::filesystem::create_hard_link(strFile, files.File("hard.bin"), ec);

    std::vector<std::string> inputs = files.RowFiles();
    inputs.insert(inputs.end(), {strImage, strManifest, strProject, strFile, strUser});
    std::map<std::string, std::vector<std::uint8_t>> before;
    for (const std::string& strInput : inputs) {
        before[strInput] = ReadAll(strInput);
    }
    struct Target {
        const char* pszName;
        std::string strPath;
        bool bProject;  // the layout from the project, or else from the manifest
    };
    const std::vector<Target> taken = {
        {"the image under another spelling", files.File("sub/../flash.bin"), false},
        {"a link to the image", link(strImage, "image-link.bin"), true},
        {"FILE through a hard link", ec ? std::string() : files.File("hard.bin"), false},
        {"the manifest", strManifest, false},
        {"a link to the manifest", link(strManifest, "manifest-link.json"), false},
        {"the project", strProject, true},
        {"a row file of the project", files.RowFiles()[0], true},
        {"a link to a row file of the project", link(files.RowFiles()[2], "row-link.bin"), true},
        {"a row file the manifest names", files.RowFiles()[1], false},
    };
    const std::string strOutput = files.File("out.bin");
    for (const Target& target : taken) {
        if (target.strPath.empty()) {
            continue;
        }
        for (const char* pszOption : {"-o", "--manifest-out"}) {
            SCOPED_TRACE(std::string(target.pszName) + " as " + pszOption);
            std::vector<std::string> args = {"replace", strImage, "--row", "2", strFile};
            args.insert(args.end(), {target.bProject ? "--project" : "--manifest", target.bProject ? strProject : strManifest});
            const bool bAsOutput = std::string(pszOption) == "-o";
            args.insert(args.end(), {"-o", bAsOutput ? target.strPath : strOutput, "--manifest-out",
                                     bAsOutput ? files.File("out.json") : target.strPath});
            const CliRun run = RunCli(args);
            EXPECT_EQ(run.nExitCode, 2) << run.strErr;
            EXPECT_NE(run.strErr.find(bAsOutput ? "输出文件" : "--manifest-out"), std::string::npos) << run.strErr;
            for (const std::string& strInput : inputs) {
                EXPECT_TRUE(ReadAll(strInput) == before[strInput]) << strInput;
            }
            EXPECT_FALSE(std::filesystem::exists(strOutput));
            EXPECT_FALSE(std::filesystem::exists(files.File("out.json")));
        }
    }
    // The manifest-out may not be the new image either.
    const CliRun same = RunCli({"replace", strImage, "--row", "2", strFile, "--manifest", strManifest, "-o", strOutput,
                                "--manifest-out", files.File("sub/../out.bin")});
    EXPECT_EQ(same.nExitCode, 2) << same.strErr;
    EXPECT_FALSE(std::filesystem::exists(strOutput));

    const CliRun user = RunCli({"replace", strImage, "--row", "2", strFile, "--project", strProject, "-o", strUser});
    ASSERT_EQ(user.nExitCode, 0) << user.strErr;
    ASSERT_EQ(RunCli({"replace", strImage, "--row", "2", strFile, "--project", strProject, "-o", strOutput}).nExitCode, 0);
    EXPECT_TRUE(ReadAll(strUser) == ReadAll(strOutput));
    for (const std::string& strInput : inputs) {
        if (strInput != strUser) {
            EXPECT_TRUE(ReadAll(strInput) == before[strInput]) << strInput;
        }
    }
}

// The update row's first words lie under SYSINFO copy 1: taken as the image holds them, the row no
// longer starts with UPDF, so its words would not reach the record. Rather than write a project
// that builds another image, extract removes the rows it wrote and says where they differ.
TEST(CliExtract, RowsThatCannotGiveTheImageAgainAreRefusedAndRemoved)
{
    const BuildCase c = {"update-row-under-sysinfo", {"-p", "r200", "--sysinfo-addr", "0x2300"},
                         {{0x2000}, {0x300}, {0x100, kUpdfMagic}, {0x21000}}, std::nullopt};
    const CCase files(c);
    const std::string strImage = files.File("flash.bin");
    files.Build(strImage, files.RowFiles());
    const CliRun run = RunCli({"extract", strImage, "--manifest", strImage + ".json", "-d", files.File("d")});
    EXPECT_EQ(run.nExitCode, 1);
    // The record's first word is the update file's word at 12; the rows' build finds no update row and lays 0.
    const unsigned nImageByte = ReadAll(files.RowFiles()[2])[12];
    EXPECT_EQ(test::WithoutCodes(run.strErr), FormatText(texts::kFmtCliError, FormatText(texts::kFmtCliRebuildDiffers.pszEnglish, strImage.c_str(), 0x2300ULL,
                                                                     "SYSINFO record copy 1", nImageByte, "0x00")
                                                              .c_str()));
    // The folder was made by the extract, and goes with the rows.
    EXPECT_FALSE(std::filesystem::exists(files.File("d")));
}

// --force takes the rows of a damaged image out, and says why no project came with them.
TEST(CliExtract, ForceExtractsTheRowsOfAnImageThatFailsInspectButWritesNoWrongProject)
{
    const CCase files(FindCase("r200"));
    const std::string strImage = files.File("flash.bin");
    std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
    ASSERT_EQ(RunCli({"extract", strImage, "--manifest", strImage + ".json", "-d", files.File("layout")}).nExitCode, 0);
    image[0x3E000 + 4] ^= 0x01;
    const std::string strDamaged = test::WriteFile(files.File("damaged.bin"), image);

    const CliRun run = RunCli({"extract", strDamaged, "--project", files.File("layout/project.json"), "-d", files.File("d"), "--force"});
    EXPECT_EQ(run.nExitCode, 1);
    EXPECT_NE(run.strOut.find(FormatText(texts::kFmtCliExtractForced, std::size_t{2}, std::size_t{7})), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("SYSINFO record copy 2"), std::string::npos);
    EXPECT_NE(run.strOut.find(FormatText("no project written: the rows do not build %s again: first difference at 0x0003E004",
                                         strDamaged.c_str())),
              std::string::npos)
        << run.strOut;
    EXPECT_FALSE(std::filesystem::exists(files.File("d/project.json")));
    EXPECT_TRUE(ReadAll(files.File("d/in4.bin")) == Slice(image, 0x1348, 0x3F000));
}

// Without a manifest or project, the R260 SYSINFO block places its four rows; row 1 is named by no
// record, so no project can be written.
TEST(CliExtract, WithoutALayoutTheImagesOwnRecordsPlaceTheRows)
{
    const CCase files(FindCase("r260-normal"));
    const std::string strImage = files.File("flash.bin");
    const std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
    const CliRun run = RunCli({"extract", strImage, "-p", "r260", "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000", "-d",
                               files.File("d")});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    const nlohmann::json manifest = ReadJson(strImage + ".json");
    for (int nRow = 2; nRow <= 5; ++nRow) {
        const nlohmann::json& row = manifest["rows"][static_cast<std::size_t>(nRow - 1)];
        EXPECT_TRUE(ReadAll(files.File("d/row" + std::to_string(nRow) + ".bin")) == Slice(image, row["offset"], row["size"]));
    }
    EXPECT_EQ(test::FolderNames(files.File("d")), (std::set<std::string>{"row2.bin", "row3.bin", "row4.bin", "row5.bin"}));
    EXPECT_NE(run.strOut.find(FormatText(texts::kFmtCliExtractNoProject, texts::kCliExtractRowsUnknown)), std::string::npos);
}

// An R220 image's loader header, whose CRC holds as the build lays it, gives row 2's offset alone:
// nothing is placed, and the record is named with what it gave.
TEST(CliExtract, WithoutALayoutARecordThatGivesOnlyAnOffsetIsNamed)
{
    const CCase files(FindCase("r220"));
    const std::string strImage = files.File("flash.bin");
    files.Build(strImage, files.RowFiles());
    const nlohmann::json manifest = ReadJson(strImage + ".json");
    const CliRun run = RunCli({"extract", strImage, "-p", "r220", "-d", files.File("d")});
    EXPECT_EQ(run.nExitCode, 1) << run.strErr;
    const std::string strOffset = FormatText(texts::kFmtCliExtractOffsetOnly, manifest["rows"][1]["offset"].get<std::uint32_t>());
    EXPECT_NE(run.strOut.find(FormatText(texts::kFmtCliExtractNotPlaced, 2, "loader header", strOffset.c_str())), std::string::npos)
        << run.strOut << run.strErr;
}

// An R200 image whose row 1 carries the header that describes it is taken apart whole.
TEST(CliExtract, WithoutALayoutAnR200HeaderInViewGivesTheWholeProject)
{
    const CCase files(FindCase("r200"));
    const std::string strFirst = files.File("first.bin");
    files.Build(strFirst, files.RowFiles());
    const nlohmann::json manifest = ReadJson(strFirst + ".json");
    // Row 1's file begins with the header its build lays under it.
    std::vector<std::uint8_t> row1 = ReadAll(files.RowFiles()[0]);
    const auto nRows = static_cast<std::uint32_t>(manifest["rows"].size());
    const std::uint32_t dwImageLen = manifest["image"]["length"];
    const std::vector<std::uint32_t> fixed = {kUpdfMagic, nRows, dwImageLen, 0, 0, 0};
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        test::PutWord(row1, 4 * i, fixed[i]);
    }
    for (std::uint32_t i = 0; i < nRows; ++i) {
        const nlohmann::json& row = manifest["rows"][i];
        const std::size_t nEntry = kImageHeaderFixedBytes + i * sizeof(FileEntry);
        test::PutWord(row1, nEntry, i == 0 ? kUpdfMagic : row["lead_word"].get<std::uint32_t>());
        test::PutWord(row1, nEntry + 4, row["offset"]);
        test::PutWord(row1, nEntry + 8, row["size"]);
    }
    std::vector<std::string> rows = files.RowFiles();
    rows[0] = test::WriteFile(files.File("header first.bin"), row1);
    const std::string strImage = files.File("flash.bin");
    const std::vector<std::uint8_t> image = files.Build(strImage, rows);

    const CliRun run = RunCli({"extract", strImage, "-p", "r200", "-d", files.File("d")});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    ASSERT_EQ(RunCli({"build", "--project", files.File("d/project.json"), "-o", files.File("again.bin")}).nExitCode, 0);
    EXPECT_TRUE(ReadAll(files.File("again.bin")) == image);
}

// What the folder holds, before the extract, under a name the extract writes.
enum class Taken { UserFile, InputByOtherName, LinkToOutside, UserProject, ManifestAsProject };

struct TakenName {
    const char* pszName;
    Taken taken;
    const char* pszPath;  // in the folder
    int nExitRefused;     // without --overwrite, or when the name is never replaced
    bool bReplaceable;    // --overwrite replaces it
};

const TakenName kTakenNames[] = {
    {"a user's file under a row's name", Taken::UserFile, "in1.bin", 1, true},
    {"the image under a row's name, by a hard link", Taken::InputByOtherName, "in2.bin", 2, false},
    {"a link to a file outside", Taken::LinkToOutside, "in1.bin", 1, false},
    {"a user's project.json", Taken::UserProject, "project.json", 1, true},
    {"the manifest as project.json", Taken::ManifestAsProject, "project.json", 2, false},
};

// Puts the name in place; false when the system makes no such link here.
bool PlaceTaken(const TakenName& name, const std::string& strImage, const std::string& strManifest,
                const std::string& strOutside, const std::filesystem::path& dir)
{
    std::error_code ec;
    const std::filesystem::path path = dir / name.pszPath;
    switch (name.taken) {
    case Taken::UserFile:
        test::MakeFile(Utf8FromPath(path), 0x321, 0x55555555, 3);
        break;
    case Taken::InputByOtherName:
        std::filesystem::create_hard_link(PathFromUtf8(strImage), path, ec);
        break;
    case Taken::LinkToOutside:
        std::filesystem::create_symlink(PathFromUtf8(strOutside), path, ec);
        break;
    case Taken::UserProject:
        test::WriteFile(Utf8FromPath(path), {'{', '}', '\n'});
        break;
    case Taken::ManifestAsProject:
        std::filesystem::copy_file(PathFromUtf8(strManifest), path, ec);
        break;
    }
    return !ec;
}

// A name already in the folder is never lost: refused with nothing written, or, with --overwrite
// and a regular file that is no input, replaced only by an extract that succeeds. An extract that
// fails after its rows are written (they do not build the image again) leaves the folder and
// everything around it exactly as it was, with or without --overwrite.
TEST(CliExtract, NamesAlreadyThereAreNeverLost)
{
    const BuildCase failing = {"rows that do not build the image again", {"-p", "r200", "--sysinfo-addr", "0x2300"},
                               {{0x2000}, {0x300}, {0x100, kUpdfMagic}, {0x21000}}, std::nullopt};
    for (const BuildCase* pCase : {&FindCase("r200"), &failing}) {
        for (const TakenName& name : kTakenNames) {
            for (const bool bOverwrite : {false, true}) {
                SCOPED_TRACE(std::string(pCase->pszName) + ", " + name.pszName + (bOverwrite ? ", --overwrite" : ""));
                const CCase files(*pCase);
                const std::string strImage = files.File("flash.bin");
                const std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
                const std::string strOutside = test::MakeFile(files.File("outside.bin"), 0x40, 0x66666666, 5);
                const std::filesystem::path dir = files.Folder() / "d";
                std::filesystem::create_directory(dir);
                std::string strManifest = strImage + ".json";
                if (!PlaceTaken(name, strImage, strManifest, strOutside, dir)) {
                    continue;  // no links for this user on this system
                }
                if (name.taken == Taken::ManifestAsProject) {
                    strManifest = Utf8FromPath(dir / "project.json");
                }
                std::map<std::string, std::string> before = test::FolderSnapshot(files.Folder());

                std::vector<std::string> args = {"extract", strImage, "--manifest", strManifest, "-d", Utf8FromPath(dir)};
                if (bOverwrite) {
                    args.push_back("--overwrite");
                }
                const CliRun run = RunCli(args);

                const bool bSucceeds = pCase != &failing && bOverwrite && name.bReplaceable;
                const int nExit = bSucceeds ? 0 : !bOverwrite || !name.bReplaceable ? name.nExitRefused : 1;
                ASSERT_EQ(run.nExitCode, nExit) << run.strOut << run.strErr;
                std::map<std::string, std::string> after = test::FolderSnapshot(files.Folder());
                if (!bSucceeds) {
                    EXPECT_TRUE(after == before);
                    if (!bOverwrite || !name.bReplaceable) {
                        EXPECT_NE(run.strErr.find(Utf8FromPath((dir / name.pszPath).make_preferred())), std::string::npos)
                            << run.strErr;
                    }
                    continue;
                }
                // Replaced by the extract's own file; everything that was there before otherwise as it was.
                const std::string strReplaced = std::string("d/") + name.pszPath;
                EXPECT_NE(after[strReplaced], before[strReplaced]);
                for (const auto& [strPath, strWhat] : before) {
                    if (strPath != strReplaced) {
                        EXPECT_EQ(after[strPath], strWhat) << strPath;
                    }
                }
                ExpectFolderGivesTheImage(image, strImage, dir, files.File("again.bin"));
            }
        }
    }
}

// Two extracts of two images into one folder at once: one writes it, the other is refused (the
// folder is busy, or its names are taken once the first is done), and what the one that succeeds
// reports is what the folder holds.
TEST(CliExtract, TwoExtractsIntoOneFolderAtOnceNeverMix)
{
    const CCase files(FindCase("r200"));
    const std::string strFirst = files.File("first.bin");
    const std::vector<std::uint8_t> first = files.Build(strFirst, files.RowFiles());
    std::vector<std::string> rows = files.RowFiles();
    // Other bytes under the same name: both extracts write the same names.
    std::filesystem::create_directory(files.Folder() / "other");
    rows[3] = test::MakeFile(files.File("other/in4.bin"), 0x3F000, 0x77777777, 41);
    const std::string strSecond = files.File("second.bin");
    const std::vector<std::uint8_t> second = files.Build(strSecond, rows);
    const std::filesystem::path dir = files.Folder() / "d";
    const std::string strBusy = FormatText(texts::kFmtCliExtractFolderBusy.pszEnglish, "--dir", Utf8FromPath(dir).c_str());
    const std::string strTaken = FormatText(texts::kFmtCliExtractNamesTaken.pszEnglish, "--dir", "");
    const std::string strTakenStart = strTaken.substr(0, strTaken.find(':', 6) + 1);

    for (int nTry = 0; nTry < 20; ++nTry) {
        SCOPED_TRACE(nTry);
        std::filesystem::remove_all(dir);
        const auto Extract = [&](const std::string& strImage) {
            return RunCli({"extract", strImage, "--manifest", strImage + ".json", "-d", Utf8FromPath(dir)});
        };
        std::future<CliRun> other = std::async(std::launch::async, Extract, strSecond);
        const CliRun one = Extract(strFirst);
        const CliRun two = other.get();
        ASSERT_EQ((one.nExitCode == 0) + (two.nExitCode == 0), 1) << one.strErr << two.strErr;
        const CliRun& refused = one.nExitCode == 0 ? two : one;
        EXPECT_EQ(refused.nExitCode, 1);
        EXPECT_TRUE(refused.strErr.find(strBusy) != std::string::npos || refused.strErr.find(strTakenStart) != std::string::npos)
            << refused.strErr;

        const std::vector<std::uint8_t>& image = one.nExitCode == 0 ? first : second;
        const std::string& strImage = one.nExitCode == 0 ? strFirst : strSecond;
        EXPECT_EQ(test::FolderNames(dir), (std::set<std::string>{"in1.bin", "in2.bin", "in3.bin", "in4.bin", "project.json"}));
        ExpectFolderGivesTheImage(image, strImage, dir, files.File("again.bin"));
    }
}

// A manifest that does not describe the image says what differs: its length, its SHA-256 or both,
// with the numbers; a row past the image's end is named with its place before any file is
// written. A file too large for any row is refused with the true limit.
TEST(CliExtract, AManifestThatDoesNotDescribeTheImageIsRefusedWithWhatDiffers)
{
    const CCase files(FindCase("r200"));
    const std::string strImage = files.File("flash.bin");
    const std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
    const nlohmann::json good = ReadJson(strImage + ".json");
    const std::string strSha256 = good["image"]["sha256"];
    const auto nLength = static_cast<unsigned long long>(image.size());
    const std::string strManifest = files.File("other.json");
    const std::string strSame = test::MakeFile(files.File("same.bin"), 0x10, 0x31323334);
    const std::string strHuge = files.File("huge.bin");
    {
        std::ofstream(PathFromUtf8(strHuge), std::ios::binary).put('\0');
    }
    std::filesystem::resize_file(PathFromUtf8(strHuge), std::uint64_t{1} << 32);  // sparse where the system can

    struct Case {
        const char* pszName;
        std::vector<std::pair<nlohmann::json::json_pointer, nlohmann::json>> changes;
        int nExitCode;
        std::string strMessage;
    };
    using Key = nlohmann::json::json_pointer;
    const auto Row = [&good](int nIndex, const char* pszKey) { return good["rows"][nIndex][pszKey].get<std::uint32_t>(); };
    const std::uint32_t dwRow4 = Row(3, "offset");
    const auto nRow4Past = static_cast<std::uint32_t>(nLength - dwRow4 + 1);
    const Case kCases[] = {
        {"SHA-256 only", {{Key("/image/sha256"), std::string(64, 'a')}}, 1,
         FormatText(texts::kFmtCliManifestShaMismatch.pszEnglish, strManifest.c_str(), strImage.c_str(), nLength, strSha256.c_str(),
                    std::string(64, 'a').c_str())},
        {"length only", {{Key("/image/length_with_checksum"), nLength + 1}}, 1,
         FormatText(texts::kFmtCliManifestLengthMismatch.pszEnglish, strManifest.c_str(), strImage.c_str(), nLength, nLength + 1)},
        {"length and SHA-256", {{Key("/image/length_with_checksum"), nLength - 1}, {Key("/image/sha256"), std::string(64, 'b')}}, 1,
         FormatText(texts::kFmtCliManifestMismatch.pszEnglish, strManifest.c_str(), strImage.c_str(), nLength, nLength - 1)},
        {"row 3 far past the end", {{Key("/rows/2/offset"), 0x7FFFFFF0}}, 2,
         FormatText(texts::kFmtCliManifestRowPastEnd.pszEnglish, strManifest.c_str(), 3, 0x7FFFFFF0U, Row(2, "size"),
                    0x7FFFFFF0ULL + Row(2, "size"), strImage.c_str(), nLength)},
        {"row 4 ends a byte past the end", {{Key("/rows/3/size"), nRow4Past}}, 2,
         FormatText(texts::kFmtCliManifestRowPastEnd.pszEnglish, strManifest.c_str(), 4, dwRow4, nRow4Past, nLength + 1, strImage.c_str(),
                    nLength)},
        {"row 1 as large as a row can be", {{Key("/rows/0/size"), 0xFFFFFFFFU}}, 2,
         FormatText(texts::kFmtCliManifestRowPastEnd.pszEnglish, strManifest.c_str(), 1, 0U, 0xFFFFFFFFU, 0xFFFFFFFFULL, strImage.c_str(),
                    nLength)},
    };
    for (const Case& c : kCases) {
        nlohmann::json manifest = good;
        for (const auto& [key, value] : c.changes) {
            manifest[key] = value;
        }
        const std::string strText = manifest.dump();
        test::WriteFile(strManifest, std::vector<std::uint8_t>(strText.begin(), strText.end()));
        for (const bool bExtract : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.pszName << (bExtract ? ": extract" : ": replace"));
            const CliRun run =
                RunCli(bExtract ? std::vector<std::string>{"extract", strImage, "--manifest", strManifest, "-d", files.File("rows")}
                                : std::vector<std::string>{"replace", strImage, "--row", "2", strSame, "--manifest", strManifest,
                                                           "-o", files.File("o.bin")});
            EXPECT_EQ(run.nExitCode, c.nExitCode);
            EXPECT_EQ(test::WithoutCodes(run.strErr), FormatText(texts::kFmtCliError, c.strMessage.c_str()));
            EXPECT_EQ(run.strOut, "");
            EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.File("o.bin"))));
            EXPECT_TRUE(!std::filesystem::exists(PathFromUtf8(files.File("rows"))) || test::FolderNames(files.File("rows")).empty());
        }
    }

    const CliRun huge = RunCli({"replace", strImage, "--row", "4", strHuge, "--manifest", strImage + ".json", "-o", files.File("o.bin")});
    EXPECT_EQ(huge.nExitCode, 2);
    EXPECT_EQ(test::WithoutCodes(huge.strErr), FormatText(texts::kFmtCliError, FormatText(texts::kFmtCliReplaceTooLarge.pszEnglish, strHuge.c_str(),
                                                                      static_cast<unsigned long long>(std::uint64_t{1} << 32))
                                                               .c_str()));
    EXPECT_NE(huge.strErr.find("at most 4294967295 bytes"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.File("o.bin"))));
}

// An image that is not the manifest's is refused as such, and only that is said, also when the
// command would have stopped for something else too: the image fails inspect, the row does not
// fit, an output or a row file would take an input's place, the names are taken, or (forced) the
// rows would not build the manifest's image. Nothing is written, and no other line is shown.
TEST(CliExtract, AnImageOfAnotherManifestIsTheRefusalWhateverElseIsWrong)
{
    const CCase files(FindCase("r200"));
    const std::string strImage = files.File("flash.bin");
    const std::vector<std::uint8_t> image = files.Build(strImage, files.RowFiles());
    const std::string strManifest = strImage + ".json";
    ASSERT_EQ(RunCli({"extract", strImage, "--manifest", strManifest, "-d", files.File("taken")}).nExitCode, 0);
    const std::set<std::string> taken = test::FolderNames(files.File("taken"));
    const std::string strBig = test::MakeFile(files.File("big.bin"), 0x200, 0x31323334);
    const std::string strSame = test::MakeFile(files.File("same.bin"), 0x10, 0x31323334);
    const std::vector<std::uint8_t> sameBytes = ReadAll(strSame);

    const auto Write = [&](const std::string& strPath, std::size_t nAt) {
        std::vector<std::uint8_t> bytes = image;
        bytes[nAt] ^= 0xFF;
        test::WriteFile(strPath, bytes);
        return strPath;
    };
    // A byte of row 2, which keeps every record valid; a byte of a SYSINFO copy, which fails inspect.
    const std::string strChanged = Write(files.File("changed.bin"), 0x1240);
    const std::string strDamaged = Write(files.File("damaged.bin"), 0x3E000 + 4);
    std::filesystem::create_directory(files.Folder() / "rows");
    const std::string strChangedInRows = Write(files.File("rows/in2.bin"), 0x1240);
    const auto Refusal = [&](const std::string& strOther) {
        const std::vector<std::uint8_t> bytes = ReadAll(strOther);
        CSha256 sha256;
        sha256.Update(bytes.data(), bytes.size());
        return FormatText(texts::kFmtCliError,
                          FormatText(texts::kFmtCliManifestShaMismatch.pszEnglish, strManifest.c_str(), strOther.c_str(),
                                     static_cast<unsigned long long>(bytes.size()), HexText(sha256.Final()).c_str(),
                                     ReadJson(strManifest)["image"]["sha256"].get<std::string>().c_str())
                              .c_str());
    };
    const std::string strOut = files.File("o.bin");
    struct Case {
        const char* pszName;
        std::string strOther;
        std::vector<std::string> args;
    };
    const Case kCases[] = {
        {"extract: fails inspect", strDamaged, {"extract", strDamaged, "--manifest", strManifest, "-d", files.File("d")}},
        {"extract: forced, rows build another image", strChanged,
         {"extract", strChanged, "--manifest", strManifest, "-d", files.File("d"), "--force"}},
        {"extract: forced, fails inspect", strDamaged,
         {"extract", strDamaged, "--manifest", strManifest, "-d", files.File("d"), "--force", "--json"}},
        {"extract: names taken", strChanged, {"extract", strChanged, "--manifest", strManifest, "-d", files.File("taken")}},
        {"extract: a row file would replace the image", strChangedInRows,
         {"extract", strChangedInRows, "--manifest", strManifest, "-d", files.File("rows")}},
        {"replace: fails inspect", strDamaged, {"replace", strDamaged, "--row", "2", strSame, "--manifest", strManifest, "-o", strOut}},
        {"replace: does not fit", strChanged, {"replace", strChanged, "--row", "2", strBig, "--manifest", strManifest, "-o", strOut}},
        {"replace: no such row", strChanged, {"replace", strChanged, "--row", "9", strSame, "--manifest", strManifest, "-o", strOut}},
        {"replace: output is the image", strChanged,
         {"replace", strChanged, "--row", "2", strSame, "--manifest", strManifest, "-o", strChanged}},
        {"replace: manifest out is the row file", strChanged,
         {"replace", strChanged, "--row", "2", strSame, "--manifest", strManifest, "-o", strOut, "--manifest-out", strSame, "--json"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, 1);
        EXPECT_EQ(test::WithoutCodes(run.strErr), Refusal(c.strOther));
        // With --json, the document of the refusal alone.
        if (std::find(c.args.begin(), c.args.end(), "--json") == c.args.end()) {
            EXPECT_EQ(run.strOut, "");
        } else {
            const nlohmann::json json = nlohmann::json::parse(run.strOut, nullptr, false);
            EXPECT_TRUE(json.is_object() && json["ok"] == false && json["error"].is_string() &&
                        FormatText(texts::kFmtCliError, json["error"].get<std::string>().c_str()) == test::WithoutCodes(run.strErr))
                << run.strOut;
        }
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strOut)));
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(files.File("d"))));
        EXPECT_EQ(test::FolderNames(files.File("taken")), taken);
        EXPECT_EQ(test::FolderNames(files.File("rows")), (std::set<std::string>{"in2.bin"}));
    }
    EXPECT_TRUE(ReadAll(strSame) == sameBytes);
}

}  // namespace
}  // namespace corva
