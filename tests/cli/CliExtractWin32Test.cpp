#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::ReadAll;
using test::RunCli;

// Extract into a folder named in any of Windows' forms writes a project that names its rows
// relatively, so that the folder can move.
TEST(CliExtractWin32, EveryFormOfTheFolderGivesAProjectThatMovesWithIt)
{
    test::CTempDir dir;
    std::vector<std::string> build = {"build", "-p", "r220", "-o", dir.File("flash.bin"), "--manifest", dir.File("flash.json")};
    for (int nRow = 1; nRow <= 3; ++nRow) {
        build.push_back(test::MakeFile(dir.File("in" + std::to_string(nRow) + ".bin"), 0x1000U * nRow, 0x11223344, nRow));
    }
    const CliRun built = RunCli(build);
    ASSERT_EQ(built.nExitCode, 0) << built.strErr << built.strOut;
    const std::vector<std::uint8_t> image = ReadAll(dir.File("flash.bin"));

    const std::wstring strFull = fs::absolute(dir.Path()).native();
    std::wstring strLowerDrive = strFull;
    strLowerDrive[0] = static_cast<wchar_t>(std::towlower(strLowerDrive[0]));
    const std::wstring kForms[] = {L"\\\\?\\" + strFull, L"\\\\.\\" + strFull, L"//?/" + fs::path(strFull).generic_wstring(),
                                   L"\\\\?\\" + strLowerDrive, strLowerDrive};
    for (std::size_t i = 0; i < std::size(kForms); ++i) {
        const std::string strName = "out" + std::to_string(i);
        const std::string strDir = Utf8FromPath(kForms[i] + L"\\" + PathFromUtf8(strName).native());
        SCOPED_TRACE(strDir);
        const CliRun extract = RunCli({"extract", dir.File("flash.bin"), "--manifest", dir.File("flash.json"), "-d", strDir});
        ASSERT_EQ(extract.nExitCode, 0) << extract.strErr;
        const std::vector<std::uint8_t> text = ReadAll(dir.File(strName + "/project.json"));
        const nlohmann::json project = nlohmann::json::parse(text.begin(), text.end());
        for (int nRow = 0; nRow < 3; ++nRow) {
            EXPECT_EQ(project["rows"][nRow]["file"], "in" + std::to_string(nRow + 1) + ".bin");
        }
        fs::rename(dir.Path() / strName, dir.Path() / "moved");
        const CliRun again = RunCli({"build", "--project", dir.File("moved/project.json"), "-o", dir.File("again.bin")});
        ASSERT_EQ(again.nExitCode, 0) << again.strErr;
        EXPECT_TRUE(ReadAll(dir.File("again.bin")) == image);
        fs::remove_all(dir.Path() / "moved");
        fs::remove(dir.Path() / "again.bin");
    }
}

}  // namespace
}  // namespace corva
