#include <gtest/gtest.h>

#include <vector>

#include "core/dialog/ControlIds.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CDialogHarness;
using test::CTempDir;
using test::MakeFile;

// Tells whether row i, counted from 0, is shown, and fails the test if its five controls disagree.
// A half shown row returns false, so without that check a caller expecting a hidden row would not
// notice it.
bool RowShown(const CDialogHarness& h, std::size_t i)
{
    bool bAll = true;
    bool bAny = false;
    for (int nId : {kRowLabelIds[i], kRowOffsetIds[i], kRowSizeIds[i], kRowPathIds[i], kRowOpenIds[i]}) {
        bAll = bAll && h.wnd.IsWindowVisible(nId);
        bAny = bAny || h.wnd.IsWindowVisible(nId);
    }
    EXPECT_EQ(bAll, bAny) << "row " << i + 1 << " is half shown";
    return bAll;
}

TEST(Rows, StartStateOfTheDialog)
{
    CDialogHarness h;
    EXPECT_EQ(h.St().FileCount(), 1);
    EXPECT_EQ(h.St().m_hdr.dwMagic, kUpdfMagic);
    EXPECT_EQ(h.St().m_nAlign, 8U);
    EXPECT_EQ(h.Text(IDC_EDIT_ALIGN), "8");
    EXPECT_EQ(h.Text(IDC_EDIT_SYSINFO_ADDR), "");
    EXPECT_EQ(h.Text(IDC_EDIT_SYSINFO_GAP), "");
    EXPECT_EQ(h.Text(IDC_COMBO_PLATFORM), "417K(R200)");
    EXPECT_EQ(h.Text(IDC_COMBO_PACKMODE), "Normal");
    EXPECT_EQ(h.wnd.GetControl(IDC_COMBO_PLATFORM).items, (std::vector<std::string>{"417K(R200)", "417KR220", "417KR260"}));
    EXPECT_EQ(h.wnd.GetControl(IDC_COMBO_PACKMODE).items, (std::vector<std::string>{"Normal", "MCU Only", "CPU Only"}));
    EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_COMBO_PACKMODE));
    EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_EDIT_SYSINFO_ADDR));
    EXPECT_TRUE(RowShown(h, 0));
    for (std::size_t i = 1; i < kMaxRows; ++i) {
        EXPECT_FALSE(RowShown(h, i));
    }
    // Read as bytes, so that each field and any padding between fields is covered. Bytes 36 to 83
    // start as 0xFF, the rest as 0.
    const auto& sysInfo = reinterpret_cast<const std::uint8_t*>(&h.St().m_sysInfo);
    for (std::size_t i = 0; i < sizeof(SysInfoRecord); ++i) {
        EXPECT_EQ(sysInfo[i], (i >= 36 && i < 84) ? 0xFF : 0x00) << i;
    }
}

// The step a user goes on with: the first row without a file, then 输出 once every row has one.
TEST(Rows, NextStepIsTheFirstRowWithoutAFileThenTheOutput)
{
    CTempDir dir;
    CDialogHarness h;
    EXPECT_EQ(NextStepControl(h.logic, h.wnd), kRowOpenIds[0]);
    ASSERT_TRUE(h.Open(0, MakeFile(dir.File("a.bin"), 0x100, 0xA)));
    EXPECT_EQ(NextStepControl(h.logic, h.wnd), IDC_BTN_OUTPUT);
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_ADD));
    EXPECT_EQ(NextStepControl(h.logic, h.wnd), kRowOpenIds[1]);
    ASSERT_TRUE(h.Open(1, MakeFile(dir.File("b.bin"), 0x100, 0xB)));
    EXPECT_EQ(NextStepControl(h.logic, h.wnd), IDC_BTN_OUTPUT);
}

TEST(Rows, AddStopsAtEightRows)
{
    CDialogHarness h;
    // One row exists from the start, so seven clicks reach the limit of eight.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(h.wnd.Click(IDC_BTN_ADD));
    }
    EXPECT_TRUE(h.wnd.Messages().empty());
    EXPECT_EQ(h.St().FileCount(), 8);
    EXPECT_TRUE(RowShown(h, 7));
    // The button can still be clicked at the limit; the message does the refusing. Unlike the
    // messages for loading files, it has no line feed at its end.
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_ADD));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"文件数已达上限"});
    EXPECT_EQ(h.St().FileCount(), 8);
}

TEST(Rows, DeleteDownToOneRowAndLoadAgain)
{
    CTempDir dir;
    CDialogHarness h;
    ASSERT_TRUE(h.Open(0, MakeFile(dir.File("a.bin"), 0x100, 0xA)));
    ASSERT_TRUE(h.AddAndOpen(MakeFile(dir.File("b.bin"), 0x100, 0xB)));
    ASSERT_TRUE(h.AddAndOpen(MakeFile(dir.File("c.bin"), 0x100, 0xC)));
    // By size alone the rows lie at 0, 0x100 and 0x200. Committing 0x1000 for row 2 pushes row 3
    // to 0x1000 + 0x100 = 0x1100.
    h.wnd.Retype(kRowOffsetIds[1], "0x1000");
    h.wnd.PressEnter(kRowOffsetIds[1]);
    ASSERT_EQ(h.St().Entry(2).dwOffset, 0x1100U);

    ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
    EXPECT_EQ(h.St().FileCount(), 2);
    EXPECT_FALSE(RowShown(h, 2));
    EXPECT_EQ(h.St().Entry(2).dwOffset, 0U);
    EXPECT_EQ(h.St().Entry(2).dwSize, 0U);
    EXPECT_EQ(h.St().m_strPath[2], "");
    EXPECT_EQ(h.St().m_strFileName[2], "c.bin");  // kept until a new load replaces it
    EXPECT_EQ(h.Text(kRowPathIds[2]), "");
    EXPECT_EQ(h.Text(kRowSizeIds[2]), "");
    EXPECT_EQ(h.Text(kRowOffsetIds[2]), "");
    EXPECT_EQ(h.St().Entry(1).dwOffset, 0x100U);  // the hand commit does not survive the new layout
    EXPECT_EQ(h.St().m_nRefreshRow, -1);

    // The first click removes row 2. The second finds a single row and empties it, so the count
    // stays at 1 and the platform is unlocked.
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
    EXPECT_EQ(h.St().FileCount(), 1);
    EXPECT_TRUE(RowShown(h, 0));
    EXPECT_EQ(h.Text(kRowPathIds[0]), "");
    const FileEntry& row1 = h.St().Entry(0);
    // The OR of the three words is 0 only if each of them is 0.
    EXPECT_EQ(row1.dwLeadWord | row1.dwOffset | row1.dwSize, 0U);
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_COMBO_PLATFORM));
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_COMBO_PACKMODE));  // the packing-mode rule alone decides now
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));

    ASSERT_TRUE(h.Open(0, MakeFile(dir.File("d.bin"), 0x10, 0xD)));
    EXPECT_TRUE(h.wnd.Messages().empty());
    EXPECT_EQ(h.St().Entry(0).dwLeadWord, 0xDU);
    EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_COMBO_PLATFORM));
}

// nPlatform and nMode are positions in the combo lists: 0 to 2 stand for R200, R220 and R260, and
// for Normal, MCU Only and CPU Only. The flags give the enabled state expected of each control.
struct EnableCase {
    int nPlatform;
    int nMode;
    bool bSysInfo;
    bool bFastboot;
    bool bPackMode;
};

TEST(Rows, PlatformAndModeSelectionEnableTheControlsThatApply)
{
    // The SYSINFO fields are open on R200, and on R260 except in MCU Only. Fastboot needs R260 and
    // a mode other than CPU Only. The case 1, 1 brings a mode chosen on R260 over to R220, where
    // it must make no difference.
    const EnableCase kCases[] = {
        {0, 0, true, false, false},  {1, 0, false, false, false}, {1, 1, false, false, false},
        {2, 0, true, true, true},    {2, 1, false, true, true},   {2, 2, true, false, true},
    };
    for (const EnableCase& c : kCases) {
        CDialogHarness h;
        // The mode is chosen first while R260 allows it, then the platform under test.
        ASSERT_TRUE(h.wnd.Select(IDC_COMBO_PLATFORM, 2));
        ASSERT_TRUE(h.wnd.Select(IDC_COMBO_PACKMODE, c.nMode));
        ASSERT_TRUE(h.wnd.Select(IDC_COMBO_PLATFORM, c.nPlatform));
        SCOPED_TRACE("platform " + std::to_string(c.nPlatform) + " mode " + std::to_string(c.nMode));
        EXPECT_EQ(h.wnd.IsWindowEnabled(IDC_EDIT_SYSINFO_ADDR), c.bSysInfo);
        EXPECT_EQ(h.wnd.IsWindowEnabled(IDC_EDIT_SYSINFO_GAP), c.bSysInfo);
        EXPECT_EQ(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT), c.bFastboot);
        EXPECT_EQ(h.wnd.IsWindowEnabled(IDC_COMBO_PACKMODE), c.bPackMode);
        EXPECT_EQ(h.wnd.GetCurSel(IDC_COMBO_PACKMODE), c.nMode);  // disabling keeps the selection
    }
}

TEST(Rows, DeletingToOneRowOnR260UndoesTheFastbootImport)
{
    // CPU Only is left out because its fastboot button is disabled, so nothing could be imported.
    for (int nMode : {0, 1}) {
        CTempDir dir;
        CDialogHarness h;
        h.Configure(ChipPlatform::R260, static_cast<PackMode>(nMode), "0x3C000", "0x1000");
        ASSERT_TRUE(h.Open(0, MakeFile(dir.File("image.bin"), 0x100, 1)));
        ASSERT_TRUE(h.ImportFastboot(MakeFile(dir.File("fastboot.bin"), 0x40, 2)));
        ASSERT_TRUE(h.AddAndOpen(MakeFile(dir.File("qrxldr.bin"), 0x40, 3)));
        ASSERT_EQ(h.St().m_bFastboot, 1U);
        // Removing row 3 must leave the import alone. The flag falls with the next click, which
        // removes row 2 and the fastboot file in it.
        ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
        EXPECT_EQ(h.St().m_bFastboot, 1U);
        ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
        EXPECT_EQ(h.St().m_bFastboot, 0U);
        EXPECT_TRUE(h.wnd.IsWindowEnabled(kRowOpenIds[1]));
        EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));
        EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_COMBO_PLATFORM));  // row 1 still holds its file
    }
}

TEST(Rows, DeletingTheOnlyRowRunsNoLayout)
{
    CTempDir dir;
    CDialogHarness h;
    ASSERT_TRUE(h.Open(0, MakeFile(dir.File("a.bin"), 0x100, 1)));
    // Both offset timers are fired before the delete, so that one found pending afterwards can
    // only come from the delete.
    h.wnd.FireTimer(IDT_OFFSET_SHIFT);
    h.wnd.FireTimer(IDT_OFFSET_RESTORE);
    const std::int32_t nRefreshRow = h.St().m_nRefreshRow;
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));
    // Deleting one of several rows sets this to -1, as DeleteDownToOneRowAndLoadAgain shows;
    // without a layout it has to keep the value it had.
    EXPECT_EQ(h.St().m_nRefreshRow, nRefreshRow);
    EXPECT_EQ(h.Text(kRowOffsetIds[0]), "");
}

}  // namespace
}  // namespace corva
