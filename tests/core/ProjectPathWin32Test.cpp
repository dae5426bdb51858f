// Windows' many spellings of one folder (\\?\, \\.\, //?/, a drive letter in either case, a share
// as \\?\UNC): a project names its files by the same relative names in each, and reads back in each.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "core/files/OsFile.h"
#include "core/project/ProjectFile.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> BytesOf(std::string_view str)
{
    return {str.begin(), str.end()};
}

std::string VerbatimOf(const fs::path& path)
{
    return Utf8FromPath(L"\\\\?\\" + fs::absolute(path).native());
}

void ExpectSameFile(const std::string& strExpected, const std::string& strActual)
{
    const auto expected = os::PathIdentity(PathFromUtf8(strExpected));
    ASSERT_TRUE(expected.has_value()) << strExpected;
    EXPECT_EQ(expected, os::PathIdentity(PathFromUtf8(strActual))) << strExpected << " read back as " << strActual;
}

TEST(ProjectPathWin32, EverySpellingOfTheFolderGivesTheSameRelativeNames)
{
    const char* const kFolders[] = {R"(C:\proj)", R"(c:\proj)", "C:/proj/", R"(\\?\C:\proj)", R"(\\?\c:\proj\)",
                                    R"(\\.\C:\proj)", "//?/C:/proj"};
    const char* const kDrives[] = {R"(C:\)", R"(c:\)", "C:/", R"(\\?\C:\)", R"(\\.\C:\)", "//?/C:/"};
    for (const char* pszFolder : kFolders) {
        for (const char* pszDrive : kDrives) {
            SCOPED_TRACE(std::string(pszFolder) + " with files on " + pszDrive);
            const std::string strDrive = pszDrive;
            BuildChoices choices;
            choices.files = {strDrive + R"(proj\bin\a.bin)", strDrive + R"(lib\b.bin)", R"(D:\other\d.bin)"};
            choices.strOutput = strDrive + R"(proj\out.bin)";
            const nlohmann::json json = nlohmann::json::parse(ProjectText(choices, pszFolder));
            EXPECT_EQ(json["rows"][0]["file"], "bin/a.bin");
            EXPECT_EQ(json["rows"][1]["file"], "../lib/b.bin");
            // Another drive: the full path, with "/" as every project is written.
            EXPECT_EQ(json["rows"][2]["file"], "D:/other/d.bin");
            EXPECT_EQ(json["output"], "out.bin");
        }
    }
    // A share, also as \\?\UNC; and \\?\ names that only that form can reach stay full, as given.
    BuildChoices share;
    share.files = {R"(\\?\UNC\server\share\proj\a.bin)", R"(\\server\share\proj\b.bin)", R"(\\?\C:\proj\end.\c.bin)",
                   R"(\\?\C:\proj\aux.bin)"};
    for (const char* pszFolder : {R"(\\server\share\proj)", R"(\\?\UNC\server\share\proj)", "//server/share/proj"}) {
        SCOPED_TRACE(pszFolder);
        const nlohmann::json json = nlohmann::json::parse(ProjectText(share, pszFolder));
        EXPECT_EQ(json["rows"][0]["file"], "a.bin");
        EXPECT_EQ(json["rows"][1]["file"], "b.bin");
    }
    const nlohmann::json json = nlohmann::json::parse(ProjectText(share, R"(\\?\C:\proj)"));
    EXPECT_EQ(json["rows"][2]["file"], share.files[2]);
    EXPECT_EQ(json["rows"][3]["file"], share.files[3]);
}

// On disk: a project saved through a \\?\ path names its files relatively, so that its folder can
// move, and reads back in either form, "/", ".." and an older project's "\" alike.
TEST(ProjectPathWin32, AProjectSavedInAVerbatimFolderMovesAndReadsBackInEveryForm)
{
    test::CTempDir dir;
    const fs::path first = dir.Path() / "first";
    fs::create_directories(first / "bin");
    fs::create_directories(dir.Path() / "lib");
    const std::string strBeside = test::MakeFile(dir.File("lib/beside.bin"), 0x40, 1);
    BuildChoices choices;
    choices.files = {VerbatimOf(first / "bin" / "a.bin"), VerbatimOf(dir.Path() / "lib" / "beside.bin")};
    choices.strOutput = VerbatimOf(first / "out.bin");
    ASSERT_TRUE(SaveProjectFile(VerbatimOf(first / "p.json"), choices));
    const std::vector<std::uint8_t> text = test::ReadAll(Utf8FromPath(first / "p.json"));
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end());
    EXPECT_EQ(json["rows"][0]["file"], "bin/a.bin");
    EXPECT_EQ(json["rows"][1]["file"], "../lib/beside.bin");
    EXPECT_EQ(json["output"], "out.bin");

    const fs::path second = dir.Path() / "second";
    fs::rename(first, second);
    const std::string strMoved = test::MakeFile(Utf8FromPath(second / "bin" / "a.bin"), 0x40, 2);
    // As a project from an older version names them, with "\" between the parts.
    test::WriteFile(Utf8FromPath(second / "old.json"),
                    BytesOf(R"({"rows": [{"file": "bin\\a.bin"}, {"file": "..\\lib\\beside.bin"}]})"));
    for (const std::string& strProject : {VerbatimOf(second / "p.json"), Utf8FromPath(second / "p.json"), VerbatimOf(second / "old.json")}) {
        SCOPED_TRACE(strProject);
        const BuildChoices moved = ChoicesFromProject(LoadProjectFile(strProject));
        ASSERT_EQ(moved.files.size(), 2U);
        ExpectSameFile(strMoved, moved.files[0]);
        ExpectSameFile(strBeside, moved.files[1]);
    }
}

}  // namespace
}  // namespace corva
