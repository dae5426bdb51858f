#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/MessageTexts.h"
#include "core/files/OutputFile.h"
#include "core/files/SystemReason.h"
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

// A name that is free when the file is made and taken when it is committed (by a file, or a link to
// a file elsewhere) keeps what took it: the commit fails, and the file written goes. A regular file
// is replaced only where that was asked for, and never a link or what it names.
TEST(OutputFileTest, ANameTakenBeforeTheCommitIsNeverReplaced)
{
    using ETarget = CReplacingOutputFile::ETarget;
    struct Case {
        const char* pszName;
        ETarget target;
        bool bLink;           // the name is taken by a link to a file elsewhere, else by a file
        bool bTakenAtCreate;  // already taken when the file is made
        bool bReplaced;
    };
    const Case kCases[] = {
        {"a file made meanwhile", ETarget::kFreeNameOnly, false, false, false},
        {"a link made meanwhile", ETarget::kFreeNameOnly, true, false, false},
        {"a file there already", ETarget::kFreeNameOnly, false, true, false},
        {"a file there, told to replace it", ETarget::kReplaceFileNotLink, false, true, true},
        {"a link there, told to replace files", ETarget::kReplaceFileNotLink, true, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        const fs::path target = dir.Path() / "row1.bin";
        const std::string strElsewhere = test::MakeFile(dir.File("elsewhere.bin"), 0x10, 0x01020304);
        const auto Take = [&] {
            std::error_code ec;
            if (c.bLink) {
                fs::create_symlink(strElsewhere, target, ec);
            } else {
                test::MakeFile(target.string(), 0x20, 0x0A0B0C0D);
            }
            return !ec;
        };
        // What the folder holds, apart from the temporary file.
        const auto Named = [&] {
            std::map<std::string, std::string> named = test::FolderSnapshot(dir.Path());
            std::erase_if(named, [](const auto& entry) { return entry.first.find(".corva-") != std::string::npos; });
            return named;
        };
        if (c.bTakenAtCreate && !Take()) {
            continue;  // no links for this user on this system
        }
        CReplacingOutputFile out;
        const bool bCreated = out.Create(target.string(), c.target);
        EXPECT_EQ(bCreated, !c.bTakenAtCreate || c.bReplaced);
        if (!c.bTakenAtCreate && !Take()) {
            continue;
        }
        std::map<std::string, std::string> expected = Named();
        const bool bCommitted = bCreated && out.Write("new", 3) && out.Commit();

        EXPECT_EQ(bCommitted, c.bReplaced);
        EXPECT_EQ(out.TargetTaken(), !c.bReplaced);
        if (c.bReplaced) {
            expected["row1.bin"] = "file new";
        }
        EXPECT_TRUE(Named() == expected);
        EXPECT_EQ(FolderNames(dir.Path()).size(), expected.size());
    }
}

}  // namespace
}  // namespace corva

namespace corva {

// The common reasons a system gives are told in words of each language; any other stays in the
// system's own words in both.
TEST(SystemReasonTest, CommonConditionsHaveWordsOfTheirOwn)
{
    struct Case {
        std::errc condition;
        const char* pszEnglish;
        const char* pszChinese;
    };
    const Case cases[] = {
        {std::errc::no_such_file_or_directory, texts::kReasonNoFolder.pszEnglish, texts::kSystemReasonNoFolder},
        {std::errc::permission_denied, texts::kReasonNoPermission.pszEnglish, texts::kSystemReasonNoPermission},
        {std::errc::operation_not_permitted, texts::kReasonNoPermission.pszEnglish, texts::kSystemReasonNoPermission},
        {std::errc::read_only_file_system, texts::kReasonReadOnlyFileSystem.pszEnglish, texts::kSystemReasonReadOnlyFileSystem},
        {std::errc::no_space_on_device, texts::kReasonNoSpace.pszEnglish, texts::kSystemReasonNoSpace},
        {std::errc::filename_too_long, texts::kReasonNameTooLong.pszEnglish, texts::kSystemReasonNameTooLong},
    };
    for (const Case& c : cases) {
        const Message reason = SystemReason(std::make_error_condition(c.condition), "system text");
        EXPECT_EQ(reason.strEnglish, c.pszEnglish);
        EXPECT_EQ(reason.strChinese, c.pszChinese);
    }
    const Message other = SystemReason(std::make_error_condition(std::errc::cross_device_link), "Invalid cross-device link");
    EXPECT_EQ(other.strEnglish, "Invalid cross-device link");
    EXPECT_EQ(other.strChinese, "Invalid cross-device link");
}

}  // namespace corva
