#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/Sha256.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// Rows given as HEX, S-record and ELF files, made by other programs from the same bytes: srec_cat
// (Debian package srecord) for the record files, as/ld and objcopy (binutils) for ELF. They are
// Linux programs, so these tests are built on POSIX only, and there their absence fails them.
namespace corva {
namespace {

using test::CliRun;
using test::CTempDir;
using test::PatternBytes;
using test::ReadAll;
using test::RunCli;
using test::WriteFile;

using Bytes = std::vector<std::uint8_t>;

void RunTool(const std::string& strProgram, const std::vector<std::string>& args, const std::filesystem::path& cwd = {})
{
    CliRun run;
    try {
        run = test::RunProgram(strProgram, args, cwd);
    } catch (const std::runtime_error&) {
        FAIL() << strProgram << " cannot be started: install srecord and binutils (scripts/install-deps.sh)";
    }
    ASSERT_EQ(run.nExitCode, 0) << strProgram << ": " << run.strErr;
}

std::string Sha256Of(const Bytes& bytes)
{
    CSha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return HexText(sha.Final());
}

nlohmann::json ReadJson(const std::string& strPath)
{
    std::ifstream in(strPath);
    return nlohmann::json::parse(in);
}

// An R220 build whose third row is the file given; the first two are raw.
struct CRowWorld {
    CTempDir dir;
    std::string strRow1 = test::MakeFile(dir.File("spildr.bin"), 0x300, 0x11223344, 3);
    std::string strRow2 = test::MakeFile(dir.File("stepldr.bin"), 0x1234, 0x55667788, 4);
    Bytes row = PatternBytes(70001, 9);
    std::string strBin = WriteFile(dir.File("row.bin"), row);

    CliRun Build(const std::string& strRow, const std::string& strOut, const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> args = {"build", "-p", "r220", strRow1, strRow2, strRow, "-o", strOut};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }
};

// The same bytes as HEX and S-record (srec_cat) and as ELF (an .incbin assembled and linked, and
// objcopy's 32- and 64-bit wrappings in both byte orders) give the image of the raw row, and the
// manifest keeps both the placed bytes' digest and the source's.
TEST(CliRowFiles, HexSRecordAndElfRowsGiveTheImageOfTheRawRow)
{
    const CRowWorld w;
    ASSERT_EQ(w.Build(w.strBin, w.dir.File("bin.img"), {"--manifest", w.dir.File("bin.json")}).nExitCode, 0);
    const Bytes expected = ReadAll(w.dir.File("bin.img"));
    const nlohmann::json binRow = ReadJson(w.dir.File("bin.json"))["rows"][2];
    EXPECT_FALSE(binRow.contains("source_sha256"));

    ASSERT_NO_FATAL_FAILURE(RunTool("srec_cat", {w.strBin, "-binary", "-offset", "0x08000000", "-o", w.dir.File("row.hex"), "-intel"}));
    ASSERT_NO_FATAL_FAILURE(RunTool("srec_cat", {w.strBin, "-binary", "-offset", "0x0800FFF1", "-o", w.dir.File("row.srec"), "-motorola"}));
    ASSERT_NO_FATAL_FAILURE(RunTool("srec_cat", {w.strBin, "-binary", "-o", w.dir.File("row.S19"), "-motorola", "-address-length=2"}));
    std::ofstream(w.dir.File("row.s")) << ".section .data\n.incbin \"row.bin\"\n";
    ASSERT_NO_FATAL_FAILURE(RunTool("as", {"-o", "row.o", "row.s"}, w.dir.Path()));
    ASSERT_NO_FATAL_FAILURE(RunTool("ld", {"-o", "row.elf", "-Tdata=0x20000", "-e", "0", "--build-id=none", "row.o"}, w.dir.Path()));
    for (const char* pszTarget : {"elf32-big", "elf32-little", "elf64-big", "elf64-little"}) {
        ASSERT_NO_FATAL_FAILURE(RunTool("objcopy", {"-I", "binary", "-O", pszTarget, "--change-section-address", ".data=0x8000",
                                                "row.bin", std::string(pszTarget) + ".axf"},
                                    w.dir.Path()));
    }
    for (const char* pszRow : {"row.hex", "row.srec", "row.S19", "row.elf", "elf32-big.axf", "elf32-little.axf",
                               "elf64-big.axf", "elf64-little.axf"}) {
        SCOPED_TRACE(pszRow);
        const std::string strRow = w.dir.File(pszRow);
        const CliRun run = w.Build(strRow, w.dir.File("out.img"), {"--manifest", w.dir.File("out.json"), "--force"});
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        EXPECT_TRUE(ReadAll(w.dir.File("out.img")) == expected);
        const nlohmann::json row = ReadJson(w.dir.File("out.json"))["rows"][2];
        EXPECT_EQ(row["size"], binRow["size"]);
        EXPECT_EQ(row["sha256"], binRow["sha256"]);
        EXPECT_EQ(row["crc32"], binRow["crc32"]);
        EXPECT_EQ(row["source_sha256"], Sha256Of(ReadAll(strRow)));
    }
}

// Pieces with gaps between them: the row is what srec_cat gives with the gaps filled with 0xFF,
// from the lowest address on.
TEST(CliRowFiles, GapsAreFilledAsSrecCatFillsThem)
{
    const CRowWorld w;
    WriteFile(w.dir.File("b.bin"), PatternBytes(3000, 5));
    for (const auto& [pszName, pszFormat] : {std::pair{"gaps.hex", "-intel"}, std::pair{"gaps.mot", "-motorola"}}) {
        SCOPED_TRACE(pszName);
        const std::string strRecords = w.dir.File(pszName);
        ASSERT_NO_FATAL_FAILURE(RunTool("srec_cat", {w.dir.File("b.bin"), "-binary", "-offset", "0x30123", w.strBin, "-binary",
                                                 "-offset", "0x100", "-o", strRecords, pszFormat}));
        ASSERT_NO_FATAL_FAILURE(RunTool("srec_cat", {"(", strRecords, pszFormat, "-fill", "0xFF", "-over", strRecords, pszFormat, ")",
                                                 "-offset", "-0x100", "-o", w.dir.File("filled.bin"), "-binary"}));
        ASSERT_EQ(w.Build(w.dir.File("filled.bin"), w.dir.File("filled.img"), {"--force"}).nExitCode, 0);
        const CliRun run = w.Build(strRecords, w.dir.File("records.img"), {"--force"});
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        EXPECT_TRUE(ReadAll(w.dir.File("records.img")) == ReadAll(w.dir.File("filled.img")));
    }
}

// inspect, verify and diff read an image written as HEX or S-record as the raw image it describes.
TEST(CliRowFiles, InspectVerifyAndDiffReadHexAndSRecordImagesAsTheRawImage)
{
    const CRowWorld w;
    const test::CCliLocale english(test::kEnglishLocale);
    const std::string strBin = w.dir.File("flash.bin");
    ASSERT_EQ(w.Build(w.strBin, strBin, {"--manifest", w.dir.File("flash-bin.json")}).nExitCode, 0);
    const CliRun inspectBin = RunCli({"inspect", "-p", "r220", strBin});
    const CliRun verifyBin = RunCli({"verify", strBin, "--manifest", w.dir.File("flash-bin.json")});
    ASSERT_EQ(inspectBin.nExitCode, 0) << inspectBin.strErr;
    ASSERT_EQ(verifyBin.nExitCode, 0) << verifyBin.strErr;
    const auto Named = [&](std::string strText, const std::string& strPath) {
        for (std::size_t n; (n = strText.find(strPath)) != std::string::npos;) {
            strText.replace(n, strPath.size(), "IMAGE");
        }
        return strText;
    };
    for (const auto& [pszFormat, pszName] : {std::pair{"hex", "flash.hex"}, std::pair{"srec", "flash.srec"}}) {
        SCOPED_TRACE(pszName);
        const std::string strImage = w.dir.File(pszName);
        const std::string strManifest = w.dir.File(std::string(pszName) + ".json");
        ASSERT_EQ(w.Build(w.strBin, strImage, {"--format", pszFormat, "--base", "0x08000000", "--manifest", strManifest}).nExitCode, 0);
        const CliRun inspect = RunCli({"inspect", "-p", "r220", strImage});
        EXPECT_EQ(inspect.nExitCode, 0);
        EXPECT_EQ(Named(inspect.strOut, strImage), Named(inspectBin.strOut, strBin));
        for (const std::string& strWith : {strManifest, w.dir.File("flash-bin.json")}) {
            const CliRun verify = RunCli({"verify", strImage, "--manifest", strWith});
            EXPECT_EQ(verify.nExitCode, 0) << verify.strErr;
            EXPECT_EQ(Named(verify.strOut, strImage), Named(verifyBin.strOut, strBin));
        }
        const CliRun diff = RunCli({"diff", strBin, strImage});
        EXPECT_EQ(diff.nExitCode, 0) << diff.strOut << diff.strErr;
    }
    // A HEX image with a fault is refused as unreadable, naming the line.
    std::string strText;
    for (std::uint8_t b : ReadAll(w.dir.File("flash.hex"))) {
        strText.push_back(static_cast<char>(b));
    }
    const std::size_t nLine3 = strText.find('\n', strText.find('\n') + 1) + 1;
    strText[nLine3 + 9] = strText[nLine3 + 9] == 'F' ? '0' : 'F';
    WriteFile(w.dir.File("bad.hex"), Bytes(strText.begin(), strText.end()));
    const CliRun bad = RunCli({"inspect", "-p", "r220", w.dir.File("bad.hex")});
    EXPECT_EQ(bad.nExitCode, 2);
    EXPECT_NE(bad.strErr.find("bad.hex line 3: checksum"), std::string::npos) << bad.strErr;
    EXPECT_NE(bad.strErr.find("[records-checksum]"), std::string::npos) << bad.strErr;
}

// A row file that its reader refuses stops the build with the reader's message, in the window's
// language too, and writes nothing.
TEST(CliRowFiles, ARefusedRowFileStopsTheBuildNamingTheLine)
{
    const CRowWorld w;
    const std::string strRow = w.dir.File("row.hex");
    const std::string strText = ":0200000400F00A\n:02001000AABB88\n:0100120011DC\n";  // the second sum is off by one
    WriteFile(strRow, Bytes(strText.begin(), strText.end()));
    const CliRun chinese = w.Build(strRow, w.dir.File("out.img"));
    EXPECT_EQ(chinese.nExitCode, 2);
    EXPECT_NE(chinese.strErr.find("第 2 行: 校验和为 0x88"), std::string::npos) << chinese.strErr;
    {
        const test::CCliLocale english(test::kEnglishLocale);
        const CliRun run = w.Build(strRow, w.dir.File("out.img"));
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(test::WithoutCodes(run.strErr),
                  test::CliErrorLine(strRow + " line 2: checksum 0x88, the record's bytes give 0x89"));
    }
    EXPECT_FALSE(std::filesystem::exists(w.dir.File("out.img")));
}

}  // namespace
}  // namespace corva
