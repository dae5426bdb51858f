#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/base/Texts.h"
#include "core/image/OutputForm.h"
#include "tests/support/TestSupport.h"

// The manual page and the bash completion are written by hand; these tests hold them to what
// corva-cli --help says, so that neither falls behind when an option is added or renamed.
namespace corva {
namespace {

using Words = std::set<std::string>;

const std::filesystem::path kDataDir = CORVA_DATA_DIR;

struct ProgramRun {
    // The raw status from pclose, not an exit code. The tests compare it with 0 only, which means
    // a normal exit with code 0; -1 stays when the program could not be started.
    int nStatus = -1;
    std::string strOut;
};

// Runs a program with the arguments, each quoted for the shell, and collects its standard output.
ProgramRun RunProgram(const std::vector<std::string>& argv)
{
    std::string strCommand;
    for (const std::string& strArg : argv) {
        strCommand += '\'';
        for (char ch : strArg) {
            // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote
            // and opens them again: it's becomes 'it'\''s'. An empty argument becomes '' and so
            // still counts as a word.
            strCommand += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        }
        strCommand += "' ";
    }
    ProgramRun run;
    std::FILE* pPipe = ::popen(strCommand.c_str(), "r");
    EXPECT_NE(pPipe, nullptr) << strCommand;
    if (pPipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer;
    // Reads until the end of the output before pclose; closing the pipe early could stop a child
    // that is still writing.
    for (std::size_t nRead; (nRead = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0;) {
        run.strOut.append(buffer.data(), nRead);
    }
    run.nStatus = ::pclose(pPipe);
    return run;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that does not open fails the test here, but the function still goes on and returns an
    // empty text.
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsLowerLetter(char ch)
{
    return ch >= 'a' && ch <= 'z';
}

// Every "-x" and "--long-name" that stands as a word of the text.
Words OptionNames(const std::string& strText)
{
    static const std::string kBefore = " \t\n,[|";
    Words names;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        // The hyphen must start the text or follow one of kBefore, so the one inside cpu-only
        // starts no option.
        if (strText[i] != '-' || (i > 0 && kBefore.find(strText[i - 1]) == std::string::npos)) {
            continue;
        }
        std::size_t nEnd = i + (strText.compare(i, 2, "--") == 0 ? 2 : 1);
        if (nEnd >= strText.size() || !IsLowerLetter(strText[nEnd])) {
            continue;
        }
        // The name ends at the first character that is neither a lower-case letter nor a hyphen:
        // --mode=cpu-only gives --mode.
        while (nEnd < strText.size() && (IsLowerLetter(strText[nEnd]) || strText[nEnd] == '-')) {
            ++nEnd;
        }
        names.insert(strText.substr(i, nEnd - i));
        // nEnd is on the character that ended the name, and the loop's ++i steps past it. In
        // "-p,--platform" the scan goes on at the second option, whose preceding comma is in
        // kBefore.
        i = nEnd;
    }
    return names;
}

// The manual page's source with roff's escaped hyphens made plain.
std::string ManualPageText()
{
    std::string strText = ReadText(kDataDir / "corva-cli.1");
    // Drops the backslash and keeps the hyphen. Each pass shortens the text, so the loop ends.
    for (std::size_t nAt; (nAt = strText.find("\\-")) != std::string::npos;) {
        strText.erase(nAt, 1);
    }
    return strText;
}

// The OPTIONS section of the manual page, where each option has its entry.
std::string ManualPageOptionsSection(const std::string& strManual)
{
    const std::size_t nStart = strManual.find("\n.SH OPTIONS\n");
    EXPECT_NE(nStart, std::string::npos);
    // The search starts one past nStart, or it would find the OPTIONS heading itself. If no
    // section follows, the length is larger than what is left and substr stops at the end of the
    // text.
    return strManual.substr(nStart, strManual.find("\n.SH ", nStart + 1) - nStart);
}

std::string Help(const std::vector<std::string>& command)
{
    // An empty command gives the top-level help, {"build"} the help of build.
    std::vector<std::string> argv = {CORVA_CLI_PATH};
    argv.insert(argv.end(), command.begin(), command.end());
    argv.push_back("--help");
    const ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.nStatus, 0);
    return run.strOut;
}

// The names listed under "Subcommands:" in the top-level help.
Words Subcommands()
{
    const std::string strHelp = Help({});
    Words names;
    const std::string kEntryStart = "\n  ";
    for (std::size_t nAt = strHelp.find("Subcommands:"); (nAt = strHelp.find(kEntryStart, nAt)) != std::string::npos;) {
        nAt += kEntryStart.size();
        // A description that goes on under itself is no entry.
        if (strHelp[nAt] != ' ') {
            names.insert(strHelp.substr(nAt, strHelp.find(' ', nAt) - nAt));
        }
    }
    return names;
}

// What the completion offers for the words typed so far, the last one being completed.
Words Complete(const std::vector<std::string>& words, const std::filesystem::path& cwd)
{
    // The "bash" after the script becomes $0, the folder $1 and the completion file $2. After
    // shift 2 only the typed words are left, and COMP_CWORD is the index of the last: for
    // corva-cli, build and an empty word, $# is 3 and the index 2.
    std::vector<std::string> argv = {
        "bash", "-c",
        R"(cd "$1" && source "$2" && shift 2 && COMP_WORDS=("$@") && COMP_CWORD=$(($# - 1)) && _corva_cli
           printf '%s\n' "${COMPREPLY[@]}")",
        "bash", cwd.string(), (kDataDir / "corva-cli.bash-completion").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    const ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.nStatus, 0);
    Words offered;
    std::size_t nStart = 0;
    for (std::size_t nEnd; (nEnd = run.strOut.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
        // With nothing to offer, printf still prints one empty line, which must not count as an
        // offered word.
        if (nEnd > nStart) {
            offered.insert(run.strOut.substr(nStart, nEnd - nStart));
        }
    }
    return offered;
}

template <std::size_t N>
Words NamesOf(const std::array<const char*, N>& names)
{
    return Words(names.begin(), names.end());
}

TEST(PackageDocs, ManualPageNamesEverySubcommandAndOptionOfTheHelpAndNoOther)
{
    const std::string strManual = ManualPageText();
    const Words documentedOptions = OptionNames(ManualPageOptionsSection(strManual));
    Words helpOptions;
    std::vector<std::vector<std::string>> commands = {{}};
    for (const std::string& strSubcommand : Subcommands()) {
        EXPECT_NE(strManual.find("corva-cli " + strSubcommand), std::string::npos) << strSubcommand;
        commands.push_back({strSubcommand});
    }
    ASSERT_EQ(commands.size(), 10u);  // the program itself, build, inspect, verify, extract, replace, diff, sbom, sign, check
    for (const auto& command : commands) {
        for (const std::string& strOption : OptionNames(Help(command))) {
            helpOptions.insert(strOption);
            EXPECT_TRUE(documentedOptions.count(strOption))
                << strOption << " of '" << (command.empty() ? "" : command[0]) << "' has no entry in the manual page";
        }
    }
    // Examples included: every option the page shows must exist.
    for (const std::string& strOption : OptionNames(strManual)) {
        EXPECT_TRUE(helpOptions.count(strOption)) << strOption << " is in the manual page but no --help names it";
    }
}

TEST(PackageDocs, BashCompletionOffersWhatTheProgramAccepts)
{
    test::CTempDir dir;
    test::MakeFile(dir.File("a.bin"), 4, 1);
    test::MakeFile(dir.File("b.json"), 4, 1);
    std::filesystem::create_directory(dir.Path() / "sub");

    const Words kPlatforms = NamesOf(texts::kPlatformNames);
    const Words kModes = NamesOf(texts::kPackModeNames);
    struct Case {
        std::vector<std::string> words;
        Words expected;
    };
    const Case kCases[] = {
        {{"corva-cli", ""}, [] {
             Words words = Subcommands();
             words.insert("help");
             return words;
         }()},
        {{"corva-cli", "help", ""}, Subcommands()},
        {{"corva-cli", "-"}, OptionNames(Help({}))},
        {{"corva-cli", "build", "a.bin", "-"}, OptionNames(Help({"build"}))},
        {{"corva-cli", "inspect", "-"}, OptionNames(Help({"inspect"}))},
        {{"corva-cli", "verify", "x.bin", "-"}, OptionNames(Help({"verify"}))},
        {{"corva-cli", "verify", "x.bin", "--manifest", ""}, {"b.json", "sub"}},
        {{"corva-cli", "extract", "x.bin", "-"}, OptionNames(Help({"extract"}))},
        {{"corva-cli", "replace", "x.bin", "-"}, OptionNames(Help({"replace"}))},
        {{"corva-cli", "extract", "x.bin", "-d", ""}, {"sub"}},
        {{"corva-cli", "replace", "x.bin", "--manifest-out", ""}, {"b.json", "sub"}},
        {{"corva-cli", "replace", "x.bin", "--row", ""}, {}},
        {{"corva-cli", "diff", "x.bin", "y.bin", "-"}, OptionNames(Help({"diff"}))},
        {{"corva-cli", "sign", "b.json", "-"}, OptionNames(Help({"sign"}))},
        {{"corva-cli", "sign", "b.json", "--comment", ""}, {}},
        {{"corva-cli", "diff", "x.bin", "y.bin", "--project", ""}, {"b.json", "sub"}},
        {{"corva-cli", "diff", "x.bin", "-p", ""}, kPlatforms},
        {{"corva-cli", "diff", ""}, {"a.bin", "b.json", "sub"}},
        {{"corva-cli", "build", "-p", ""}, kPlatforms},
        {{"corva-cli", "inspect", "x.bin", "--platform", ""}, kPlatforms},
        {{"corva-cli", "build", "-m", ""}, kModes},
        {{"corva-cli", "inspect", "--mode", "=", ""}, kModes},
        {{"corva-cli", "build", "--mode", "=", "c"}, {"cpu-only"}},
        {{"corva-cli", "build", "--sysinfo-addr", ""}, {}},
        {{"corva-cli", "build", "--offset", ""}, {}},
        {{"corva-cli", "build", "--format", ""}, NamesOf(kImageFormatNames)},
        {{"corva-cli", "build", "--base", ""}, {}},
        {{"corva-cli", "build", "--pad-to", "1"}, {"1M", "16M"}},
        {{"corva-cli", "build", ""}, {"a.bin", "b.json", "sub"}},
        {{"corva-cli", "build", "-o", "a"}, {"a.bin"}},
        {{"corva-cli", "build", "--project", ""}, {"b.json", "sub"}},
    };
    for (const Case& c : kCases) {
        std::string strTyped;
        for (const std::string& strWord : c.words) {
            strTyped += strWord + ' ';
        }
        EXPECT_EQ(Complete(c.words, dir.Path()), c.expected) << strTyped;
    }
}

TEST(PackageDocs, VersionIsTheProjectsWhereverThePackageNamesIt)
{
    const ProgramRun run = RunProgram({CORVA_CLI_PATH, "--version"});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.strOut, std::string("corva-cli ") + CORVA_VERSION + "\n");

    // The first version each file names: the newest release, the newest changelog entry, the page's title line.
    struct Place {
        const char* pszFile;
        const char* pszBefore;
        char chAfter;
    };
    const Place kPlaces[] = {
        {"data/org.example.corva.metainfo.xml", "<release version=\"", '"'},
        {"debian/changelog", "corva (", ')'},
        {"data/corva-cli.1", "\"Corva ", '"'},
        {"data/corva.1", "\"Corva ", '"'},
    };
    for (const Place& place : kPlaces) {
        const std::string strText = ReadText(std::filesystem::path(CORVA_SOURCE_DIR) / place.pszFile);
        std::size_t nStart = strText.find(place.pszBefore);
        ASSERT_NE(nStart, std::string::npos) << place.pszFile;
        nStart += std::string(place.pszBefore).size();
        EXPECT_EQ(strText.substr(nStart, strText.find(place.chAfter, nStart) - nStart), CORVA_VERSION) << place.pszFile;
    }
}

}  // namespace
}  // namespace corva
