#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

// Output names that Windows takes for something other than a new file: a device (NUL, CON,
// COM1.bin) or a stream of another file ("a.bin:evil"). The build says why, as the window's 输出
// does, and writes nothing.

namespace corva {
namespace {

using test::CliRun;
using test::CTempDir;
using test::ReadAll;
using test::RunCli;

TEST(CliOutputName, ADeviceOrAStreamAsTheOutputIsRefusedWithItsReason)
{
    CTempDir dir;
    const std::string strRow1 = test::MakeFile(dir.File("a.bin"), 0x100, 1, 1);
    const std::string strRow2 = test::MakeFile(dir.File("b.bin"), 0x1100, 2, 2);
    const std::vector<std::uint8_t> row1 = ReadAll(strRow1);
    const std::vector<std::uint8_t> row2 = ReadAll(strRow2);
    const std::string strStreamReason = FormatText(texts::kFmtReasonReservedCharacter, ":");
    struct Case {
        const char* pszOutput;
        std::string strReason;
    };
    const Case kCases[] = {
        {"NUL", texts::kReasonOutputIsDevice},      {"CON", texts::kReasonOutputIsDevice},
        {"COM1.bin", texts::kReasonOutputIsDevice}, {"AUX.hex", texts::kReasonOutputIsDevice},
        {"CONOUT$", texts::kReasonOutputIsDevice},  {"a.bin:evil", strStreamReason},
        {"b.bin::$DATA", strStreamReason},          {"out.bin:", strStreamReason},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszOutput);
        const CliRun run = RunCli({"build", "a.bin", "b.bin", "--sysinfo-addr", "0x1000", "--sysinfo-gap", "0x100", "-o",
                                   c.pszOutput},
                                  dir.Path());
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(test::WithoutCodes(run.strErr),
                  test::CliErrorLine(FormatText(texts::kFmtOutputCreateFailedBecause,
                                                Utf8FromPath(dir.Path() / c.pszOutput).c_str(), c.strReason.c_str())));
        EXPECT_EQ(run.strOut, "");
        EXPECT_TRUE(ReadAll(strRow1) == row1);
        EXPECT_TRUE(ReadAll(strRow2) == row2);
        EXPECT_EQ(test::FolderNames(dir.Path()), (std::set<std::string>{"a.bin", "b.bin"}));
    }
}

}  // namespace
}  // namespace corva
