// Where a project's paths lead: through symbolic links, and without a working folder. Real
// files and real links in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/InputError.h"
#include "core/files/FileIo.h"
#include "core/files/OsFile.h"
#include "core/project/ProjectFile.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

namespace fs = std::filesystem;

// Whether the path the project gave names the very file expected (not one of the same name).
void ExpectSameFile(const std::string& strExpected, const std::string& strActual)
{
    const auto expected = os::PathIdentity(PathFromUtf8(strExpected));
    ASSERT_TRUE(expected.has_value()) << strExpected;
    EXPECT_EQ(expected, os::PathIdentity(PathFromUtf8(strActual))) << strExpected << " read back as " << strActual;
}

bool MakeFolderLink(const fs::path& target, const fs::path& link)
{
    std::error_code ec;
    fs::create_directory_symlink(target, link, ec);
    return !ec;
}

// dir/real/sub, reached also as dir/link; bins/x1.bin beside both, and a file of the same name
// in real/bins, where "link/../bins" leads.
struct CLinkedFolders {
    test::CTempDir dir;
    fs::path real = dir.Path() / "real" / "sub";
    fs::path link = dir.Path() / "link";
    std::string strRow = dir.File("bins/x1.bin");
    std::string strDecoy = dir.File("real/bins/x1.bin");

    CLinkedFolders()
    {
        fs::create_directories(real);
        fs::create_directories(dir.Path() / "bins");
        fs::create_directories(dir.Path() / "real" / "bins");
        test::MakeFile(strRow, 0x40, 1);
        test::MakeFile(strDecoy, 0x40, 2);
    }
};

TEST(ProjectPaths, SavedThroughALinkedFolderEveryPathLeadsBackToItsFile)
{
    CLinkedFolders world;
    if (!MakeFolderLink(world.real, world.link)) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    const std::string strBelowLink = test::MakeFile(Utf8FromPath(world.link / "own.bin"), 0x40, 3);
    BuildChoices choices;
    choices.files = {world.strRow, strBelowLink};
    choices.strOutput = world.dir.File("out/image.bin");
    const std::string strProject = Utf8FromPath(world.link / "p.json");
    ASSERT_TRUE(SaveProjectFile(strProject, choices));

    const BuildChoices loaded = ChoicesFromProject(LoadProjectFile(strProject));
    ASSERT_EQ(2u, loaded.files.size());
    ExpectSameFile(world.strRow, loaded.files[0]);
    ExpectSameFile(strBelowLink, loaded.files[1]);
    // The output does not exist yet: its folder is the one the path names.
    EXPECT_EQ(fs::path(world.dir.File("out/image.bin")).lexically_normal(), PathFromUtf8(loaded.strOutput));
}

TEST(ProjectPaths, ALinkedProjectsRowsAreRelativeToTheFileItLinksTo)
{
    test::CTempDir dir;
    fs::create_directories(dir.Path() / "real");
    const std::string strRow = test::MakeFile(dir.File("real/a.bin"), 0x40, 1);
    test::MakeFile(dir.File("a.bin"), 0x40, 2);
    const std::string strText = R"({"rows": [{"file": "a.bin"}]})";
    test::WriteFile(dir.File("real/p.json"), std::vector<std::uint8_t>(strText.begin(), strText.end()));
    std::error_code ec;
    fs::create_symlink(dir.Path() / "real" / "p.json", dir.Path() / "link.json", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    const BuildChoices loaded = ChoicesFromProject(LoadProjectFile(dir.File("link.json")));
    ASSERT_EQ(1u, loaded.files.size());
    ExpectSameFile(strRow, loaded.files[0]);

    // Saved through the link, the file it links to is written, its rows relative to its folder.
    ASSERT_TRUE(SaveProjectFile(dir.File("link.json"), loaded));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.json"));
    ExpectSameFile(strRow, ChoicesFromProject(LoadProjectFile(dir.File("real/p.json"))).files.at(0));
}

// JSON holds text only: such a path is refused by name before anything is written, where the
// JSON library would throw its own error (or a replacement character would name another file).
TEST(ProjectPaths, APathThatIsNotUtf8IsRefusedByName)
{
    test::CTempDir dir;
    BuildChoices choices;
    // Put together as bytes: a Windows path could not even hold the name.
    choices.files = {dir.File("caf") + "\xe9.bin"};
    try {
        SaveProjectFile(dir.File("p.json"), choices);
        FAIL() << "accepted";
    } catch (const CInputError& error) {
        EXPECT_EQ("'" + dir.File("caf") + "\\xe9.bin' is not UTF-8 text, which a project file cannot hold", error.what());
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "p.json"));
}

// Restores the working folder the test started in.
class CWorkingFolderGone {
public:
    explicit CWorkingFolderGone(const fs::path& folder) : m_previous(fs::current_path())
    {
        fs::create_directories(folder);
        fs::current_path(folder);
        std::error_code ec;
        fs::remove(folder, ec);
        m_bGone = !ec;
    }
    ~CWorkingFolderGone() { fs::current_path(m_previous); }
    CWorkingFolderGone(const CWorkingFolderGone&) = delete;
    CWorkingFolderGone& operator=(const CWorkingFolderGone&) = delete;
    bool Gone() const { return m_bGone; }

private:
    fs::path m_previous;
    bool m_bGone = false;
};

TEST(ProjectPaths, ADeletedWorkingFolderMattersToRelativeNamesAlone)
{
    test::CTempDir dir;
    const std::string strRow = test::MakeFile(dir.File("a.bin"), 0x40, 1);
    BuildChoices choices;
    choices.files = {strRow};
    const CWorkingFolderGone gone(dir.Path() / "work");
    if (!gone.Gone()) {
        GTEST_SKIP() << "the working folder cannot be removed here";
    }
    ASSERT_TRUE(SaveProjectFile(dir.File("p.json"), choices));
    EXPECT_EQ(choices.files, ChoicesFromProject(LoadProjectFile(dir.File("p.json"))).files);
    EXPECT_THROW(SaveProjectFile("q.json", choices), CInputError);
    // Bad input naming the file, never the library's "cannot get current path".
    try {
        LoadProjectFile("p.json");
        FAIL() << "accepted";
    } catch (const CInputError& error) {
        EXPECT_EQ(0u, std::string(error.what()).find("p.json: ")) << error.what();
    }
}

}  // namespace
}  // namespace corva
