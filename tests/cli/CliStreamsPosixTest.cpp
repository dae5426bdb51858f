#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// Images through pipes, standard streams that are terminals, and progress: the shell, srec_cat
// (srecord) and script (util-linux) stand in for the users' pipelines, so these run on POSIX only.
namespace corva {
namespace {

using test::CliRun;
using test::CTempDir;
using test::ReadAll;
using test::RunCli;
using test::RunProgram;

// The text quoted for the shell, as one word.
std::string Quoted(const std::string& strText)
{
    std::string strQuoted = "'";
    for (char ch : strText) {
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return strQuoted + "'";
}

// corva-cli and its arguments as a shell command line.
std::string CliLine(const std::vector<std::string>& args)
{
    std::string strLine = Quoted(CORVA_CLI_PATH);
    for (const std::string& strArg : args) {
        strLine += ' ' + Quoted(strArg);
    }
    return strLine;
}

CliRun Shell(const std::string& strScript, const std::filesystem::path& cwd)
{
    return RunProgram("sh", {"-c", strScript}, cwd);
}

// The command run with its standard streams on a pseudo-terminal, as a person types it; the
// shell line may redirect some of them elsewhere. The terminal's text comes back as the output.
CliRun OnTerminal(const std::string& strLine, const std::filesystem::path& cwd)
{
    return RunProgram("script", {"-qec", strLine, "/dev/null"}, cwd);
}

bool HasNoStdinCopies(const std::filesystem::path& folder)
{
    return test::FolderNames(folder).empty();
}

// Two rows of a few MiB on platform r220: enough chunks for progress to move.
class CliStreamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::MakeFile(dir.File("a.bin"), 300000, 0x11111111, 1);
        test::MakeFile(dir.File("b.bin"), 5000000, 0x22222222, 2);
        ASSERT_EQ(RunCli(Build({"-o", "flash.bin", "--manifest", "flash.json"}), dir.Path()).nExitCode, 0);
        image = ReadAll(dir.File("flash.bin"));
    }

    static std::vector<std::string> Build(std::vector<std::string> more)
    {
        std::vector<std::string> args = {"build", "a.bin", "b.bin", "-p", "r220"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    CTempDir dir;
    CTempDir tmp;  // TMPDIR of the commands that read standard input
    std::vector<std::uint8_t> image;
};

TEST_F(CliStreamsTest, BuildToStandardOutputGivesTheImageInEveryFormat)
{
    struct FormatCase {
        const char* pszFormat;
        const char* pszSrecCatFormat;  // nullptr: the raw bytes themselves
    };
    for (const FormatCase& c : {FormatCase{"bin", nullptr}, FormatCase{"hex", "-intel"}, FormatCase{"srec", "-motorola"}}) {
        SCOPED_TRACE(c.pszFormat);
        std::filesystem::remove(dir.File("x.bin"));
        const std::string strReader =
            c.pszSrecCatFormat ? std::string("srec_cat - ") + c.pszSrecCatFormat + " -o x.bin -binary" : "cat > x.bin";
        const CliRun run = Shell(CliLine(Build({"-o", "-", "--format", c.pszFormat})) + " | " + strReader, dir.Path());
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        EXPECT_EQ(ReadAll(dir.File("x.bin")), image);
    }
    // Nothing named "-" appears, and nothing beside it.
    EXPECT_EQ(test::FolderNames(dir.Path()), (std::set<std::string>{"a.bin", "b.bin", "flash.bin", "flash.json", "x.bin"}));
}

TEST_F(CliStreamsTest, StandardOutputCarriesOnlyTheImage)
{
    const CliRun run = RunCli(Build({"-o", "-", "--map", "--manifest", "stdout.json"}), dir.Path());
    ASSERT_EQ(run.nExitCode, 0) << run.strErr;
    EXPECT_EQ(std::vector<std::uint8_t>(run.strOut.begin(), run.strOut.end()), image);
    // The success line and the map went to standard error.
    const CliRun toFile = RunCli(Build({"-o", "flash.bin", "--map"}), dir.Path());
    EXPECT_NE(toFile.strOut.find("row  offset"), std::string::npos);
    EXPECT_EQ(run.strErr, toFile.strOut);
    // The manifest does not name the output: it is the one a build to a file writes.
    EXPECT_EQ(ReadAll(dir.File("stdout.json")), ReadAll(dir.File("flash.json")));
}

TEST_F(CliStreamsTest, StandardOutputRefusals)
{
    const CliRun json = RunCli(Build({"-o", "-", "--json"}), dir.Path());
    EXPECT_EQ(json.nExitCode, 2);
    EXPECT_EQ(test::WithoutCodes(json.strErr), "corva-cli: error: --json with -o -: the image and the JSON document cannot share standard output\n");

    // A binary image on a terminal is refused before anything is written; records are text.
    const CliRun binary = OnTerminal(CliLine(Build({"-o", "-"})), dir.Path());
    EXPECT_EQ(binary.nExitCode, 2);
    EXPECT_NE(binary.strOut.find("corva-cli: error: -o -: standard output is a terminal"), std::string::npos) << binary.strOut;
    const CliRun hex = OnTerminal(CliLine(Build({"-o", "-", "--format", "hex"})), dir.Path());
    EXPECT_EQ(hex.nExitCode, 0) << hex.strOut;
    EXPECT_NE(hex.strOut.find(":00000001FF"), std::string::npos);

    // A stream that takes no more, or none at all, says so once; the build fails and writes no
    // manifest (nor the image into the file that would take a closed stream's descriptor).
    struct StreamCase {
        test::StdoutKind kind;
        const char* pszReason;
    };
    for (const StreamCase& c : {StreamCase{test::StdoutKind::Full, "No space left on device"},
                                StreamCase{test::StdoutKind::Closed, "Bad file descriptor"}}) {
        const CliRun failed = RunCli(Build({"-o", "-", "--manifest", "none.json"}), dir.Path(), c.kind);
        EXPECT_EQ(failed.nExitCode, 2);
        EXPECT_EQ(test::WithoutCodes(failed.strErr),
                  std::string("corva-cli: error: the image could not be written to standard output: ") + c.pszReason + "\n");
        EXPECT_EQ(test::FolderNames(dir.Path()), (std::set<std::string>{"a.bin", "b.bin", "flash.bin", "flash.json"}));
    }
}

TEST_F(CliStreamsTest, ImagesReadFromStandardInput)
{
    const std::string strEnv = "TMPDIR=" + Quoted(tmp.Path().string()) + " ";
    const auto Piped = [&](const std::vector<std::string>& args) {
        return Shell("cat flash.bin | " + strEnv + CliLine(args), dir.Path());
    };
    const CliRun inspect = Piped({"inspect", "-", "-p", "r220"});
    EXPECT_EQ(inspect.nExitCode, 0) << inspect.strErr;
    EXPECT_EQ(inspect.strOut.rfind("-: " + std::to_string(image.size()) + " bytes, platform r220", 0), 0U) << inspect.strOut;
    // The report of the file itself, under the name "-".
    const std::string strFromFile = RunCli({"inspect", "flash.bin", "-p", "r220"}, dir.Path()).strOut;
    EXPECT_EQ(inspect.strOut.substr(1), strFromFile.substr(std::string("flash.bin").size()));

    const CliRun verify = Piped({"verify", "-", "--manifest", "flash.json"});
    EXPECT_EQ(verify.nExitCode, 0) << verify.strErr;
    EXPECT_EQ(Piped({"diff", "-", "flash.bin"}).nExitCode, 0);
    EXPECT_EQ(Piped({"diff", "flash.bin", "-"}).nExitCode, 0);
    // A differing image read from standard input is told apart as a file is.
    const CliRun differs = Shell("cat a.bin | " + strEnv + CliLine({"diff", "flash.bin", "-"}), dir.Path());
    EXPECT_EQ(differs.nExitCode, 1);
    EXPECT_NE(differs.strOut.find("flash.bin and - differ"), std::string::npos) << differs.strOut;
    EXPECT_TRUE(HasNoStdinCopies(tmp.Path()));

    const CliRun both = Piped({"diff", "-", "-"});
    EXPECT_EQ(both.nExitCode, 2);
    EXPECT_EQ(test::WithoutCodes(both.strErr), "corva-cli: error: only one image can be read from standard input\n");
}

TEST_F(CliStreamsTest, StandardInputThatCannotBeCopied)
{
    const CliRun noTemp = Shell("TMPDIR=/nonexistent/corva " + CliLine({"inspect", "-", "-p", "r220"}) + " < flash.bin", dir.Path());
    EXPECT_EQ(noTemp.nExitCode, 2);
    EXPECT_EQ(noTemp.strErr.rfind("corva-cli: error: -: no temporary folder for standard input (set TMPDIR to one): ", 0), 0U)
        << noTemp.strErr;

    // A temporary folder without room for the image (a file size limit stands in for a full disk).
    {
        const test::CFileSizeLimit limit(1 << 20);
        const CliRun full = Shell("TMPDIR=" + Quoted(tmp.Path().string()) + " " +
                                      CliLine({"verify", "-", "--manifest", "flash.json"}) + " < flash.bin",
                                  dir.Path());
        EXPECT_EQ(full.nExitCode, 2);
        EXPECT_EQ(full.strErr.rfind("corva-cli: error: -: standard input could not be copied into the temporary folder " +
                                        tmp.Path().string(),
                                    0),
                  0U)
            << full.strErr;
    }
    EXPECT_TRUE(HasNoStdinCopies(tmp.Path()));

    // A closed standard input is not taken for the descriptor opened next (the other image's file).
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"inspect", "-", "-p", "r220"}, std::vector<std::string>{"diff", "flash.bin", "-"}}) {
        const CliRun closed = Shell(CliLine(args) + " <&-", dir.Path());
        EXPECT_EQ(closed.nExitCode, 2) << args[0];
        EXPECT_EQ(test::WithoutCodes(closed.strErr), "corva-cli: error: -: standard input could not be read: Bad file descriptor\n");
    }

    const CliRun terminal = OnTerminal(CliLine({"inspect", "-", "-p", "r220"}), dir.Path());
    EXPECT_EQ(terminal.nExitCode, 2);
    EXPECT_NE(terminal.strOut.find("corva-cli: error: -: standard input is a terminal"), std::string::npos) << terminal.strOut;
}

// The progress lines of one command, in order: their percentages.
std::vector<int> ProgressPercents(const std::string& strErr, const std::string& strCommand)
{
    const std::regex line("corva-cli: " + strCommand + ": ([0-9]+)% \\([0-9.]+ [KMG]iB of [0-9.]+ [KMG]iB\\)\n");
    std::vector<int> percents;
    for (auto it = std::sregex_iterator(strErr.begin(), strErr.end(), line); it != std::sregex_iterator(); ++it) {
        percents.push_back(std::stoi((*it)[1]));
    }
    return percents;
}

TEST_F(CliStreamsTest, ProgressLinesWhenAskedForAndNoneOtherwise)
{
    struct ProgressCase {
        const char* pszCommand;
        std::vector<std::string> args;
    };
    const std::vector<ProgressCase> cases = {
        {"build", Build({"-o", "again.bin"})},
        {"build", Build({"-o", "-"})},
        {"verify", {"verify", "flash.bin", "--manifest", "flash.json"}},
        {"diff", {"diff", "flash.bin", "again.bin"}},
        {"extract", {"extract", "flash.bin", "--manifest", "flash.json", "-d", "rows", "--overwrite"}},
        {"replace", {"replace", "flash.bin", "--row", "1", "a.bin", "--manifest", "flash.json", "-o", "replaced.bin"}},
    };
    for (const ProgressCase& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(CliLine(args));
        args.push_back("--progress");
        const CliRun shown = RunCli(args, dir.Path());
        ASSERT_EQ(shown.nExitCode, 0) << shown.strErr;
        const std::vector<int> percents = ProgressPercents(shown.strErr, c.pszCommand);
        // A line each tenth or so of the work, rising, and the end.
        ASSERT_GE(percents.size(), 5U) << shown.strErr;
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << shown.strErr;
        EXPECT_EQ(percents.back(), 100);
        EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 1);

        args.push_back("-q");
        EXPECT_EQ(RunCli(args, dir.Path()).strErr, "");
        // Not a terminal, not asked for: no progress.
        EXPECT_EQ(RunCli(c.args, dir.Path()).strErr.find("corva-cli: " + std::string(c.pszCommand) + ":"), std::string::npos);
    }
}

// A build of 2 GiB (a sparse row, so the disk does next to nothing) takes seconds: on a terminal its
// progress is one line rewritten in place, gone before the success line.
TEST_F(CliStreamsTest, ProgressOnATerminalIsOneLineClearedAtTheEnd)
{
    // A locale the shell under script(1) has, which would warn of one it has not.
    const test::CCliLocale english(test::kEnglishLocale);
    std::filesystem::resize_file(test::MakeFile(dir.File("big.bin"), 0x1000, 0x33333333, 3), std::uint64_t{2} << 30);
    const CliRun run = OnTerminal(CliLine({"build", "big.bin", "-p", "r220", "-o", "-"}) + " > /dev/null", dir.Path());
    ASSERT_EQ(run.nExitCode, 0) << run.strOut;
    const std::regex update("\rcorva-cli: build: [0-9]+% \\([0-9.]+ [MG]iB of 2.00 GiB\\) *");
    EXPECT_TRUE(std::regex_search(run.strOut, update)) << run.strOut;
    // Blanked and the cursor back at the start, before the first line feed (the success line's).
    std::smatch cleared;
    ASSERT_TRUE(std::regex_search(run.strOut, cleared, std::regex("\r +\r"))) << run.strOut;
    EXPECT_LT(static_cast<std::size_t>(cleared.position(0)), run.strOut.find('\n')) << run.strOut;
    EXPECT_EQ(run.strOut.find("corva-cli: build: 100%"), std::string::npos);
}

}  // namespace
}  // namespace corva
