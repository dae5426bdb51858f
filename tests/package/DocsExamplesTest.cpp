#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "core/files/FileIo.h"
#include "tests/support/TestSupport.h"

// Every corva-cli command that README.md, docs/, the manual pages and the Windows zip's README.txt show is
// run here on fixture files, so that an example can never fall behind the program. Each example
// block runs in a fresh copy of the fixture folder, which holds every input file the examples name,
// the project file the README shows, and a flash.bin and flash.json built from them.
namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;

const fs::path kSourceDir = CORVA_SOURCE_DIR;

struct DocCommand {
    std::string strWhere;  // file:line, for the failure message
    std::string strText;   // one shell command, continuations joined
};

// One block of commands that build on each other (an image, then its HEX form, then a read-back).
struct DocBlock {
    std::vector<DocCommand> commands;
};

// The programs whose command lines the documents show and this test runs.
bool IsRunCommand(const std::string& strLine)
{
    static const std::array<const char*, 4> kPrograms = {"corva-cli ", "corva-cli.exe ", "srec_cat ", "cmp "};
    for (const char* pszProgram : kPrograms) {
        if (strLine.rfind(pszProgram, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string Trim(const std::string& str)
{
    const std::size_t nBegin = str.find_first_not_of(" \t");
    if (nBegin == std::string::npos) {
        return {};
    }
    return str.substr(nBegin, str.find_last_not_of(" \t\r") + 1 - nBegin);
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

// A Command Prompt line as the POSIX shell reads it: "^" continues a line, "\" separates folders.
std::string FromCommandPrompt(std::string strText)
{
    for (char& ch : strText) {
        if (ch == '\\') {
            ch = '/';
        }
    }
    return strText;
}

// Collects the commands of a block's lines: "$ " prompts dropped, lines ending in "\" or "^" joined
// with the next, lines of shown output or JSON skipped.
void AddCommands(DocBlock& block, const std::string& strDoc, const std::vector<std::pair<int, std::string>>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string strLine = Trim(lines[i].second);
        if (strLine.rfind("$ ", 0) == 0) {
            strLine = strLine.substr(2);
        }
        if (!IsRunCommand(strLine)) {
            continue;
        }
        const int nFirstLine = lines[i].first;
        const bool bPrompt = strLine.rfind("corva-cli.exe ", 0) == 0;
        while (!strLine.empty() && (strLine.back() == '\\' || (bPrompt && strLine.back() == '^')) &&
               i + 1 < lines.size()) {
            strLine.pop_back();
            strLine += ' ';
            strLine += Trim(lines[++i].second);
        }
        block.commands.push_back({strDoc + ":" + std::to_string(nFirstLine), bPrompt ? FromCommandPrompt(strLine) : strLine});
    }
}

// Markdown: each indented code block is one block.
std::vector<DocBlock> MarkdownBlocks(const fs::path& path, const std::string& strDoc)
{
    std::vector<DocBlock> blocks;
    std::vector<std::pair<int, std::string>> current;
    const auto flush = [&] {
        DocBlock block;
        AddCommands(block, strDoc, current);
        if (!block.commands.empty()) {
            blocks.push_back(block);
        }
        current.clear();
    };
    int nLine = 0;
    for (const std::string& strLine : Lines(path)) {
        ++nLine;
        if (strLine.rfind("    ", 0) == 0) {
            current.emplace_back(nLine, strLine);
        } else if (!Trim(strLine).empty()) {
            flush();
        }
    }
    flush();
    return blocks;
}

// Manual page: each .nf/.fi block is one block, with roff's escapes undone.
std::vector<DocBlock> ManualBlocks(const fs::path& path, const std::string& strDoc)
{
    std::vector<DocBlock> blocks;
    std::vector<std::pair<int, std::string>> current;
    bool bInBlock = false;
    int nLine = 0;
    for (std::string strLine : Lines(path)) {
        ++nLine;
        if (strLine.rfind(".nf", 0) == 0) {
            bInBlock = true;
        } else if (strLine.rfind(".fi", 0) == 0) {
            DocBlock block;
            AddCommands(block, strDoc, current);
            if (!block.commands.empty()) {
                blocks.push_back(block);
            }
            current.clear();
            bInBlock = false;
        } else if (bInBlock && strLine.rfind('.', 0) != 0) {
            std::string strPlain;
            for (std::size_t i = 0; i < strLine.size(); ++i) {
                if (strLine[i] == '\\' && i + 1 < strLine.size() && (strLine[i + 1] == '-' || strLine[i + 1] == 'e')) {
                    strPlain += strLine[i + 1] == '-' ? '-' : '\\';
                    ++i;
                } else {
                    strPlain += strLine[i];
                }
            }
            current.emplace_back(nLine, strPlain);
        }
    }
    return blocks;
}

// Plain text: every command stands alone.
std::vector<DocBlock> TextBlocks(const fs::path& path, const std::string& strDoc)
{
    std::vector<std::pair<int, std::string>> lines;
    int nLine = 0;
    for (const std::string& strLine : Lines(path)) {
        lines.emplace_back(++nLine, strLine);
    }
    DocBlock all;
    AddCommands(all, strDoc, lines);
    std::vector<DocBlock> blocks;
    for (const DocCommand& command : all.commands) {
        blocks.push_back({{command}});
    }
    return blocks;
}

std::vector<DocBlock> AllBlocks()
{
    std::vector<DocBlock> blocks;
    for (const fs::path& doc : fs::directory_iterator(kSourceDir / "docs")) {
        if (doc.extension() == ".md") {
            const std::vector<DocBlock> part = MarkdownBlocks(doc, "docs/" + Utf8FromPath(doc.filename()));
            blocks.insert(blocks.end(), part.begin(), part.end());
        }
    }
    for (const auto& part : {MarkdownBlocks(kSourceDir / "README.md", "README.md"),
                             ManualBlocks(kSourceDir / "data/corva-cli.1", "data/corva-cli.1"),
                             ManualBlocks(kSourceDir / "data/corva.1", "data/corva.1"),
                             TextBlocks(kSourceDir / "packaging/windows/README.txt", "packaging/windows/README.txt")}) {
        blocks.insert(blocks.end(), part.begin(), part.end());
    }
    return blocks;
}

struct ShellRun {
    int nExitCode = -1;
    std::string strOutput;
};

std::string ShellQuoted(const std::string& str)
{
    std::string strQuoted = "'";
    for (char ch : str) {
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return strQuoted + "'";
}

ShellRun RunShell(const fs::path& folder, const fs::path& binFolder, const std::string& strCommand)
{
    const std::string strLine = "cd " + ShellQuoted(folder.string()) + " && PATH=" + ShellQuoted(binFolder.string()) +
                                ":\"$PATH\" sh -c " + ShellQuoted(strCommand) + " 2>&1";
    ShellRun run;
    std::FILE* pPipe = ::popen(strLine.c_str(), "r");
    if (pPipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer;
    for (std::size_t nRead; (nRead = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0;) {
        run.strOutput.append(buffer.data(), nRead);
    }
    const int nStatus = ::pclose(pPipe);
    run.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}

// The input files every example names, in the working folder, under bin/ (as the README's project
// file has them) and under 固件/ (as the Windows example has them).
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
        WriteText(root / "release.json", kReleaseProject);
        const ShellRun run = RunShell(root, m_bin.Path(),
                                      "corva-cli build -p r260 --sysinfo-addr 0x3C000 --sysinfo-gap 0x2000 "
                                      "image.bin qrxldr.bin qrx417kr260.bin bootanim.bin rom.bin -o flash.bin "
                                      "--manifest flash.json");
        EXPECT_EQ(run.nExitCode, 0) << run.strOutput;
    }

    // A fresh copy of the fixture for one block.
    fs::path FreshCopy(const CTempDir& dir) const
    {
        const fs::path copy = dir.Path() / "work";
        fs::copy(m_files.Path(), copy, fs::copy_options::recursive);
        return copy;
    }
    const fs::path& BinFolder() const { return m_bin.Path(); }

private:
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

    static void WriteText(const fs::path& path, const std::string& strText)
    {
        std::ofstream out(path, std::ios::binary);
        out << strText;
    }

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

// verify and diff report a difference with 1, which an example may show on purpose.
bool MayReportDifference(const std::string& strCommand)
{
    return strCommand.find(" verify ") != std::string::npos || strCommand.find(" diff ") != std::string::npos;
}

TEST(DocsExamples, TheDocumentsShowCommandsInEachPlace)
{
    std::vector<std::string> sources;
    for (const DocBlock& block : AllBlocks()) {
        for (const DocCommand& command : block.commands) {
            sources.push_back(command.strWhere.substr(0, command.strWhere.find(':')));
        }
    }
    for (const char* pszDoc : {"README.md", "data/corva-cli.1", "packaging/windows/README.txt"}) {
        EXPECT_NE(std::find(sources.begin(), sources.end(), pszDoc), sources.end())
            << pszDoc << " shows no command this test recognises: has its layout changed?";
    }
}

TEST(DocsExamples, EveryShownCommandRunsAsShown)
{
    const CDocFixture fixture;
    for (const DocBlock& block : AllBlocks()) {
        const CTempDir dir;
        const fs::path folder = fixture.FreshCopy(dir);
        for (const DocCommand& command : block.commands) {
            const ShellRun run = RunShell(folder, fixture.BinFolder(), command.strText);
            const bool bOk = run.nExitCode == 0 || (run.nExitCode == 1 && MayReportDifference(command.strText));
            EXPECT_TRUE(bOk) << command.strWhere << ": exit " << run.nExitCode << "\n  " << command.strText << "\n"
                             << run.strOutput;
        }
    }
}

}  // namespace
}  // namespace corva
