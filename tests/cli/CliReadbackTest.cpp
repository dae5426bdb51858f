#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::RunCli;

constexpr std::size_t kDumpLength = 0x80000;

// A build programmed from a HEX file that leaves erased blocks out, its manifest, and dumps of
// a whole chip read back from boards: the raw image at the start, 0xFF after it.
struct ReadbackFixture {
    test::CTempDir dir;
    std::string strManifest = dir.File("flash.json");
    std::vector<std::uint8_t> image;
    std::vector<std::string> rows = {test::MakeFile(dir.File("a.bin"), 5000, 0x11111111, 1),
                                     test::MakeFile(dir.File("b.bin"), 3000, 0x22222222, 2),
                                     test::MakeFile(dir.File("c.bin"), 3000, 0x33333333, 3)};

    ReadbackFixture()
    {
        std::vector<std::string> build = {"build", "-p", "r220", "-a", "4096", "--offset", "3=0x20000"};
        build.insert(build.end(), rows.begin(), rows.end());
        std::vector<std::string> raw = build;
        raw.insert(raw.end(), {"-o", dir.File("flash.bin")});
        EXPECT_EQ(RunCli(raw).nExitCode, 0);
        image = test::ReadAll(dir.File("flash.bin"));
        build.insert(build.end(), {"--format", "hex", "--skip-erased", "4096", "--pad-to", "256K", "-o",
                                   dir.File("flash.hex"), "--manifest-out", strManifest});
        EXPECT_EQ(RunCli(build).nExitCode, 0);
    }

    std::vector<std::uint8_t> Dump(std::size_t nBase = 0) const
    {
        std::vector<std::uint8_t> dump(kDumpLength, 0xFF);
        std::fill(dump.begin(), dump.begin() + static_cast<std::ptrdiff_t>(nBase), 0x5A);
        std::copy(image.begin(), image.end(), dump.begin() + static_cast<std::ptrdiff_t>(nBase));
        return dump;
    }

    CliRun Verify(const std::vector<std::uint8_t>& dump, std::vector<std::string> extra) const
    {
        const std::string strDump = test::WriteFile(dir.File("dump.bin"), dump);
        std::vector<std::string> args = {"verify", strDump, "--manifest", strManifest, "--readback"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }
};

// Offsets in the fixture's image: row 2 starts at 0x2000, row 3 at 0x20000 and ends 0x20BB8.
constexpr std::size_t kInRow2 = 0x2100;
constexpr std::size_t kTail = 0x30000;

TEST(CliReadback, DumpsPassOrFailByTheImageTheTailAndTheIgnoredRegions)
{
    const test::CCliLocale locale(test::kEnglishLocale);
    const ReadbackFixture fixture;
    ASSERT_FALSE(fixture.image.empty());
    const auto Changed = [&](std::vector<std::size_t> offsets, std::size_t nBase = 0) {
        std::vector<std::uint8_t> dump = fixture.Dump(nBase);
        for (std::size_t n : offsets) {
            dump[nBase + n] ^= 0x5A;
        }
        return dump;
    };
    const struct {
        const char* pszWhat;
        std::vector<std::uint8_t> dump;
        std::vector<std::string> extra;
        int nExit;
        const char* pszSaid;
    } kCases[] = {
        {"as programmed", fixture.Dump(), {}, 0, "identical to the expected image"},
        {"settings written inside the ignored regions", Changed({kInRow2, kInRow2 + 0xFF, kTail + 4}),
         {"--ignore", "0x2100+256", "--ignore", "0x30000+4K"}, 0, "all 0xFF"},
        {"one byte outside them", Changed({kInRow2 + 0x100}), {"--ignore", "0x2100+256"}, 1,
         "first difference at 0x00002200 in row 2"},
        {"a tail that is not erased", Changed({kTail}), {}, 1, "1 of "},
        {"the same, any tail", Changed({kTail}), {"--tail", "any"}, 0, "not checked (--tail any)"},
        {"after a bootloader, at its base", fixture.Dump(0x10000), {"--base", "0x10000"}, 0, "at 0x00010000"},
        {"after a bootloader, without its base", fixture.Dump(0x10000), {}, 1, "first difference at 0x00000000"},
        {"ignored regions hold at the base too", Changed({kInRow2}, 0x10000), {"--base", "64K", "--ignore", "0x12100+1"}, 0,
         "identical to the expected image"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        const CliRun run = fixture.Verify(c.dump, c.extra);
        EXPECT_EQ(run.nExitCode, c.nExit) << run.strOut << run.strErr;
        EXPECT_NE(run.strOut.find(c.pszSaid), std::string::npos) << run.strOut;
    }
}

TEST(CliReadback, JsonNamesTheRowAndTheTail)
{
    const ReadbackFixture fixture;
    std::vector<std::uint8_t> dump = fixture.Dump();
    dump[0x20010] ^= 1;  // row 3
    dump[kTail + 7] = 0;
    const CliRun run = fixture.Verify(dump, {"--json"});
    ASSERT_EQ(run.nExitCode, 1) << run.strErr;
    const auto json = nlohmann::json::parse(run.strOut);
    EXPECT_EQ(json["ok"], false);
    EXPECT_EQ(json["first"]["where"], "row 3");
    EXPECT_EQ(json["first"]["address"], 0x20010);
    EXPECT_EQ(json["readback"]["tail_not_erased"], 1);
    EXPECT_EQ(json["readback"]["tail_first"], kTail + 7);
    EXPECT_EQ(json["readback"]["tail_start"], fixture.image.size());
}

TEST(CliReadback, BadReadbackOptionsAreUsageErrors)
{
    const test::CCliLocale locale(test::kEnglishLocale);
    const ReadbackFixture fixture;
    const struct {
        std::vector<std::string> extra;
        const char* pszSaid;
    } kCases[] = {
        {{"--ignore", "0x1000"}, "[bad-ignore-region]"},
        {{"--ignore", "0x1000+0"}, "[bad-ignore-region]"},
        {{"--ignore", "+16"}, "[bad-ignore-region]"},
        {{"--ignore", "lots+16"}, "[bad-size]"},
        {{"--tail", "zero"}, "[unknown-tail]"},
        {{"--base", "-1"}, "[bad-size]"},
    };
    for (const auto& c : kCases) {
        const CliRun run = fixture.Verify(fixture.Dump(), c.extra);
        EXPECT_EQ(run.nExitCode, 2) << c.extra.back();
        EXPECT_NE(run.strErr.find(c.pszSaid), std::string::npos) << run.strErr;
    }
    // Readback options belong to a readback; a readback needs a manifest.
    const std::string strDump = test::WriteFile(fixture.dir.File("dump.bin"), fixture.Dump());
    EXPECT_EQ(RunCli({"verify", strDump, "--manifest", fixture.strManifest, "--tail", "any"}).nExitCode, 2);
    EXPECT_EQ(RunCli({"verify", strDump, "--project", fixture.dir.File("p.json"), "--readback"}).nExitCode, 2);
    // Row files moved away: nothing to compare the dump with.
    std::filesystem::rename(fixture.rows[1], fixture.dir.File("moved.bin"));
    const CliRun run = fixture.Verify(fixture.Dump(), {});
    EXPECT_EQ(run.nExitCode, 2);
    EXPECT_NE(run.strErr.find("[readback-needs-rows]"), std::string::npos) << run.strErr;
}

}  // namespace
}  // namespace corva
