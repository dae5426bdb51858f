#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/project/ReleaseChanges.h"

namespace corva {
namespace {

BuildManifest BaseManifest()
{
    BuildManifest m;
    m.settings.platform = ChipPlatform::R260;
    m.settings.nSysInfoAddr = 0x10000;
    m.settings.nSysInfoGap = 0x1000;
    m.nAlign = 8;
    m.rows = {{1, "fw/a.bin", {0x11223344, 0x0, 0x800}, std::string(64, 'a'), 1},
              {2, "fw/b.bin", {0x55667788, 0x800, 0x100}, std::string(64, 'b'), 2}};
    m.records = {{"SYSINFO block copy 1", 0x10000, 0x80, 0x1234}};
    return m;
}

// One edit of the release, and the one change it gives.
struct EditCase {
    const char* pszWhat;
    std::function<void(BuildManifest&)> edit;
    ChangeKind kind;
    std::string strWhere;
    std::string strOld;
    std::string strNew;
};

TEST(ReleaseChanges, EachEditOfAManifestIsNamedOnceWithBothValues)
{
    const std::vector<EditCase> kCases = {
        {"a row moved", [](BuildManifest& m) { m.rows[1].entry.dwOffset = 0x1000; }, ChangeKind::RowMoved, "row 2 (b.bin)",
         "0x00000800", "0x00001000"},
        {"a row resized, so of other bytes too",
         [](BuildManifest& m) {
             m.rows[1].entry.dwSize = 0x180;
             m.rows[1].strSha256 = std::string(64, 'c');
         },
         ChangeKind::RowResized, "row 2 (b.bin)", "0x00000100", "0x00000180"},
        {"a row of other bytes", [](BuildManifest& m) { m.rows[0].strSha256 = std::string(64, 'd'); }, ChangeKind::RowContents,
         "row 1 (a.bin)", std::string(64, 'a'), std::string(64, 'd')},
        {"the same bytes from another HEX file", [](BuildManifest& m) { m.rows[1].strSourceSha256 = std::string(64, 'f'); },
         ChangeKind::RowSource, "row 2 (b.bin)", "", std::string(64, 'f')},
        {"a row from another file", [](BuildManifest& m) { m.rows[1].strFile = "fw/c.bin"; }, ChangeKind::RowRenamed,
         "row 2 (c.bin)", "b.bin", "c.bin"},
        {"a row added", [](BuildManifest& m) { m.rows.push_back({3, "d.bin", {0, 0x900, 0x10}, std::string(64, 'e'), 3}); },
         ChangeKind::RowAdded, "row 3 (d.bin)", "", "0x00000900 size 0x00000010"},
        {"a row removed", [](BuildManifest& m) { m.rows.pop_back(); }, ChangeKind::RowRemoved, "row 2 (b.bin)",
         "0x00000800 size 0x00000100", ""},
        {"the SYSINFO interval", [](BuildManifest& m) { m.settings.nSysInfoGap = 0x2000; }, ChangeKind::Setting,
         "setting sysinfo_gap", "0x00001000", "0x00002000"},
        {"the output padded", [](BuildManifest& m) { m.form.padTo = 0x400000; }, ChangeKind::Setting, "setting output", "bin",
         "bin, padded to 0x00400000"},
        {"a record's CRC", [](BuildManifest& m) { m.records[0].crc = 0x4321; }, ChangeKind::RecordCrc, "SYSINFO block copy 1",
         "0x00001234", "0x00004321"},
        {"a record moved", [](BuildManifest& m) { m.records[0].nStart = 0x20000; }, ChangeKind::RecordMoved,
         "SYSINFO block copy 1", "0x00010000", "0x00020000"},
    };
    const BuildManifest base = BaseManifest();
    EXPECT_TRUE(DiffManifests(base, base).empty());
    for (const EditCase& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        BuildManifest edited = BaseManifest();
        c.edit(edited);
        const std::vector<ReleaseChange> changes = DiffManifests(base, edited);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].kind, c.kind);
        EXPECT_EQ(changes[0].strWhere, c.strWhere);
        EXPECT_EQ(changes[0].strOld, c.strOld);
        EXPECT_EQ(changes[0].strNew, c.strNew);
    }
}

// The folder a row's file came from is no change: releases are built in other places.
TEST(ReleaseChanges, ARowFileFromAnotherFolderIsNoChange)
{
    BuildManifest moved = BaseManifest();
    moved.rows[0].strFile = "/build/7/fw/a.bin";
    EXPECT_TRUE(DiffManifests(BaseManifest(), moved).empty());
}

TEST(ReleaseChanges, RecordFieldsThatDifferAreNamedByRecordAndField)
{
    InspectResult a;
    a.records = {{{RecordKind::SysInfoBlock, 1}, "SYSINFO block copy 1", 0x10000, 0x80,
                  {{"dwOffset3", {0x80, 0xA0, 0x05, 0x00}}, {"dwSize3", {0x00, 0x10, 0x00, 0x00}}}},
                 {{RecordKind::SysInfoBlock, 2}, "SYSINFO block copy 2", 0x11000, 0x80, {}}};
    InspectResult b = a;
    b.records[0].fields[0].bytes = {0x80, 0xC0, 0x05, 0x00};
    b.records.pop_back();
    const std::vector<ReleaseChange> changes = DiffRecordFields(a, b);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, ChangeKind::Field);
    EXPECT_EQ(changes[0].strWhere + ": " + changes[0].strWhat + " " + changes[0].strOld + " " + changes[0].strNew,
              "SYSINFO block copy 1: dwOffset3 0x0005A080 0x0005C080");
    EXPECT_EQ(changes[1].kind, ChangeKind::RecordRemoved);
    EXPECT_EQ(changes[1].strWhere, "SYSINFO block copy 2");
}

}  // namespace
}  // namespace corva
