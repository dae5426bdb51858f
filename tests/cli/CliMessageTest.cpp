#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/base/MessageTexts.h"
#include "core/base/NumberText.h"
#include "core/files/FileIo.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::CTempDir;
using test::RunCli;

// Each refusal says the same thing in both languages: the English text in an English locale, the
// window's own Chinese text in a Chinese one, with one code and one exit code in both, on one line
// after corva-cli's prefix; and JSON names the same code.
TEST(CliMessages, EachRefusalHasOneCodeAndExitCodeInBothLanguages)
{
    CTempDir dir;
    const std::string strA = test::MakeFile(dir.File("a.bin"), 0x100, 1);
    // Large enough for R200's SYSINFO record, so that the build reaches its output.
    const std::string strBig = test::MakeFile(dir.File("big.bin"), 0x40000, 2);
    const std::string strOut = dir.File("out.bin");
    const std::string strFolder = dir.File("a folder");
    std::filesystem::create_directory(PathFromUtf8(strFolder));
    const std::string strMissing = dir.File("missing.bin");
    struct Case {
        std::vector<std::string> args;
        const char* pszCode;
        int nExitCode;
        std::string strEnglish;
        std::string strChinese;
    };
    const std::string strAlignEnglish = FormatText(texts::kAlignInvalidEntry.pszEnglish, "6");
    const std::string strNoSysInfo = FormatText(texts::kSetSysInfoFirst.pszEnglish, "normal");
    const std::string strNoSysInfoInspect = FormatText(texts::kFmtCliInspectNeedsSysInfo.pszEnglish, "normal");
    const Case kCases[] = {
        {{"build", strA, "-o", strOut, "-a", "6"}, "align-invalid", 1, strAlignEnglish, texts::kMsgAlignInvalidEntry},
        {{"build", strA, "-o", strOut, "--offset", "1=0x4"},
         "offset-not-aligned",
         1,
         FormatText(texts::kOffsetNotAligned.pszEnglish, 1, 4U, 8, 8U, 0x10U),
         FormatText(texts::kFmtOffsetNotAligned, 8, 8U, 0x10U)},
        {{"build", strA, "-o", strOut, "-p", "r260", "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000"},
         "r260-needs-files",
         1,
         FormatText(texts::kR260NeedsFiles.pszEnglish, std::size_t{1}),
         texts::kMsgR260NeedsFiles},
        // The same mistake in another subcommand: the same code and exit code.
        {{"build", strA, "-o", strOut, "-p", "R260"}, "sysinfo-missing", 1, strNoSysInfo, texts::kMsgSetSysInfoFirst},
        {{"inspect", strA, "-p", "r260"}, "sysinfo-missing", 1, strNoSysInfoInspect, strNoSysInfoInspect},
        {{"build", strBig, "-o", strFolder},
         "output-not-created",
         2,
         FormatText(texts::kOutputCreateFailedBecause.pszEnglish, strFolder.c_str(), texts::kReasonIsFolder.pszEnglish),
         FormatText(texts::kFmtOutputCreateFailedBecause, strFolder.c_str(), texts::kReasonOutputIsFolder)},
        {{"build", strMissing, "-o", strOut},
         "file-missing",
         2,
         FormatText(texts::kFmtCliNoSuchFile.pszEnglish, "FILE", strMissing.c_str()),
         FormatText(texts::kFmtCliNoSuchFile.pszEnglish, "FILE", strMissing.c_str())},
    };
    for (const Case& c : kCases) {
        for (const char* pszLocale : {test::kEnglishLocale, test::kChineseLocale}) {
            SCOPED_TRACE(::testing::Message() << c.pszCode << " in " << pszLocale);
            const test::CCliLocale locale(pszLocale);
            const bool bChinese = pszLocale == test::kChineseLocale;
            const CliRun run = RunCli(c.args);
            EXPECT_EQ(run.nExitCode, c.nExitCode);
            EXPECT_EQ(test::WithoutCodes(run.strErr), test::CliErrorLine(bChinese ? c.strChinese : c.strEnglish));
            EXPECT_TRUE(run.strErr.ends_with(std::string(" [") + c.pszCode + "]\n")) << run.strErr;
            EXPECT_EQ(run.strOut, "");
            EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strOut)));

            std::vector<std::string> json = c.args;
            json.push_back("--json");
            const CliRun document = RunCli(json);
            EXPECT_EQ(document.nExitCode, c.nExitCode);
            const nlohmann::json result = nlohmann::json::parse(document.strOut);
            EXPECT_EQ(result["error_code"], c.pszCode) << document.strOut;
        }
    }
}

// The locale variables are read in gettext's order, the first one set deciding.
TEST(CliMessages, TheFirstLocaleVariableSetChoosesTheLanguage)
{
    CTempDir dir;
    const std::string strA = test::MakeFile(dir.File("a.bin"), 0x100, 1);
    const std::vector<std::string> args = {"build", strA, "-o", dir.File("out.bin"), "-a", "6"};
    struct Case {
        const char* pszLocale;
        bool bChinese;
    };
    for (const Case& c : {Case{"zh_TW.UTF-8", true}, Case{"zh", true}, Case{"en_US.UTF-8", false}, Case{"C", false},
                          Case{"POSIX", false}}) {
        SCOPED_TRACE(c.pszLocale);
        const test::CCliLocale locale(c.pszLocale);
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.strErr.find("请输入") != std::string::npos, c.bChinese) << run.strErr;
    }
}

}  // namespace
}  // namespace corva
