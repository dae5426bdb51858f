/*
 * Drives the dialog by keystrokes, clicks and hand-fired timers, and checks how typed offsets,
 * alignments and SYSINFO values reach the stored state. Typing in an offset field changes only the
 * hint label; Enter commits the value and lays out the rows from there on. The alignment and
 * SYSINFO fields store their number at each keystroke instead, and of these only the alignment
 * acts on Enter. An accepted commit starts the shift timer, whose handler indents the offset texts
 * and starts the restore timer, which puts them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/base/NumberText.h"
#include "core/dialog/ControlIds.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CDialogHarness;
using test::CTempDir;
using test::MakeFile;

constexpr int kRow3Offset = 1032;

// Three loaded rows of 0x1000, 0x1234 and 0x10 bytes, then a fourth of 0x10, with alignment 8.
struct CEntryFixture : ::testing::Test {
    CTempDir dir;
    CDialogHarness h;

    // The loads leave the offsets that the tests start from: row 3 at 0x1000 + 0x1234 = 0x2234,
    // rounded up to 0x2238, and row 4 at 0x2248.
    void SetUp() override
    {
        ASSERT_TRUE(h.Open(0, MakeFile(dir.File("r1.bin"), 0x1000, 1)));
        ASSERT_TRUE(h.AddAndOpen(MakeFile(dir.File("r2.bin"), 0x1234, 2)));
        ASSERT_TRUE(h.AddAndOpen(MakeFile(dir.File("r3.bin"), 0x10, 3)));
        ASSERT_TRUE(h.AddAndOpen(MakeFile(dir.File("r4.bin"), 0x10, 4)));
        FinishTimers();
        ASSERT_TRUE(h.wnd.Messages().empty());
    }
    // The order matters, since firing the shift timer is what starts the restore timer. A shift
    // left pending from the loads would upset the tests that expect none after a refused commit.
    void FinishTimers()
    {
        h.wnd.FireTimer(IDT_OFFSET_SHIFT);
        h.wnd.FireTimer(IDT_OFFSET_RESTORE);
    }
    std::vector<std::uint32_t> Offsets()
    {
        std::vector<std::uint32_t> offsets;
        for (int i = 0; i < h.St().FileCount(); ++i) {
            offsets.push_back(h.St().Entry(i).dwOffset);
        }
        return offsets;
    }
};

TEST_F(CEntryFixture, TypingAnOffsetShowsTheHintAndMovesNothing)
{
    ASSERT_TRUE(h.wnd.Type(kRow3Offset, "1"));
    EXPECT_EQ(h.Text(IDC_LABEL_OFFSET), "偏移修改, 按Enter键确认");
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x2238, 0x2248}));
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));
}

TEST_F(CEntryFixture, EnterCommitsAnOffsetAndJoltsTheRowsFromIt)
{
    // 0x3000 is a multiple of 8 and above the minimum 0x2238, so no message appears; row 4 follows
    // at 0x3000 + 0x10.
    ASSERT_TRUE(h.wnd.Retype(kRow3Offset, "0x3000"));
    ASSERT_TRUE(h.wnd.PressEnter(kRow3Offset));
    EXPECT_TRUE(h.wnd.Messages().empty());
    EXPECT_EQ(h.Text(IDC_LABEL_OFFSET), "偏移");
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x3000, 0x3010}));
    EXPECT_EQ(h.Text(kRow3Offset), "0x00003000");
    EXPECT_EQ(h.St().m_nRefreshRow, 2);
    EXPECT_EQ(h.wnd.TimerPeriod(IDT_OFFSET_SHIFT), 400U);

    ASSERT_TRUE(h.wnd.FireTimer(IDT_OFFSET_SHIFT));
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));
    EXPECT_EQ(h.wnd.TimerPeriod(IDT_OFFSET_RESTORE), 500U);
    EXPECT_EQ(h.Text(kRowOffsetIds[1]), "0x00001000");  // rows before the refresh row stay still
    EXPECT_EQ(h.Text(kRow3Offset), "         0x00003000");
    EXPECT_EQ(h.Text(kRowOffsetIds[3]), "         0x00003010");

    ASSERT_TRUE(h.wnd.FireTimer(IDT_OFFSET_RESTORE));
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_RESTORE));
    EXPECT_EQ(h.Text(kRow3Offset), "0x00003000");
    EXPECT_EQ(h.Text(kRowOffsetIds[3]), "0x00003010");
}

TEST_F(CEntryFixture, RejectedCommitBringsTheStoredOffsetBack)
{
    // 0x2004 leaves a remainder of 4 when divided by 8, so it is refused and the message offers
    // the next two multiples. The field must go back to the stored 0x2238, or it would show an
    // offset the row doesn't have.
    ASSERT_TRUE(h.wnd.Retype(kRow3Offset, "0x2004"));
    ASSERT_TRUE(h.wnd.PressEnter(kRow3Offset));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"偏移地址不为8的倍数, 例0x2008,0x2010"});
    EXPECT_EQ(h.Text(kRow3Offset), "0x00002238");
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x2238, 0x2248}));
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));
}

TEST_F(CEntryFixture, CommitBelowTheMinimumWarnsAndIsKept)
{
    // 0x2000 lies inside row 2, which ends at 0x2234. That draws a warning but no refusal, and row
    // 4 moves along to 0x2010.
    ASSERT_TRUE(h.wnd.Retype(kRow3Offset, "0x2000"));
    ASSERT_TRUE(h.wnd.PressEnter(kRow3Offset));
    EXPECT_EQ(h.wnd.Messages(),
              std::vector<std::string>{"偏移地址过小, 理论最小偏移值0x2238。\n请注意检查偏移地址是否填写有误!"});
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x2000, 0x2010}));
    EXPECT_EQ(h.Text(kRow3Offset), "0x00002000");
}

TEST_F(CEntryFixture, AlignmentCommitRelaysEverythingAndShowsItsLabel)
{
    // A hand-set offset for row 3, which the new layout must discard. It also sets the refresh row
    // to 2, the value checked at the end.
    ASSERT_TRUE(h.wnd.Retype(kRow3Offset, "0x8000"));
    ASSERT_TRUE(h.wnd.PressEnter(kRow3Offset));
    ASSERT_TRUE(h.wnd.Retype(IDC_EDIT_ALIGN, "4096"));
    EXPECT_EQ(h.St().m_nAlign, 4096U);
    EXPECT_EQ(h.Text(IDC_LABEL_OFFSET), "偏移");  // keys in the alignment field report Enter only
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x8000, 0x8010}));  // no layout without Enter

    ASSERT_TRUE(h.wnd.PressEnter(IDC_EDIT_ALIGN));
    EXPECT_TRUE(h.wnd.Messages().empty());
    // Row 2 ends at 0x2234, which rounds up to 0x3000; row 3 ends at 0x3010, which rounds up to
    // 0x4000.
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x3000, 0x4000}));  // hand commit gone
    EXPECT_EQ(h.Text(IDC_LABEL_OUTPUT), "输出文件:");
    EXPECT_EQ(h.wnd.Sleeps(), std::vector<unsigned>{300});
    EXPECT_EQ(h.St().m_nRefreshRow, 2);  // unchanged by the alignment commit
    EXPECT_TRUE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));
}

TEST_F(CEntryFixture, InvalidAlignmentIsKeptButMovesNothing)
{
    // 8192 is a power of two but above the largest allowed value; the empty text and "abc" both
    // read as 0.
    for (const char* pszAlign : {"6", "0", "", "-8", "8192", "abc"}) {
        h.wnd.ClearMessages();
        ASSERT_TRUE(h.wnd.Retype(IDC_EDIT_ALIGN, pszAlign));
        ASSERT_TRUE(h.wnd.PressEnter(IDC_EDIT_ALIGN));
        EXPECT_EQ(h.wnd.Messages(),
                  std::vector<std::string>{"请输入正确的对齐数值, 仅支持:4 8 16 32 64 128 256 512 1024 2048 4096"})
            << pszAlign;
        // The bad value is stored all the same, "-8" as 0xFFFFFFF8 after the cast to unsigned, so
        // the layout code must cope with an alignment outside the allowed list.
        EXPECT_EQ(h.St().m_nAlign, static_cast<std::uint32_t>(ParseDecimalText(pszAlign)));
        EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x2238, 0x2248}));
        EXPECT_EQ(h.Text(IDC_EDIT_ALIGN), pszAlign);
        EXPECT_TRUE(h.wnd.Sleeps().empty());
    }
}

TEST_F(CEntryFixture, AlignmentZeroDuringALoadDividesByNothing)
{
    ASSERT_TRUE(h.wnd.Retype(IDC_EDIT_ALIGN, ""));
    EXPECT_EQ(h.St().m_nAlign, 0U);
    h.wnd.Click(IDC_BTN_ADD);
    ASSERT_TRUE(h.Open(4, MakeFile(dir.File("r5.bin"), 0x10, 5)));
    EXPECT_EQ(h.St().Entry(4).dwOffset, 0x2258U);  // the end of row 4, not rounded
}

TEST(Entry, SysInfoFieldsFollowEveryKeystrokeAndIgnoreEnter)
{
    CDialogHarness h;
    std::vector<std::uint32_t> seen;
    const std::string strTyped = "0x3C000";
    for (char ch : strTyped) {
        ASSERT_TRUE(h.wnd.Type(IDC_EDIT_SYSINFO_ADDR, std::string(1, ch)));
        seen.push_back(h.St().m_nSysInfoAddr);
    }
    // One value per keystroke: "0" and "0x" give 0 because the first two characters never count as
    // digits, then each digit moves the value up by four bits.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 0, 0x3, 0x3C, 0x3C0, 0x3C00, 0x3C000}));
    ASSERT_TRUE(h.wnd.Type(IDC_EDIT_SYSINFO_GAP, "0x2000"));
    EXPECT_EQ(h.St().m_nSysInfoGap, 0x2000U);

    // A marker text: if Enter or the other key were handled as in an offset field, the label would
    // be overwritten.
    h.wnd.SetDlgItemText(IDC_LABEL_OFFSET, "x");
    ASSERT_TRUE(h.wnd.PressEnter(IDC_EDIT_SYSINFO_ADDR));
    ASSERT_TRUE(h.wnd.PressKey(IDC_EDIT_SYSINFO_GAP, 0));
    EXPECT_EQ(h.Text(IDC_LABEL_OFFSET), "x");
    EXPECT_TRUE(h.wnd.Messages().empty());
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));
}

TEST_F(CEntryFixture, TimersRedrawNothingAfterTheLastRowIsRemoved)
{
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
    // With -1 as the refresh row there is nothing to indent, so the pending shift timer must end
    // without starting the restore timer.
    EXPECT_EQ(h.St().m_nRefreshRow, -1);
    ASSERT_TRUE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));
    ASSERT_TRUE(h.wnd.FireTimer(IDT_OFFSET_SHIFT));
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_RESTORE));
    EXPECT_EQ(h.Text(kRowOffsetIds[1]), "0x00001000");
}

TEST_F(CEntryFixture, ShiftedFieldsStillReadAsTheirOffsets)
{
    // Refresh row 0 makes the shift indent all four fields. The timer is set by hand because SetUp
    // has already run it out.
    h.St().m_nRefreshRow = 0;
    h.wnd.SetTimer(IDT_OFFSET_SHIFT, 400);
    ASSERT_TRUE(h.wnd.FireTimer(IDT_OFFSET_SHIFT));
    // A layout during the shifted half second reads the start row's field as its offset.
    h.logic.RecalcOffsets(1);
    // Row 2's field holds nine blanks before "0x00001000" and still reads as 0x1000, because only
    // the last eight characters carry digits.
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x2238, 0x2248}));
}

}  // namespace
}  // namespace corva
