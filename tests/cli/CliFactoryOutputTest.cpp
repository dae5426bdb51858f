#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "tests/cli/CliPlatformBuilds.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::CPlatformBuildFiles;
using test::PlatformBuild;
using test::PlatformBuilds;
using test::ReadAll;
using test::RunCli;
using ULL = unsigned long long;

std::string ErrorLine(const std::string& strText)
{
    return FormatText(texts::kFmtCliError, strText.c_str());
}

std::string LargerThanPadLine(std::uint64_t nFile, std::uint64_t nPad)
{
    return ErrorLine(FormatText(texts::kFmtImageLargerThanPad, static_cast<ULL>(nFile), static_cast<ULL>(nFile),
                                static_cast<ULL>(nPad), static_cast<ULL>(nPad)));
}

std::string PastAddressSpaceLine(std::uint32_t dwBase, std::uint64_t nLength)
{
    return ErrorLine(FormatText(texts::kFmtPastRecordAddressSpace, static_cast<ULL>(dwBase), static_cast<ULL>(nLength),
                                static_cast<ULL>(nLength), static_cast<ULL>(dwBase + nLength), 1ULL << 32));
}

// The padding comes after the image and, on R260, after the checksum of the image: the bytes
// before it are the unpadded build's, the checksum still covers exactly the image, and every
// byte after it is 0xFF. A pad of exactly the file's length adds nothing.
TEST(CliFactoryOutput, PadToFillsWithFFAfterTheImageAndItsChecksumOnEveryPlatform)
{
    const char* const kPads[] = {"4M", "0x50000", "1m", "100000"};
    ASSERT_EQ(std::size(kPads), PlatformBuilds().size());
    const std::uint64_t kPadBytes[] = {4ULL << 20, 0x50000, 1ULL << 20, 100000};
    for (std::size_t i = 0; i < PlatformBuilds().size(); ++i) {
        const PlatformBuild& build = PlatformBuilds()[i];
        SCOPED_TRACE(build.pszName);
        const CPlatformBuildFiles files(build);
        const std::vector<std::uint8_t> plain = files.PlainImage();
        ASSERT_GT(plain.size(), 8U);
        const std::size_t nImage = plain.size() - (build.bChecksum ? 4 : 0);
        if (build.bChecksum) {
            EXPECT_EQ(test::WordAt(plain, nImage), BlockCrc32(plain.data(), static_cast<std::uint32_t>(nImage)));
        }

        const std::string strPadded = files.Dir().File("padded.bin");
        const CliRun run = RunCli(files.Args(strPadded, {"--pad-to", kPads[i]}));
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        EXPECT_EQ(run.strOut, std::string(texts::kMsgOutputDone) + "\n");
        const std::vector<std::uint8_t> padded = ReadAll(strPadded);
        ASSERT_EQ(padded.size(), kPadBytes[i]);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), padded.begin()));
        if (build.bChecksum) {
            EXPECT_EQ(test::WordAt(padded, nImage), BlockCrc32(padded.data(), static_cast<std::uint32_t>(nImage)));
        }
        EXPECT_EQ(std::count(padded.begin() + static_cast<std::ptrdiff_t>(plain.size()), padded.end(), 0xFF),
                  static_cast<std::ptrdiff_t>(padded.size() - plain.size()));

        const std::string strExact = files.Dir().File("exact.bin");
        const CliRun exact = RunCli(files.Args(strExact, {"--pad-to", std::to_string(plain.size())}));
        ASSERT_EQ(exact.nExitCode, 0) << exact.strErr;
        EXPECT_TRUE(ReadAll(strExact) == plain);
    }
}

// One byte too small, the checksum counted: refused with both numbers before anything is
// written, so an existing output stays as it was and no temporary file is left beside it. A base
// that puts the end of a HEX or S-record file past 4 GiB is refused the same way.
TEST(CliFactoryOutput, AnImageLargerThanThePadOrPast4GiBIsRefusedBeforeAnythingIsWritten)
{
    for (const PlatformBuild& build : PlatformBuilds()) {
        SCOPED_TRACE(build.pszName);
        const CPlatformBuildFiles files(build);
        const std::vector<std::uint8_t> plain = files.PlainImage();
        const std::string strOut = test::WriteFile(files.Dir().File("flash.bin"), {1, 2, 3});
        const auto namesBefore = test::FolderNames(files.Dir().Path());
        const std::uint64_t nFile = plain.size();

        struct Case {
            std::vector<std::string> extra;
            std::string strExpected;
        };
        const Case kCases[] = {
            {{"--pad-to", std::to_string(nFile - 1)}, LargerThanPadLine(nFile, nFile - 1)},
            {{"--pad-to", "0", "--format", "hex"}, LargerThanPadLine(nFile, 0)},
            {{"--format", "hex", "--base", FormatText("0x%llX", (1ULL << 32) - nFile + 1)},
             PastAddressSpaceLine(static_cast<std::uint32_t>((1ULL << 32) - nFile + 1), nFile)},
            {{"--format", "srec", "--base", "0xFFF00001", "--pad-to", "1M"}, PastAddressSpaceLine(0xFFF00001, 1ULL << 20)},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.strExpected);
            const CliRun run = RunCli(files.Args(strOut, c.extra));
            EXPECT_EQ(run.nExitCode, 2);
            EXPECT_EQ(test::WithoutCodes(run.strErr), c.strExpected);
            EXPECT_EQ(run.strOut, "");
            EXPECT_TRUE(ReadAll(strOut) == std::vector<std::uint8_t>({1, 2, 3}));
            EXPECT_EQ(test::FolderNames(files.Dir().Path()), namesBefore);
        }
    }
}

// Sizes are bytes in decimal or hexadecimal, or decimal with K or M as binary multiples, up to
// 4 GiB. Those too large to write here are shown accepted by the address check that follows.
TEST(CliFactoryOutput, PadSizesReadAsDecimalHexOrBinaryMultiples)
{
    struct Case {
        const char* pszText;
        std::uint64_t nBytes;  // 0: refused as no size
    };
    const Case kCases[] = {
        {"40000", 40000},
        {"0x9c40", 40000},
        {"0X9C40", 40000},
        {"40K", 40960},
        {"40k", 40960},
        {"1M", 1ULL << 20},
        {"2m", 2ULL << 20},
        {"0040K", 40960},
        {"4096M", 1ULL << 32},
        {"4194304K", 1ULL << 32},
        {"0x100000000", 1ULL << 32},
        {"4097M", 0},
        {"4194305K", 0},
        {"0x100000001", 0},
        {"99999999999999999999999", 0},
        {"4G", 0},
        {"1MB", 0},
        {"1.5M", 0},
        {"0x10K", 0},
        {"-1", 0},
        {"+16", 0},
        {"16 K", 0},
        {"K", 0},
        {"0x", 0},
        {"", 0},
    };
    const PlatformBuild& build = PlatformBuilds()[1];
    const CPlatformBuildFiles files(build);
    const std::string strOut = files.Dir().File("flash.bin");
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("'") + c.pszText + "'");
        std::filesystem::remove(strOut);
        if (c.nBytes > (1ULL << 30)) {
            // A base of 1 moves the end of the records one byte past 4 GiB.
            const CliRun run = RunCli(files.Args(strOut, {"--pad-to", c.pszText, "--format", "hex", "--base", "1"}));
            EXPECT_EQ(run.nExitCode, 2);
            EXPECT_EQ(test::WithoutCodes(run.strErr), PastAddressSpaceLine(1, c.nBytes));
        } else if (c.nBytes > 0) {
            const CliRun run = RunCli(files.Args(strOut, {"--pad-to", c.pszText}));
            EXPECT_EQ(run.nExitCode, 0) << run.strErr;
            EXPECT_EQ(std::filesystem::file_size(strOut), c.nBytes);
        } else {
            const CliRun run = RunCli(files.Args(strOut, {"--pad-to", c.pszText}));
            EXPECT_EQ(run.nExitCode, 2);
            EXPECT_EQ(test::WithoutCodes(run.strErr), ErrorLine(FormatText(texts::kFmtCliBadSize.pszEnglish, "--pad-to", c.pszText)));
        }
        if (c.nBytes == 0 || c.nBytes > (1ULL << 30)) {
            EXPECT_FALSE(std::filesystem::exists(strOut));
        }
    }
}

}  // namespace
}  // namespace corva
