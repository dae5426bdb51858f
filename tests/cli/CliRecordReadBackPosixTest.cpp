#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "tests/cli/CliPlatformBuilds.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// HEX and S-record files are read back by srec_cat (Debian package srecord), a reader written
// elsewhere; it is a Linux program, so these tests are built on POSIX only, and there its absence
// fails them.
namespace corva {
namespace {

using test::CliRun;
using test::CPlatformBuildFiles;
using test::PlatformBuild;
using test::PlatformBuilds;
using test::ReadAll;
using test::RunCli;
using test::RunProgram;

constexpr char kSrecCat[] = "srec_cat";

CliRun RunSrecCat(const std::vector<std::string>& args)
{
    try {
        return RunProgram(kSrecCat, args);
    } catch (const std::runtime_error&) {
        ADD_FAILURE() << "srec_cat cannot be started: install the Debian package srecord (scripts/install-deps.sh)";
        return {};
    }
}

std::vector<std::string> Lines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::istringstream in(strText);
    for (std::string strLine; std::getline(in, strLine);) {
        lines.push_back(strLine);
    }
    return lines;
}

struct RecordCase {
    const char* pszBuild;
    const char* pszFormat;  // "hex" or "srec"
    std::uint32_t dwBase;
    const char* pszPad;  // nullptr: no padding
};

// Every line is a record of the format with CR LF; data records carry at most 32 bytes and start
// at multiples of 32 in the programmer's space except the first, so their count follows from the
// base and the length. The end record closes the file.
void ExpectRecordShape(const RecordCase& c, const std::string& strText, std::uint64_t nLength)
{
    const bool bHex = std::string(c.pszFormat) == "hex";
    const std::vector<std::string> lines = Lines(strText);
    ASSERT_GE(lines.size(), 2U);
    std::uint64_t nDataRecords = 0;
    std::uint64_t nDataBytes = 0;
    for (const std::string& strLine : lines) {
        ASSERT_FALSE(strLine.empty());
        ASSERT_EQ(strLine.back(), '\r') << strLine;
        const bool bData = bHex ? strLine.compare(7, 2, "00") == 0 : strLine.compare(0, 2, "S3") == 0;
        if (bData) {
            const auto nCount = std::stoul(strLine.substr(bHex ? 1 : 2, 2), nullptr, 16) - (bHex ? 0 : 5);
            EXPECT_LE(nCount, 32U) << strLine;
            ++nDataRecords;
            nDataBytes += nCount;
        }
    }
    const std::uint64_t nEnd = c.dwBase + nLength;
    EXPECT_EQ(nDataBytes, nLength);
    EXPECT_EQ(nDataRecords, (nEnd - 1) / 32 - c.dwBase / 32 + 1);
    if (bHex) {
        EXPECT_EQ(lines.front().substr(0, 13), FormatText(":02000004%04X", c.dwBase >> 16));
        EXPECT_EQ(lines.back(), ":00000001FF\r");
    } else {
        EXPECT_EQ(lines.front(), "S0030000FC\r");
        EXPECT_EQ(lines.back().substr(0, 12), FormatText("S705%08X", c.dwBase));
    }
}

TEST(CliRecordReadBack, HexAndSRecordFilesReadBackBySrecCatAreTheBinaryImage)
{
    const RecordCase kCases[] = {
        {"r220", "hex", 0, nullptr},
        {"r220", "srec", 0, nullptr},
        // Not on a line boundary, and across 64 KiB segments.
        {"r220", "hex", 0x0800FFF1, "0x12000"},
        {"r220", "srec", 0x0800FFF1, "0x12000"},
        {"r200", "hex", 0x08000000, "4M"},
        {"r260-normal", "srec", 0x08000000, "3M"},
        {"r260-mcu-only", "hex", 0x20000000, nullptr},
        // The last byte at the last address.
        {"r260-mcu-only", "srec", 0xFFF00000, "1M"},
        {"r260-mcu-only", "hex", 0xFFF00000, "1M"},
    };
    ASSERT_EQ(RunSrecCat({"-VERSION"}).nExitCode, 0);
    for (const RecordCase& c : kCases) {
        SCOPED_TRACE(FormatText("%s %s base 0x%X pad %s", c.pszBuild, c.pszFormat, c.dwBase, c.pszPad ? c.pszPad : "-"));
        const PlatformBuild& build = *std::find_if(PlatformBuilds().begin(), PlatformBuilds().end(),
                                                   [&](const PlatformBuild& b) { return std::string(b.pszName) == c.pszBuild; });
        const CPlatformBuildFiles files(build);
        std::vector<std::string> pad;
        if (c.pszPad) {
            pad = {"--pad-to", c.pszPad};
        }
        const std::string strBinary = files.Dir().File("flash.bin");
        ASSERT_EQ(RunCli(files.Args(strBinary, pad)).nExitCode, 0);
        const std::vector<std::uint8_t> binary = ReadAll(strBinary);

        const std::string strRecords = files.Dir().File(std::string("flash.") + c.pszFormat);
        std::vector<std::string> extra = pad;
        extra.insert(extra.end(), {"--format", c.pszFormat, "--base", FormatText("0x%X", c.dwBase)});
        const CliRun run = RunCli(files.Args(strRecords, extra));
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        const std::vector<std::uint8_t> records = ReadAll(strRecords);
        ExpectRecordShape(c, std::string(records.begin(), records.end()), binary.size());

        const std::string strBack = files.Dir().File("back.bin");
        std::vector<std::string> args = {strRecords};
        if (std::string(c.pszFormat) == "hex") {
            args.push_back("-intel");
        }
        if (c.dwBase != 0) {
            args.insert(args.end(), {"-offset", FormatText("-0x%X", c.dwBase)});
        }
        args.insert(args.end(), {"-o", strBack, "-binary"});
        const CliRun back = RunSrecCat(args);
        ASSERT_EQ(back.nExitCode, 0) << back.strErr;
        EXPECT_EQ(back.strErr, "");
        EXPECT_TRUE(ReadAll(strBack) == binary);
    }
}

// The records go through the same temporary file as the image: a write that fails leaves the
// output as it was and nothing beside it.
TEST(CliRecordReadBack, ARecordFileThatCannotBeWrittenLeavesTheOutputAsItWas)
{
    const CPlatformBuildFiles files(PlatformBuilds()[1]);
    const std::string strOut = test::WriteFile(files.Dir().File("flash.hex"), {1, 2, 3});
    const auto namesBefore = test::FolderNames(files.Dir().Path());
    CliRun run;
    {
        const test::CFileSizeLimit limit(256 << 10);
        run = RunCli(files.Args(strOut, {"--format", "hex", "--pad-to", "1M"}));
    }
    EXPECT_EQ(run.nExitCode, 2);
    EXPECT_NE(run.strErr.find(strOut), std::string::npos) << run.strErr;
    EXPECT_TRUE(ReadAll(strOut) == std::vector<std::uint8_t>({1, 2, 3}));
    EXPECT_EQ(test::FolderNames(files.Dir().Path()), namesBefore);
}

}  // namespace
}  // namespace corva
