#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::CTempDir;
using test::RunCli;

// The text when it is exactly one line, ended by its line feed; otherwise nothing.
std::string OneLine(const std::string& strText)
{
    // The count is tested first, so back() is not reached for an empty text. A caller compares the
    // result with the text itself: two lines, or one without its line feed, give "" and differ
    // from it.
    return std::count(strText.begin(), strText.end(), '\n') == 1 && strText.back() == '\n' ? strText : "";
}

TEST(CliUsage, BadInputIsOneLineExitTwoAndWritesNothing)
{
    // The English texts of bad input.
    const test::CCliLocale english(test::kEnglishLocale);
    CTempDir dir;
    const std::string strA = test::MakeFile(dir.File("a b.bin"), 0x100, 1);
    const std::string strOut = dir.File("out.bin");
    const auto Project = [&](const std::string& strName, const std::string& strText) {
        return test::WriteFile(dir.File(strName), std::vector<std::uint8_t>(strText.begin(), strText.end()));
    };
    const std::string strBadJson = Project("bad.json", "{\n  \"platform\": \"r200\",\n  \"rows\": [ }\n");
    const std::string strUnknownKey = Project("key.json", R"({"platform": "r200", "alignment": 8})");
    const std::string strUnknownRowKey = Project("rowkey.json", R"({"rows": [{"file": "a b.bin", "ofset": 16}]})");
    const std::string strWrongType = Project("type.json", R"({"align": true})");
    const std::string strOverflow = Project("overflow.json", R"({"rows": [{"file": "a b.bin", "offset": 1e400}]})");
    const std::string strDuplicate = Project("twice.json", R"({"platform": "r260", "rows": [], "platform": "r200"})");
    const std::string strNul = Project("zero.json", R"({"platform": "r200\u0000x", "rows": [{"file": "a b.bin"}]})");
    const std::string strUtf16 = Project("utf16.json", std::string("\xFF\xFE{\0}\0", 6));
    const std::string strLineFeed = Project("feed.json", R"({"rows": [{"file": "a\nb.bin"}]})");

    struct Case {
        std::vector<std::string> args;
        const char* pszExpected;  // part of the one error line
    };
    const std::vector<std::string> nineFiles(9, strA);
    const Case kCases[] = {
        {{"build", strA, "-p", "r300", "-o", strOut}, "unknown platform 'r300'"},
        {{"build", strA, "-m", "turbo", "-o", strOut}, "unknown packing mode 'turbo'"},
        {{"build", strA, "--sysinfo-addr", "0x3C00G", "-o", strOut}, "--sysinfo-addr: '0x3C00G' is not a 32-bit number"},
        {{"build", strA, "--sysinfo-gap", "0x100000000", "-o", strOut}, "'0x100000000' is not a 32-bit number"},
        {{"build", strA, "-a", "eight", "-o", strOut}, "--align: 'eight' is not a decimal number"},
        {{"build", strA, "--offset", "2", "-o", strOut}, "'2' is not ROW=X"},
        {{"build", strA, "--offset", "9=0x100", "-o", strOut}, "'9=0x100' is not ROW=X"},
        {{"build", strA, "--offset", "2=0x100", "-o", strOut}, "--offset 2: the build has 1 rows"},
        {{"build", strA, dir.File("none.bin"), "-o", strOut}, "FILE: no such file: "},
        {{"build", strA, dir.Path().string(), "-o", strOut}, "FILE: not a file that can be read: "},
        {{"inspect", dir.Path().string(), "-p", "r200"}, "IMAGE: not a file that can be read: "},
        {{"build", strA, "--fastboot", dir.File("none.bin"), "-o", strOut}, "--fastboot: no such file: "},
        {{"build", strA, "-o", dir.File("no dir/out.bin")}, "--output: no such directory: "},
        {{"build", strA}, "no output file given"},
        {{"build", "-o", strOut}, "no input file given"},
        {[&] { std::vector<std::string> a = {"build", "-o", strOut}; a.insert(a.end(), nineFiles.begin(), nineFiles.end()); return a; }(),
         "9 rows"},
        {[&] { std::vector<std::string> a = {"build", "-o", strOut, "--fastboot", strA, "-p", "r260"}; a.insert(a.end(), nineFiles.begin(), nineFiles.end() - 1); return a; }(),
         "9 rows"},
        {{"build", "--project", strBadJson, "-o", strOut}, "not valid JSON: parse error at line 3, column 13"},
        {{"build", "--project", strUnknownKey, "-o", strOut}, "unknown key 'alignment'"},
        {{"build", "--project", strUnknownRowKey, "-o", strOut}, "unknown key 'rows[0].ofset'"},
        {{"build", "--project", strWrongType, "-o", strOut}, "'align' must be a number or a string"},
        {{"build", "--project", strOverflow, "-o", strOut}, "rows[0].offset: '1e400' is not a 32-bit number"},
        {{"build", "--project", strDuplicate, "-o", strOut}, "duplicate key 'platform'"},
        {{"build", "--project", strNul, "-o", strOut}, "unknown platform 'r200\\u0000x'"},
        {{"build", "--project", strUtf16, "-o", strOut}, "project files are UTF-8; this one is UTF-16 (little-endian)"},
        {{"build", "--project", strLineFeed, "-o", strOut}, "a\\nb.bin"},
        {{"build", "--project", dir.File("none.json"), "-o", strOut}, "--project: no such file: "},
        // Steps the window does not allow at that point.
        {{"build", strA, "--fastboot", strA, "-o", strOut}, "--fastboot (the fastboot import button): the window does not allow"},
        {{"build", strA, "-p", "r260", "-m", "cpu-only", "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000",
          "--fastboot", strA, "-o", strOut},
         "--fastboot (the fastboot import button)"},
        {{"build", strA, "-p", "r220", "--sysinfo-addr", "0x10000", "-o", strOut}, "--sysinfo-addr (the SYSINFO address field)"},
        {{"build", strA, "-p", "r200", "-m", "mcu-only", "-o", strOut}, "-m (the packing-mode selection)"},
        {{"build", strA, "-p", "r260", "-m", "mcu-only", "--offset", "1=0x0", "-o", strOut}, "--offset (the offset field) for row 1"},
        {{"build", strA, "--format", "ihex", "-o", strOut}, "--format: unknown format 'ihex' (bin, hex or srec)"},
        {{"build", strA, "--base", "0x8000000", "-o", strOut}, "--base: a base address applies to --format hex and srec only"},
        {{"build", strA, "--format", "bin", "--base", "0", "-o", strOut}, "--base: a base address applies"},
        {{"build", strA, "--format", "srec", "--base", "0x100000000", "-o", strOut}, "--base: '0x100000000' is not a 32-bit number"},
        {{"build", strA, "--pad-to", "8MB", "-o", strOut}, "--pad-to: '8MB' is not a size up to 4 GiB"},
        {{"build", strA, "--bogus", "-o", strOut}, "--bogus"},
        {{}, "subcommand"},
        {{"inspect", dir.File("none.bin"), "-p", "r200"}, "IMAGE: no such file: "},
        {{"inspect", strA}, "--platform is required"},
        {{"inspect", strA, "-p", "r220", "--sysinfo-gap", "0x10"}, "--sysinfo-gap: platform r220 in mode normal has no SYSINFO record"},
        {{"inspect", strA, "-p", "r200", "-m", "cpu-only"}, "applies to platform r260 only"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszExpected);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, 2) << test::WithoutCodes(run.strErr);
        EXPECT_EQ(OneLine(run.strErr), run.strErr);
        EXPECT_EQ(run.strErr.rfind("corva-cli: error: ", 0), 0U) << run.strErr;
        EXPECT_NE(test::WithoutCodes(run.strErr).find(c.pszExpected), std::string::npos) << test::WithoutCodes(run.strErr);
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strOut)));
    }
}

TEST(CliUsage, EverySubcommandHasHelp)
{
    for (const char* pszCommand : {"build", "inspect"}) {
        const CliRun run = RunCli({pszCommand, "--help"});
        EXPECT_EQ(run.nExitCode, 0);
        EXPECT_NE(run.strOut.find("--platform"), std::string::npos) << pszCommand;
        EXPECT_NE(run.strOut.find("--json"), std::string::npos) << pszCommand;
    }
    // Every line fits a terminal of 100 columns; a long description goes on under itself.
    const std::vector<std::vector<std::string>> kHelps = {{"--help"},         {"build", "--help"},   {"inspect", "--help"},
                                                          {"verify", "--help"}, {"extract", "--help"}, {"replace", "--help"},
                                                          {"diff", "--help"}};
    for (const std::vector<std::string>& args : kHelps) {
        const CliRun run = RunCli(args);
        std::istringstream lines(run.strOut);
        for (std::string strLine; std::getline(lines, strLine);) {
            EXPECT_LE(strLine.size(), 100u) << args[0] << ": " << strLine;
        }
    }
    const CliRun build = RunCli({"build", "--help"});
    EXPECT_NE(build.strOut.find("\n                              checksum): decimal"), std::string::npos) << build.strOut;
}

// `corva-cli help [SUBCOMMAND]` is the help of --help; no subcommand, or a word that is none, is
// one line naming what there is, or the subcommand a typo most likely meant.
TEST(CliUsage, HelpAndMistypedSubcommandsSayWhatThereIs)
{
    for (const char* pszCommand : {"build", "inspect", "verify", "extract", "replace", "diff"}) {
        const CliRun help = RunCli({"help", pszCommand});
        EXPECT_EQ(help.nExitCode, 0) << pszCommand;
        EXPECT_EQ(help.strOut, RunCli({pszCommand, "--help"}).strOut) << pszCommand;
    }
    const CliRun help = RunCli({"help"});
    EXPECT_EQ(help.nExitCode, 0);
    EXPECT_EQ(help.strOut, RunCli({"--help"}).strOut);
    EXPECT_NE(help.strOut.find("corva-cli help SUBCOMMAND"), std::string::npos);

    const std::string kAll = "build, inspect, verify, extract, replace, diff, sbom, sign, check";
    struct Case {
        std::vector<std::string> args;
        std::string strLine;
    };
    const Case kCases[] = {
        {{}, "corva-cli: error: a subcommand is required: " + kAll + " (corva-cli help lists them)\n"},
        {{"biuld", "a.bin"}, "corva-cli: error: 'biuld' is not a subcommand; did you mean 'build'?\n"},
        {{"verfiy"}, "corva-cli: error: 'verfiy' is not a subcommand; did you mean 'verify'?\n"},
        {{"inpsect"}, "corva-cli: error: 'inpsect' is not a subcommand; did you mean 'inspect'?\n"},
        {{"frobnicate"}, "corva-cli: error: 'frobnicate' is not a subcommand: " + kAll + "\n"},
        {{"help", "dif"}, "corva-cli: error: 'dif' is not a subcommand; did you mean 'diff'?\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(test::WithoutCodes(run.strErr), c.strLine);
    }
}

// Every JSON document starts with its schema_version; with --json an error is a document too, the
// same text as the line on standard error, so a script that reads standard output alone sees it.
TEST(CliUsage, JsonDocumentsCarryTheirSchemaVersionAndErrorsToo)
{
    CTempDir dir;
    const std::string strA = test::MakeFile(dir.File("a.bin"), 0x2000, 1);
    const std::string strImage = dir.File("flash.bin");
    const CliRun built = RunCli({"build", strA, "-p", "r220", "-o", strImage, "--json"});
    ASSERT_EQ(built.nExitCode, 0) << built.strErr;
    const std::vector<std::vector<std::string>> kDocuments = {
        {"inspect", strImage, "-p", "r220", "--json"},
        {"diff", strImage, strImage, "-p", "r220", "--json"},
    };
    for (const CliRun& run : {built, RunCli(kDocuments[0]), RunCli(kDocuments[1])}) {
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.strOut);
        EXPECT_EQ(json.begin().key(), "schema_version") << run.strOut;
        EXPECT_EQ(json["schema_version"], 1);
    }

    const std::vector<std::vector<std::string>> kErrors = {
        {"build", "--json", "-o", dir.File("x.bin")},
        {"build", strA, "-p", "r999", "-o", dir.File("x.bin"), "--json"},
        {"inspect", dir.File("gone.bin"), "-p", "r200", "--json"},
        {"verify", dir.File("gone.bin"), "--manifest", dir.File("gone.json"), "--json"},
        {"diff", strImage, dir.File("gone.bin"), "--json"},
    };
    for (const std::vector<std::string>& args : kErrors) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 2);
        const nlohmann::json json = nlohmann::json::parse(run.strOut);
        EXPECT_EQ(json["schema_version"], 1);
        EXPECT_EQ(json["command"], args[0]);
        EXPECT_EQ(json["ok"], false);
        EXPECT_EQ(json["exit_code"], 2);
        EXPECT_EQ("corva-cli: error: " + json["error"].get<std::string>() + "\n", OneLine(test::WithoutCodes(run.strErr))) << test::WithoutCodes(run.strErr);
    }
    // Without --json an error is its line alone.
    EXPECT_EQ(RunCli({"inspect", dir.File("gone.bin"), "-p", "r200"}).strOut, "");
}

// -q: nothing but errors. A success is silent on both streams; a difference or a failed check is
// the exit code alone; a build's warnings go, its error box stays; a JSON document asked for stays.
TEST(CliUsage, QuietPrintsNothingButErrors)
{
    CTempDir dir;
    const std::string strA = test::MakeFile(dir.File("a.bin"), 0x2000, 1);
    const std::string strB = test::MakeFile(dir.File("b.bin"), 0x300, 2);
    const std::string strImage = dir.File("flash.bin");
    const std::string strManifest = dir.File("flash.json");
    ASSERT_EQ(RunCli({"build", "-p", "r220", strA, strB, "-o", strImage, "--manifest", strManifest}).nExitCode, 0);
    std::vector<std::uint8_t> changed = test::ReadAll(strImage);
    changed[0x1800] ^= 1;
    const std::string strChanged = test::WriteFile(dir.File("changed.bin"), changed);
    struct Case {
        std::vector<std::string> args;
        int nExit;
    };
    const Case kSilent[] = {
        {{"build", "-p", "r220", strA, strB, "-o", dir.File("again.bin"), "-q"}, 0},
        {{"inspect", strImage, "-p", "r220", "-q"}, 0},
        {{"verify", strImage, "--manifest", strManifest, "-q"}, 0},
        {{"verify", strChanged, "--manifest", strManifest, "--quiet"}, 1},
        {{"diff", strImage, strChanged, "-p", "r220", "-q"}, 1},
        {{"extract", strImage, "--manifest", strManifest, "-d", dir.File("rows"), "-q"}, 0},
        {{"replace", strImage, "--row", "2", strB, "--manifest", strManifest, "-o", dir.File("new.bin"), "-q"}, 0},
    };
    for (const Case& c : kSilent) {
        SCOPED_TRACE(c.args[0]);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, c.nExit) << run.strErr;
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr, "");
    }

    // Row 2 typed below its minimum, so the build warns, and past 4 GiB, so it then fails.
    const CliRun failed = RunCli({"build", "-p", "r220", strA, strB, "--offset", "2=0xFFFFFF00", "-o", dir.File("x.bin"), "-q"});
    EXPECT_EQ(failed.nExitCode, 1);
    EXPECT_EQ(failed.strOut, "");
    EXPECT_NE(failed.strErr, "");
    const CliRun loud = RunCli({"build", "-p", "r220", strA, strB, "--offset", "2=0xFFFFFF00", "-o", dir.File("x.bin")});
    EXPECT_NE(loud.strErr.find(failed.strErr), std::string::npos) << loud.strErr << failed.strErr;

    const CliRun json = RunCli({"inspect", strImage, "-p", "r220", "-q", "--json"});
    EXPECT_EQ(json.nExitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(json.strOut)["command"], "inspect");
}

}  // namespace
}  // namespace corva
