#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// Programming files that leave erased blocks out, read back by srec_cat (Debian package srecord), a
// reader written elsewhere: POSIX only, as the other record read-back tests.
namespace corva {
namespace {

using test::CliRun;
using test::ReadAll;
using test::RunCli;

constexpr std::uint64_t kBlock = 4096;
constexpr std::uint32_t kBase = 0x08000000;

CliRun RunSrecCat(const std::vector<std::string>& args)
{
    try {
        return test::RunProgram("srec_cat", args);
    } catch (const std::runtime_error&) {
        ADD_FAILURE() << "srec_cat cannot be started: install the Debian package srecord (scripts/install-deps.sh)";
        return {};
    }
}

struct DataRecord {
    std::uint64_t nAddress;
    std::uint64_t nCount;
};

// The data records of a HEX (types 00 and 04) or S-record (S3) file, with their full addresses.
std::vector<DataRecord> DataRecords(const std::string& strText, bool bHex)
{
    std::vector<DataRecord> records;
    std::istringstream in(strText);
    std::uint64_t nUpper = 0;
    for (std::string strLine; std::getline(in, strLine);) {
        const auto Hex = [&](std::size_t nAt, std::size_t nDigits) { return std::stoull(strLine.substr(nAt, nDigits), nullptr, 16); };
        if (bHex && strLine.compare(7, 2, "04") == 0) {
            nUpper = Hex(9, 4) << 16;
        } else if (bHex && strLine.compare(7, 2, "00") == 0) {
            records.push_back({nUpper + Hex(3, 4), Hex(1, 2)});
        } else if (!bHex && strLine.compare(0, 2, "S3") == 0) {
            records.push_back({Hex(4, 8), Hex(2, 2) - 5});
        }
    }
    return records;
}

bool AllErased(const std::vector<std::uint8_t>& image, std::uint64_t nStart, std::uint64_t nEnd)
{
    for (std::uint64_t i = nStart; i < nEnd && i < image.size(); ++i) {
        if (image[i] != 0xFF) {
            return false;
        }
    }
    return true;
}

// Three rows, the second opening with two erased blocks of its own, and a gap of erased blocks
// before the third: the raw image and the same build in records that leave those blocks out.
struct ErasedBuild {
    test::CTempDir dir;
    std::vector<std::string> rows;

    ErasedBuild()
    {
        std::vector<std::uint8_t> second(2 * kBlock, 0xFF);
        const std::vector<std::uint8_t> tail = test::PatternBytes(3000, 2);
        second.insert(second.end(), tail.begin(), tail.end());
        rows = {test::WriteFile(dir.File("a.bin"), test::PatternBytes(5000, 1)), test::WriteFile(dir.File("b.bin"), second),
                test::WriteFile(dir.File("c.bin"), test::PatternBytes(3001, 3))};
    }

    std::vector<std::string> Args(const std::string& strOut, std::vector<std::string> extra) const
    {
        std::vector<std::string> args = {"build", "-p", "r220", "-a", "4096", "--offset", "3=0x20000", "--pad-to", "0x40000"};
        args.insert(args.end(), rows.begin(), rows.end());
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"-o", strOut});
        return args;
    }
};

TEST(CliSkipErased, RecordsLeaveOutExactlyTheErasedBlocksAndTheMapListsThem)
{
    const test::CCliLocale locale(test::kEnglishLocale);
    ASSERT_EQ(RunSrecCat({"-VERSION"}).nExitCode, 0);
    const ErasedBuild build;
    const std::string strRaw = build.dir.File("flash.bin");
    ASSERT_EQ(RunCli(build.Args(strRaw, {})).nExitCode, 0);
    const std::vector<std::uint8_t> raw = ReadAll(strRaw);
    ASSERT_EQ(raw.size(), 0x40000U);

    for (const char* pszFormat : {"hex", "srec"}) {
        SCOPED_TRACE(pszFormat);
        const bool bHex = std::string(pszFormat) == "hex";
        const std::string strFile = build.dir.File(std::string("flash.") + pszFormat);
        const std::string strMap = build.dir.File("erase.json");
        const std::string strManifest = build.dir.File("flash.json");
        const CliRun run = RunCli(build.Args(strFile, {"--format", pszFormat, "--base", FormatText("0x%X", kBase),
                                                       "--skip-erased", "4096", "--erase-map", strMap,
                                                       "--manifest-out", strManifest}));
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;

        // The records with the 0xFF fill are the padded raw image.
        const std::string strBack = build.dir.File("back.bin");
        std::vector<std::string> args = {strFile};
        if (bHex) {
            args.push_back("-intel");
        }
        args.insert(args.end(), {"-offset", FormatText("-0x%X", kBase), "-fill", "0xFF", "0", "0x40000", "-o", strBack, "-binary"});
        const CliRun back = RunSrecCat(args);
        ASSERT_EQ(back.nExitCode, 0) << back.strErr;
        EXPECT_TRUE(ReadAll(strBack) == raw);

        // No data record lies in a block that holds only 0xFF; every other block has its records.
        const std::vector<std::uint8_t> text = ReadAll(strFile);
        std::vector<bool> covered(raw.size() / kBlock, false);
        std::uint64_t nCarried = 0;
        for (const DataRecord& record : DataRecords(std::string(text.begin(), text.end()), bHex)) {
            const std::uint64_t nOffset = record.nAddress - kBase;
            EXPECT_FALSE(AllErased(raw, nOffset / kBlock * kBlock, (nOffset / kBlock + 1) * kBlock)) << nOffset;
            covered[nOffset / kBlock] = true;
            nCarried += record.nCount;
        }
        std::vector<std::uint64_t> erasedBlocks;
        std::vector<std::uint64_t> writtenBlocks;
        for (std::uint64_t n = 0; n < covered.size(); ++n) {
            const bool bErased = AllErased(raw, n * kBlock, (n + 1) * kBlock);
            EXPECT_NE(covered[n], bErased) << "block " << n;
            (bErased ? erasedBlocks : writtenBlocks).push_back(kBase + n * kBlock);
        }
        // The second row's own erased blocks are left out as well as the gaps.
        ASSERT_GE(erasedBlocks.size(), 3U);

        // The map lists exactly those blocks, in runs, with the manifest's hash.
        const auto map = nlohmann::json::parse(ReadAll(strMap));
        const auto manifest = nlohmann::json::parse(ReadAll(strManifest));
        const auto BlocksOf = [&](const nlohmann::json& runs) {
            std::vector<std::uint64_t> blocks;
            for (const auto& item : runs) {
                for (std::uint64_t a = item["start"]; a < item["end"].get<std::uint64_t>(); a += kBlock) {
                    blocks.push_back(a);
                }
            }
            return blocks;
        };
        EXPECT_EQ(BlocksOf(map["erase"]), erasedBlocks);
        EXPECT_EQ(BlocksOf(map["program"]), writtenBlocks);
        EXPECT_EQ(map["image_sha256"], manifest["image"]["sha256"]);
        EXPECT_EQ(map["carried_bytes"], nCarried);
        EXPECT_EQ(manifest["skip_erased"]["carried_bytes"], nCarried);
        EXPECT_EQ(manifest["skip_erased"]["length"], raw.size());
        EXPECT_NE(run.strOut.find(FormatText("carries %llu of the image's %llu bytes", static_cast<unsigned long long>(nCarried),
                                             static_cast<unsigned long long>(raw.size()))),
                  std::string::npos)
            << run.strOut;
    }
}

// A flash of 64 MiB with little written: the file holds the written blocks and nothing else.
TEST(CliSkipErased, ALargeMostlyErasedImageCarriesOnlyItsWrittenBlocks)
{
    const ErasedBuild build;
    const std::string strHex = build.dir.File("flash.hex");
    std::vector<std::string> args = build.Args(strHex, {"--format", "hex", "--skip-erased", "4096"});
    args[8] = "64M";  // the padding
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    const std::vector<std::uint8_t> text = ReadAll(strHex);
    const std::vector<DataRecord> records = DataRecords(std::string(text.begin(), text.end()), true);
    std::uint64_t nCarried = 0;
    std::uint64_t nHighest = 0;
    for (const DataRecord& record : records) {
        nCarried += record.nCount;
        nHighest = std::max(nHighest, record.nAddress + record.nCount);
    }
    // Rows 1 and 2 take three blocks (two of row 2's are erased), row 3 one, the 63 MiB and more
    // of padding none: four blocks in all, inside the first 256 KiB.
    EXPECT_EQ(nCarried, 4 * kBlock);
    EXPECT_LE(nHighest, 0x40000U);
    EXPECT_LT(text.size(), 64U << 10);
}

TEST(CliSkipErased, BadBlockSizesAndMisusedOptionsAreUsageErrors)
{
    const test::CCliLocale locale(test::kEnglishLocale);
    const ErasedBuild build;
    const std::string strOut = build.dir.File("flash.hex");
    const struct {
        std::vector<std::string> extra;
        const char* pszCode;
    } kCases[] = {
        {{"--format", "hex", "--skip-erased", "128"}, "bad-erase-block"},
        {{"--format", "hex", "--skip-erased", "3000"}, "bad-erase-block"},
        {{"--format", "hex", "--skip-erased", "2M"}, "bad-erase-block"},
        {{"--format", "srec", "--skip-erased", "0"}, "bad-erase-block"},
        {{"--skip-erased", "4096"}, "skip-erased-needs-records"},
        {{"--format", "bin", "--skip-erased", "4096"}, "skip-erased-needs-records"},
        {{"--format", "hex", "--erase-map", build.dir.File("map.json")}, "erase-map-needs-skip"},
    };
    for (const auto& c : kCases) {
        const CliRun run = RunCli(build.Args(strOut, c.extra));
        SCOPED_TRACE(c.extra[c.extra.size() - 1]);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_NE(run.strErr.find(std::string("[") + c.pszCode + "]"), std::string::npos) << run.strErr;
        EXPECT_FALSE(std::filesystem::exists(strOut));
    }
    // The smallest and the largest block sizes are taken.
    for (const char* pszSize : {"256", "1M"}) {
        EXPECT_EQ(RunCli(build.Args(strOut, {"--format", "hex", "--skip-erased", pszSize})).nExitCode, 0) << pszSize;
    }
}

}  // namespace
}  // namespace corva
