#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/files/OutputFile.h"
#include "tests/support/TestSupport.h"

// The clean-up of temporary files, on every system: only leftovers named for this target, and only
// while no live build holds their lock.

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;
using test::FolderNames;
using test::ReadAll;

// The one name that out.Create(target) adds to the target's folder.
std::string CreateAndName(CReplacingOutputFile& out, const fs::path& target)
{
    const std::set<std::string> before = FolderNames(target.parent_path());
    EXPECT_TRUE(out.Create(target.string()));
    std::set<std::string> added = FolderNames(target.parent_path());
    for (const std::string& strName : before) {
        added.erase(strName);
    }
    EXPECT_EQ(added.size(), 1U);
    return added.empty() ? std::string() : *added.begin();
}

TEST(OutputFileTest, ACleanUpRemovesOnlyUnlockedLeftoversOfItsOwnTarget)
{
    CTempDir dir;
    const fs::path target = dir.Path() / "flash.bin";
    // A leftover as a killed build leaves it: a file under a temporary name that nothing holds.
    std::string strDead;
    {
        CReplacingOutputFile out;
        strDead = CreateAndName(out, target);
        ASSERT_TRUE(out.Write("dead", 4));
        ASSERT_TRUE(out.Commit());
        fs::rename(target, dir.Path() / strDead);
    }
    std::string strOtherTarget;
    {
        CReplacingOutputFile out;
        strOtherTarget = CreateAndName(out, dir.Path() / "other.bin");
        ASSERT_TRUE(out.Commit());
        fs::rename(dir.Path() / "other.bin", dir.Path() / strOtherTarget);
    }
    const std::set<std::string> kUsers = {".backup.2024.06.30.tmp", ".db.12345.0.0.tmp", ".flash.bin.swp",
                                          ".flash.bin.corva-0123456789abcdef-00000000.tmp"};
    for (const std::string& strName : kUsers) {
        test::WriteFile((dir.Path() / strName).string(), {'u'});
    }
    CReplacingOutputFile live;
    const std::string strLive = CreateAndName(live, target);
    ASSERT_TRUE(live.Write("live", 4));
    EXPECT_EQ(FolderNames(dir.Path()).count(strDead), 0U);

    std::set<std::string> expected = kUsers;
    expected.insert({strOtherTarget, strLive});
    EXPECT_EQ(FolderNames(dir.Path()), expected);
    CReplacingOutputFile next;
    ASSERT_TRUE(next.Create(target.string()));
    ASSERT_TRUE(next.Write("next", 4));
    ASSERT_TRUE(next.Commit());
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(ReadAll(target.string()), (std::vector<std::uint8_t>{'l', 'i', 'v', 'e'}));
    expected.erase(strLive);
    expected.insert("flash.bin");
    EXPECT_EQ(FolderNames(dir.Path()), expected);
}

// The user's mark is asked about before a build; once the user has said yes, the file is replaced
// (Windows replaces no read-only file by itself) and the new one carries the mark.
TEST(OutputFileTest, AReadOnlyTargetIsReplacedAndStaysReadOnly)
{
    CTempDir dir;
    const fs::path target = dir.Path() / "flash.bin";
    test::WriteFile(target.string(), {'o', 'l', 'd'});
    EXPECT_FALSE(IsReadOnlyOutput(target.string()));
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    EXPECT_TRUE(IsReadOnlyOutput(target.string()));
    CReplacingOutputFile out;
    ASSERT_TRUE(out.Create(target.string()));
    ASSERT_TRUE(out.Write("new", 3));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadAll(target.string()), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_TRUE(IsReadOnlyOutput(target.string()));
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>{"flash.bin"});
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace corva
