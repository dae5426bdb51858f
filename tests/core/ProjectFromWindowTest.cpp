/*
 * Drives a dialog through its controls, takes the project out of the window with
 * ChoicesFromWindow, and checks that the project is neither more nor less than what the window
 * holds. One test replays the choices into a fresh window through CBuildDriver and compares the
 * rows and then the choices taken from it. The other brings two windows to their states by
 * different routes and requires WindowSnapshot and the choices to agree on whether they are the
 * same. Rows are numbered from 1 in offsets and in CommitOffset, but from 0 in the window's state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/dialog/ControlIds.h"
#include "core/project/ProjectFromWindow.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CDialogHarness;
using test::CTempDir;
using test::MakeFile;

// Retype only changes the text; the Enter that follows commits it. nRow counts from 1 while
// kRowOffsetIds starts at 0, so row 3 uses element 2, and a row of 0 would index far outside the
// array.
void CommitOffset(CDialogHarness& h, int nRow, const std::string& strOffset)
{
    h.wnd.Retype(kRowOffsetIds[static_cast<std::size_t>(nRow - 1)], strOffset);
    h.wnd.PressEnter(kRowOffsetIds[static_cast<std::size_t>(nRow - 1)]);
}

// The expected offsets name only the rows whose place has to be stored; the replay must find the
// others by laying the rows out itself.
struct ModelCase {
    const char* pszName;
    std::function<void(CDialogHarness&, const CTempDir&)> setUp;
    std::map<int, std::uint32_t> offsets;  // what the project stores
    bool bSysInfo;
};

// The window's state after a replay of what the project holds: every row where it was.
TEST(ProjectFromWindowTest, AReplayOfTheSavedChoicesPutsEveryRowWhereTheWindowHasIt)
{
    const std::vector<ModelCase> cases = {
        {"R200, untouched", [](CDialogHarness& h, const CTempDir& dir) {
             // a.bin fills 0 to 0x100 and b.bin ends at 0x181, so at an alignment of 8 c.bin
             // starts at 0x188. All of this follows from the layout, so no offset is stored.
             h.Open(0, MakeFile(dir.File("a.bin"), 0x100, 1));
             h.AddAndOpen(MakeFile(dir.File("b.bin"), 0x81, 2));
             h.AddAndOpen(MakeFile(dir.File("c.bin"), 0x80, 3));
         }, {}, false},
        {"R200, row 2 by hand, then laid out afresh by an alignment commit", [](CDialogHarness& h, const CTempDir& dir) {
             h.Open(0, MakeFile(dir.File("a.bin"), 0x100, 1));
             h.AddAndOpen(MakeFile(dir.File("b.bin"), 0x81, 2));
             h.AddAndOpen(MakeFile(dir.File("c.bin"), 0x80, 3));
             // The alignment commit below drops this 0x400 again, which leaves nothing to store.
             // Row 2 returns to 0x100, and its end at 0x181 rounded up to 256 puts row 3 at 0x200.
             CommitOffset(h, 2, "0x400");
             h.wnd.Retype(IDC_EDIT_ALIGN, "256");
             h.wnd.PressEnter(IDC_EDIT_ALIGN);
         }, {}, false},
        {"R200, row 3 onto row 2", [](CDialogHarness& h, const CTempDir& dir) {
             h.Open(0, MakeFile(dir.File("a.bin"), 0x100, 1));
             h.AddAndOpen(MakeFile(dir.File("b.bin"), 0x80, 2));
             h.AddAndOpen(MakeFile(dir.File("c.bin"), 0x80, 3));
             // b.bin covers 0x100 to 0x180, so 0x120 lies inside it. The overlap is stored as it
             // stands, and the replay has to reproduce it.
             CommitOffset(h, 3, "0x120");
         }, {{3, 0x120}}, false},
        {"R220 with SYSINFO texts typed before the platform changed", [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R200, PackMode::Normal, "0x50000", "0x1000");
             // The SYSINFO texts were typed under R200; after the change to R220 the project must
             // not carry them, so sysInfoAddr is expected to be empty.
             h.wnd.Select(IDC_COMBO_PLATFORM, static_cast<int>(ChipPlatform::R220));
             h.Open(0, MakeFile(dir.File("a.bin"), 0x1100, 1));
             h.AddAndOpen(MakeFile(dir.File("b.bin"), 0x80, 2));
         }, {}, false},
        {"R260 with a fastboot file and row 4 by hand", [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R260, PackMode::Normal, "0x2000", "0x1000");
             h.Open(0, MakeFile(dir.File("image.bin"), 0x1800, 1));
             h.ImportFastboot(MakeFile(dir.File("fastboot.bin"), 0x100, 2));
             h.AddAndOpen(MakeFile(dir.File("k.bin"), 0x200, 3));
             h.AddAndOpen(MakeFile(dir.File("anim.bin"), 0x200, 4));
             // The fastboot file is row 2, so k.bin is row 3 and anim.bin row 4. Only the row
             // placed by hand is stored.
             CommitOffset(h, 4, "0x8000");
         }, {{4, 0x8000}}, true},
        {"R260 with a fastboot file, the fastboot row by hand", [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R260, PackMode::Normal, "0x2000", "0x1000");
             h.Open(0, MakeFile(dir.File("image.bin"), 0x1800, 1));
             h.ImportFastboot(MakeFile(dir.File("fastboot.bin"), 0x100, 2));
             h.AddAndOpen(MakeFile(dir.File("k.bin"), 0x200, 3));
             // image.bin ends at 0x1800, and 0x100 bytes from 0x1C00 end at 0x1D00, clear of it.
             // The fastboot offset is stored under row 2, like that of any other row.
             CommitOffset(h, 2, "0x1C00");
         }, {{2, 0x1C00}}, true},
        {"R260 CPU Only, row 1 by hand", [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R260, PackMode::CpuOnly, "0x2000", "0x1000");
             h.Open(0, MakeFile(dir.File("ldr.bin"), 0x300, 1));
             h.AddAndOpen(MakeFile(dir.File("k.bin"), 0x200, 2));
             // Row 1 can be placed by hand as well, so its offset has to be stored too; without it
             // the replay would not know of the 0x10000.
             CommitOffset(h, 1, "0x10000");
         }, {{1, 0x10000}}, true},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        CDialogHarness window;
        c.setUp(window, dir);
        const BuildChoices choices = ChoicesFromWindow(window.logic, window.wnd, dir.File("out.bin"));
        EXPECT_EQ(c.offsets, choices.offsets);
        EXPECT_EQ(c.bSysInfo, choices.sysInfoAddr.has_value());

        // A fresh window, so that whatever it ends up holding can only have come from the choices.
        CDialogHarness replay;
        ASSERT_EQ(BuildOutcome::Ready, CBuildDriver(replay.wnd, replay.logic).Run(choices, ReplayEnd::BeforeOutput).outcome);
        // Has to hold before the loop, which reads the same index from both windows.
        ASSERT_EQ(window.St().FileCount(), replay.St().FileCount());
        for (int i = 0; i < window.St().FileCount(); ++i) {
            EXPECT_EQ(window.St().Entry(i).dwOffset, replay.St().Entry(i).dwOffset) << "row " << i + 1;
            EXPECT_EQ(window.St().m_strPath[static_cast<std::size_t>(i)], replay.St().m_strPath[static_cast<std::size_t>(i)]);
        }
        // The replayed window holds the same project.
        EXPECT_EQ(choices, ChoicesFromWindow(replay.logic, replay.wnd, dir.File("out.bin")));
    }
}

// The two routes run in separate windows; bSameProject is the answer expected from comparing the
// choices and from comparing the snapshots alike.
struct SnapshotCase {
    const char* pszName;
    std::function<void(CDialogHarness&, const CTempDir&)> first;
    std::function<void(CDialogHarness&, const CTempDir&)> second;
    bool bSameProject;
};

// At an alignment of 8 the rows lie at 0, 0x100 and 0x188, the last because 0x181 is rounded up.
void ThreeRows(CDialogHarness& h, const CTempDir& dir)
{
    h.Open(0, MakeFile(dir.File("a.bin"), 0x100, 1));
    h.AddAndOpen(MakeFile(dir.File("b.bin"), 0x81, 2));
    h.AddAndOpen(MakeFile(dir.File("c.bin"), 0x80, 3));
}

// The window's snapshot, which the modified mark compares after every event, tells two windows
// apart exactly when the projects saved from them differ, whatever history led to each.
TEST(ProjectFromWindowTest, SnapshotsDifferExactlyWhenTheSavedProjectsDo)
{
    const std::vector<SnapshotCase> cases = {
        {"SYSINFO texts typed before the platform changed to R220, and none",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R200, PackMode::Normal, "0x50000", "0x1000");
             h.wnd.Select(IDC_COMBO_PLATFORM, static_cast<int>(ChipPlatform::R220));
             h.Open(0, MakeFile(dir.File("a.bin"), 0x1100, 1));
         },
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R220, PackMode::Normal);
             h.Open(0, MakeFile(dir.File("a.bin"), 0x1100, 1));
         },
         true},
        {"an alignment typed and typed back, and none", ThreeRows,
         [](CDialogHarness& h, const CTempDir& dir) {
             ThreeRows(h, dir);
             h.wnd.Retype(IDC_EDIT_ALIGN, "16");
             // The text is back at the 8 it started with and was not committed in between, so no
             // trace of the detour may remain.
             h.wnd.Retype(IDC_EDIT_ALIGN, "8");
         },
         true},
        {"an alignment typed, not committed", ThreeRows,
         [](CDialogHarness& h, const CTempDir& dir) {
             ThreeRows(h, dir);
             // Typed text counts even without Enter: the project takes the alignment from what the
             // window shows.
             h.wnd.Retype(IDC_EDIT_ALIGN, "16");
         },
         false},
        {"row 2 by hand then laid out afresh by an alignment commit, and the commit alone",
         [](CDialogHarness& h, const CTempDir& dir) {
             ThreeRows(h, dir);
             CommitOffset(h, 2, "0x400");
             h.wnd.Retype(IDC_EDIT_ALIGN, "256");
             h.wnd.PressEnter(IDC_EDIT_ALIGN);
         },
         [](CDialogHarness& h, const CTempDir& dir) {
             // The alignment comes before the rows here and after them in the other window, yet
             // both end with the same layout and no offset placed by hand.
             h.wnd.Retype(IDC_EDIT_ALIGN, "256");
             h.wnd.PressEnter(IDC_EDIT_ALIGN);
             ThreeRows(h, dir);
         },
         true},
        {"row 3 committed where it already lies, and untouched", ThreeRows,
         [](CDialogHarness& h, const CTempDir& dir) {
             ThreeRows(h, dir);
             // 0x188 is where the layout puts row 3 anyway, so the commit must not turn it into a
             // stored offset.
             CommitOffset(h, 3, "0x188");
         },
         true},
        {"row 3 committed elsewhere", ThreeRows,
         [](CDialogHarness& h, const CTempDir& dir) {
             ThreeRows(h, dir);
             CommitOffset(h, 3, "0x400");
         },
         false},
        {"R260 Normal and CPU Only",
         [](CDialogHarness& h, const CTempDir&) { h.Configure(ChipPlatform::R260, PackMode::Normal, "0x2000", "0x1000"); },
         [](CDialogHarness& h, const CTempDir&) { h.Configure(ChipPlatform::R260, PackMode::CpuOnly, "0x2000", "0x1000"); },
         false},
        {"a row deleted", ThreeRows,
         [](CDialogHarness& h, const CTempDir& dir) {
             ThreeRows(h, dir);
             h.wnd.Click(IDC_BTN_DELETE);
         },
         false},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        CDialogHarness first;
        CDialogHarness second;
        // Both windows use the same folder, so their files have equal paths; with a folder each,
        // the projects would differ by path alone.
        c.first(first, dir);
        c.second(second, dir);
        // A message would mean that the window objected to a step, and the comparison would then
        // be between states the case does not describe.
        ASSERT_TRUE(first.wnd.Messages().empty());
        ASSERT_TRUE(second.wnd.Messages().empty());
        const std::string strOutput = dir.File("out.bin");
        // Checked in both directions: equal where the case says so, and different where it does
        // not. The snapshot is held to the same answer, so it can neither miss a change to the
        // project nor report one that saving would not show.
        EXPECT_EQ(c.bSameProject, ChoicesFromWindow(first.logic, first.wnd, strOutput) ==
                                      ChoicesFromWindow(second.logic, second.wnd, strOutput));
        EXPECT_EQ(c.bSameProject,
                  WindowSnapshot(first.logic, first.wnd, strOutput) == WindowSnapshot(second.logic, second.wnd, strOutput));
    }
}

}  // namespace
}  // namespace corva
