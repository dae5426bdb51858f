#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "core/files/FileIo.h"
#include "tests/support/TestSupport.h"

// Every command that README.md, docs/*.md, the manual pages' EXAMPLES and the Windows zips'
// READMEs show is run here, so that an example can never fall behind the program.
//
// Which lines run: in Markdown the lines of indented code blocks, in a manual page the .nf/.fi
// blocks of EXAMPLES (roff's \- and \e undone), in a plain-text README its indented lines. A line runs when,
// after an optional "$ " prompt, it starts with corva-cli, corva-cli.exe, .\corva-cli.exe (the
// zip's folder is the working folder), srec_cat, cmp, cp, mkdir or cd. Lines of the window
// (corva), of the scripts, of cmake or wine are not run: they need a display, wine or a whole build.
// A line ending in "\" goes on in the next; a Windows line also in "^" (Command Prompt) or "`"
// (PowerShell), and its "\" between folders is read as "/".
//
// How a page runs: its commands in their order, each in sh, in one fresh folder per page that
// holds the input files every example names (also under bin/, as the project release.json has
// them, and under 固件/, as the Windows examples have them), release.json and policy.json. Each page makes the
// images and manifests it uses.
//
// What is checked: the exit status, 0 unless the line ends in a comment "# exit N". After a "$ "
// prompt, the lines up to the next command or the end of the block are the command's output,
// compared line by line with its standard output and standard error together: "…" in a line
// stands for any text, a line of "…" alone for any lines, and the page's folder is shown as
// /home/me/fw. No lines there means the command prints nothing.
namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;

const fs::path kSourceDir = CORVA_SOURCE_DIR;
const std::string kEllipsis = "…";
const std::string kShownFolder = "/home/me/fw";

struct DocLine {
    int nLine = 0;
    std::string strText;  // without the code block's indent
};

struct DocCommand {
    std::string strWhere;  // file:line, for the failure message
    std::string strText;   // one shell command, continuations joined
    int nExpectedExit = 0;
    std::optional<std::vector<std::string>> shownOutput;
};

struct DocPage {
    std::string strName;
    std::vector<DocCommand> commands;
};

std::string Trim(const std::string& str)
{
    const std::size_t nBegin = str.find_first_not_of(" \t");
    if (nBegin == std::string::npos) {
        return {};
    }
    return str.substr(nBegin, str.find_last_not_of(" \t\r") + 1 - nBegin);
}

std::string TrimEnd(const std::string& str)
{
    const std::size_t nEnd = str.find_last_not_of(" \t\r");
    return nEnd == std::string::npos ? std::string() : str.substr(0, nEnd + 1);
}

bool StartsWith(const std::string& str, const std::string& strPrefix)
{
    return str.rfind(strPrefix, 0) == 0;
}

bool EndsWith(const std::string& str, const std::string& strSuffix)
{
    return str.size() >= strSuffix.size() && str.compare(str.size() - strSuffix.size(), strSuffix.size(), strSuffix) == 0;
}

std::vector<std::string> Lines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(in, strLine);) {
        lines.push_back(strLine);
    }
    return lines;
}

// The programs whose command lines the documents show and this test runs.
bool IsRunCommand(const std::string& strLine)
{
    static const std::array<const char*, 8> kPrograms = {"corva-cli ", "corva-cli.exe ", "srec_cat ", "cmp ",
                                                         "cp ",        "mkdir ",         "cd ",       ".\\corva-cli.exe "};
    return std::any_of(kPrograms.begin(), kPrograms.end(), [&](const char* psz) { return StartsWith(strLine, psz); });
}

bool IsWindowsCommand(const std::string& strLine)
{
    return StartsWith(strLine, "corva-cli.exe ") || StartsWith(strLine, ".\\corva-cli.exe ");
}

// A Windows line as the POSIX shell reads it: the program from PATH, "/" between folders.
std::string FromWindows(std::string strText)
{
    if (StartsWith(strText, ".\\")) {
        strText.erase(0, 2);
    }
    std::replace(strText.begin(), strText.end(), '\\', '/');
    return strText;
}

bool EndsInContinuation(const std::string& strLine, bool bWindows)
{
    return !strLine.empty() && (strLine.back() == '\\' || (bWindows && (strLine.back() == '^' || strLine.back() == '`')));
}

// "... # exit N": the status the command is shown to end with.
int ExpectedExit(const std::string& strText)
{
    const std::size_t nAt = strText.rfind("# exit ");
    return nAt == std::string::npos ? 0 : std::stoi(strText.substr(nAt + 7));
}

// Collects the commands of one block's lines into the page, each with the output it shows.
void AddCommands(DocPage& page, const std::vector<DocLine>& lines)
{
    DocCommand* pShowing = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string strLine = Trim(lines[i].strText);
        const bool bPrompt = StartsWith(strLine, "$ ");
        if (bPrompt) {
            strLine = strLine.substr(2);
        }
        if (!IsRunCommand(strLine)) {
            if (pShowing != nullptr) {
                pShowing->shownOutput->push_back(TrimEnd(lines[i].strText));
            }
            continue;
        }
        const int nFirstLine = lines[i].nLine;
        const bool bWindows = IsWindowsCommand(strLine);
        while (EndsInContinuation(strLine, bWindows) && i + 1 < lines.size()) {
            strLine.pop_back();
            strLine += ' ';
            strLine += Trim(lines[++i].strText);
        }
        DocCommand command{page.strName + ":" + std::to_string(nFirstLine), bWindows ? FromWindows(strLine) : strLine,
                           ExpectedExit(strLine), std::nullopt};
        if (bPrompt) {
            command.shownOutput.emplace();
        }
        page.commands.push_back(command);
        pShowing = bPrompt ? &page.commands.back() : nullptr;
    }
}

// Markdown: each indented code block is one block.
DocPage MarkdownPage(const std::string& strName)
{
    DocPage page{strName, {}};
    std::vector<DocLine> block;
    int nLine = 0;
    for (const std::string& strLine : Lines(kSourceDir / strName)) {
        ++nLine;
        if (StartsWith(strLine, "    ")) {
            block.push_back({nLine, strLine.substr(4)});
        } else if (!Trim(strLine).empty()) {
            AddCommands(page, block);
            block.clear();
        }
    }
    AddCommands(page, block);
    return page;
}

std::string WithoutRoffEscapes(const std::string& strLine)
{
    std::string strPlain;
    for (std::size_t i = 0; i < strLine.size(); ++i) {
        if (strLine[i] == '\\' && i + 1 < strLine.size() && (strLine[i + 1] == '-' || strLine[i + 1] == 'e')) {
            strPlain += strLine[i + 1] == '-' ? '-' : '\\';
            ++i;
        } else {
            strPlain += strLine[i];
        }
    }
    return strPlain;
}

// Manual page: each .nf/.fi block of EXAMPLES is one block.
DocPage ManualPage(const std::string& strName)
{
    DocPage page{strName, {}};
    std::vector<DocLine> block;
    bool bInExamples = false;
    bool bInBlock = false;
    int nLine = 0;
    for (const std::string& strLine : Lines(kSourceDir / strName)) {
        ++nLine;
        if (StartsWith(strLine, ".SH")) {
            bInExamples = Trim(strLine) == ".SH EXAMPLES";
        } else if (bInExamples && StartsWith(strLine, ".nf")) {
            bInBlock = true;
        } else if (bInBlock && StartsWith(strLine, ".fi")) {
            AddCommands(page, block);
            block.clear();
            bInBlock = false;
        } else if (bInBlock && !StartsWith(strLine, ".")) {
            block.push_back({nLine, WithoutRoffEscapes(strLine)});
        }
    }
    return page;
}

// Plain text: the whole file is one block of its indented lines; prose starts at the margin.
DocPage TextPage(const std::string& strName)
{
    DocPage page{strName, {}};
    std::vector<DocLine> block;
    int nLine = 0;
    for (const std::string& strLine : Lines(kSourceDir / strName)) {
        ++nLine;
        if (StartsWith(strLine, " ")) {
            block.push_back({nLine, strLine});
        }
    }
    AddCommands(page, block);
    return page;
}

std::vector<DocPage> AllPages()
{
    std::vector<DocPage> pages{MarkdownPage("README.md")};
    std::vector<std::string> docs;
    for (const auto& entry : fs::directory_iterator(kSourceDir / "docs")) {
        if (entry.path().extension() == ".md") {
            docs.push_back("docs/" + entry.path().filename().string());
        }
    }
    std::sort(docs.begin(), docs.end());
    for (const std::string& strDoc : docs) {
        pages.push_back(MarkdownPage(strDoc));
    }
    for (const char* pszManual : {"data/corva-cli.1", "data/corva.1"}) {
        pages.push_back(ManualPage(pszManual));
    }
    for (const char* pszText : {"packaging/windows/README.txt", "packaging/windows/README-cli.txt"}) {
        pages.push_back(TextPage(pszText));
    }
    return pages;
}

// Does the shown line, where "…" stands for any text, match the line printed?
bool LineMatches(const std::string& strShown, const std::string& strActual)
{
    std::vector<std::string> pieces;
    for (std::size_t nFrom = 0;;) {
        const std::size_t nAt = strShown.find(kEllipsis, nFrom);
        pieces.push_back(strShown.substr(nFrom, nAt == std::string::npos ? std::string::npos : nAt - nFrom));
        if (nAt == std::string::npos) {
            break;
        }
        nFrom = nAt + kEllipsis.size();
    }
    if (pieces.size() == 1) {
        return strShown == strActual;
    }
    if (!StartsWith(strActual, pieces.front()) || !EndsWith(strActual, pieces.back()) ||
        strActual.size() < pieces.front().size() + pieces.back().size()) {
        return false;
    }
    std::size_t nAt = pieces.front().size();
    const std::size_t nEnd = strActual.size() - pieces.back().size();
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        nAt = strActual.find(pieces[i], nAt);
        if (nAt == std::string::npos || nAt + pieces[i].size() > nEnd) {
            return false;
        }
        nAt += pieces[i].size();
    }
    return true;
}

// Do the shown lines, where a line of "…" stands for any lines, match the lines printed?
bool OutputMatches(const std::vector<std::string>& shown, std::size_t nShown, const std::vector<std::string>& actual,
                   std::size_t nActual)
{
    if (nShown == shown.size()) {
        return nActual == actual.size();
    }
    if (Trim(shown[nShown]) == kEllipsis) {
        for (std::size_t nSkip = nActual; nSkip <= actual.size(); ++nSkip) {
            if (OutputMatches(shown, nShown + 1, actual, nSkip)) {
                return true;
            }
        }
        return false;
    }
    return nActual < actual.size() && LineMatches(shown[nShown], actual[nActual]) &&
           OutputMatches(shown, nShown + 1, actual, nActual + 1);
}

std::string ShellQuoted(const std::string& str)
{
    std::string strQuoted = "'";
    for (char ch : str) {
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return strQuoted + "'";
}

struct ShellRun {
    int nExitCode = -1;
    std::vector<std::string> output;  // standard output and error, the page's folder as shown
};

void ReplaceAll(std::string& str, const std::string& strFrom, const std::string& strTo)
{
    for (std::size_t nAt = 0; (nAt = str.find(strFrom, nAt)) != std::string::npos; nAt += strTo.size()) {
        str.replace(nAt, strFrom.size(), strTo);
    }
}

ShellRun RunShell(const fs::path& folder, const fs::path& binFolder, const std::string& strCommand)
{
    // The pages show corva-cli's English messages, whatever the locale of the test.
    const std::string strLine = "cd " + ShellQuoted(folder.string()) + " && LC_ALL=C.UTF-8 PATH=" + ShellQuoted(binFolder.string()) +
                                ":\"$PATH\" sh -c " + ShellQuoted(strCommand) + " </dev/null 2>&1";
    ShellRun run;
    std::FILE* pPipe = ::popen(strLine.c_str(), "r");
    if (pPipe == nullptr) {
        return run;
    }
    std::string strOutput;
    std::array<char, 4096> buffer;
    for (std::size_t nRead; (nRead = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0;) {
        strOutput.append(buffer.data(), nRead);
    }
    const int nStatus = ::pclose(pPipe);
    run.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    ReplaceAll(strOutput, fs::weakly_canonical(folder).string(), kShownFolder);
    ReplaceAll(strOutput, folder.string(), kShownFolder);
    std::size_t nFrom = 0;
    for (std::size_t nAt; (nAt = strOutput.find('\n', nFrom)) != std::string::npos; nFrom = nAt + 1) {
        run.output.push_back(TrimEnd(strOutput.substr(nFrom, nAt - nFrom)));
    }
    if (nFrom < strOutput.size()) {
        run.output.push_back(TrimEnd(strOutput.substr(nFrom)));
    }
    return run;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string str;
    for (const std::string& strLine : lines) {
        str += "    " + strLine + "\n";
    }
    return str;
}

// The input files every example names, in the page's folder, under bin/ and under 固件/.
class CDocFixture {
public:
    CDocFixture()
    {
        fs::create_directories(m_bin.Path());
        fs::create_symlink(CORVA_CLI_PATH, m_bin.Path() / "corva-cli");
        fs::create_symlink(CORVA_CLI_PATH, m_bin.Path() / "corva-cli.exe");

        const fs::path root = m_files.Path();
        for (const fs::path& folder : {root, root / "bin", root / fs::u8path("固件")}) {
            fs::create_directories(folder);
            MakeInputs(folder);
        }
        std::ofstream(root / "release.json", std::ios::binary) << kReleaseProject;
        // The release key that docs/cli.md signs with: a test key made by minisign, encrypted,
        // readable by its owner only as a secret key must be.
        const fs::path keys = kSourceDir / "tests" / "cli" / "keys";
        fs::copy_file(keys / "encrypted.key", root / "release.key");
        fs::permissions(root / "release.key", fs::perms::owner_read | fs::perms::owner_write);
        fs::copy_file(keys / "encrypted.pub", root / "release.pub");
        fs::copy_file(keys / "encrypted.password", root / "pass.txt");
        std::ofstream(root / "policy.json", std::ios::binary) << kReleasePolicy;
    }

    // A fresh copy of the fixture for one page.
    fs::path FreshCopy(const CTempDir& dir) const
    {
        const fs::path copy = dir.Path() / "work";
        fs::copy(m_files.Path(), copy, fs::copy_options::recursive);
        return copy;
    }
    const fs::path& BinFolder() const { return m_bin.Path(); }

private:
    // The project docs/formats.md shows.
    static constexpr const char* kReleaseProject = R"({
  "platform": "r260",
  "mode": "normal",
  "align": 8,
  "sysinfo_addr": "0x3C000",
  "sysinfo_gap": "0x2000",
  "fastboot": "bin/fastboot.bin",
  "rows": [
    {"file": "bin/image.bin"},
    {"file": "bin/qrxldr.bin"},
    {"file": "bin/qrx417kr260.bin", "offset": "0x100000"},
    {"file": "bin/bootanim.bin"},
    {"file": "bin/rom.bin"}
  ],
  "output": "out/flash.bin"
}
)";

    // The policy docs/cli.md shows for check.
    static constexpr const char* kReleasePolicy = R"({
  "flash_size": "4M",
  "rows": [
    {"row": 3, "max_size": "0x20000", "max_growth": "5%"},
    {"file": "bootanim.bin", "required": true}
  ],
  "forbid": ["overlap", "record_over_row", "warning"],
  "settings_fixed": true
}
)";

    static void MakeInputs(const fs::path& folder)
    {
        const auto file = [&](const char* pszName) { return Utf8FromPath(folder / pszName); };
        // R200 and R220 rows; R200's image reaches past both SYSINFO slots.
        test::MakeFile(file("spildr.bin"), 0x1234, 0x11223344, 1);
        test::MakeFile(file("stepldr.bin"), 0x900, 0x55667788, 2);
        test::MakeFile(file("update.bin"), 0x3F000, 0x99AABBCC, 3);
        test::MakeFile(file("qrx417k.bin"), 0x2000, 0x0BADF00D, 4);
        // R260 rows; row 1 carries its BurnImage header block and the copy at 4096 a fastboot build needs.
        std::vector<std::uint8_t> image = test::PatternBytes(0x18000, 5);
        std::memcpy(image.data() + 4096, image.data(), 32);
        test::WriteFile(file("image.bin"), image);
        test::MakeFile(file("qrxldr.bin"), 0x3000, 0x12345678, 6);
        test::MakeFile(file("qrx417kr260.bin"), 0x20000, 0x87654321, 7);
        test::MakeFile(file("bootanim.bin"), 0x8000, 0xA5A5A5A5, 8);
        test::MakeFile(file("rom.bin"), 0x4000, 0x5A5A5A5A, 9);
        test::MakeFile(file("fastboot.bin"), 0x800, 0xFA57B007, 10);
    }

    CTempDir m_files;
    CTempDir m_bin;
};

TEST(DocsExamples, TheDocumentsShowCommandsInEachPlace)
{
    const std::vector<DocPage> pages = AllPages();
    for (const char* pszDoc : {"README.md", "docs/cli.md", "data/corva-cli.1", "packaging/windows/README.txt",
                               "packaging/windows/README-cli.txt"}) {
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const DocPage& p) { return p.strName == pszDoc; });
        ASSERT_NE(page, pages.end()) << pszDoc;
        EXPECT_FALSE(page->commands.empty()) << pszDoc << " shows no command this test recognises: has its layout changed?";
    }
}

TEST(DocsExamples, ShownOutputIsReadAsTheConventionSays)
{
    EXPECT_TRUE(LineMatches("SHA-256 af194db0…80b9e4f8, the manifest's 54af…aa",
                            "SHA-256 af194db0aa80b9e4f8, the manifest's 54af1a91d4f8bfaa"));
    EXPECT_FALSE(LineMatches("SHA-256 af194db0…80b9e4f8", "SHA-256 af194db0aa80b9e4f9"));
    EXPECT_FALSE(LineMatches("ab…ba", "aba"));
    EXPECT_TRUE(OutputMatches({"{", "…", "}"}, 0, {"{", "}"}, 0));
    EXPECT_TRUE(OutputMatches({"{", "…", "  \"ok\": false,", "…", "}"}, 0, {"{", "a", "  \"ok\": false,", "b", "}"}, 0));
    EXPECT_FALSE(OutputMatches({"{", "…", "  \"ok\": true,", "…", "}"}, 0, {"{", "  \"ok\": false,", "}"}, 0));
    EXPECT_FALSE(OutputMatches({}, 0, {"printed"}, 0));
    EXPECT_EQ(ExpectedExit("corva-cli diff a.bin b.bin   # exit 1"), 1);
    EXPECT_EQ(ExpectedExit("corva-cli diff a.bin b.bin"), 0);
}

TEST(DocsExamples, EveryPagesCommandsRunInOrderAsShown)
{
    const CDocFixture fixture;
    for (const DocPage& page : AllPages()) {
        const CTempDir dir;
        const fs::path folder = fixture.FreshCopy(dir);
        for (const DocCommand& command : page.commands) {
            const ShellRun run = RunShell(folder, fixture.BinFolder(), command.strText);
            EXPECT_EQ(run.nExitCode, command.nExpectedExit)
                << command.strWhere << "\n  " << command.strText << "\n" << Joined(run.output);
            if (command.shownOutput && !OutputMatches(*command.shownOutput, 0, run.output, 0)) {
                ADD_FAILURE() << command.strWhere << ": the output is not the one shown\n  " << command.strText
                              << "\nshown:\n" << Joined(*command.shownOutput) << "printed:\n" << Joined(run.output);
            }
        }
    }
}

}  // namespace
}  // namespace corva
