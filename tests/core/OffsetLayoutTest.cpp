/*
 * Checks the offset layout by calling AlignUp, RecalcOffsets and CommitRowOffset directly, on rows
 * written straight into the state. A layout runs from a start row to the last: the start row takes
 * its place from its field and stored offset, and each later row goes to the rounded-up end of the
 * one before, except where the R260 rule moves a row past the SYSINFO area. A commit checks
 * alignment and minimum first, then lays out from its row. Sums wrap at 32 bits, and alignment 0
 * means no rounding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CDialogHarness;

// Puts rows straight into the state, each with a path shown, as loads would leave them.
struct CLayoutFixture : CDialogHarness {
    // In each entry the second value is the offset and the third the size. The offset fields are
    // overwritten with the stored offsets, so a test that needs another field text must set it
    // after this call.
    void SetRows(const std::vector<FileEntry>& rows)
    {
        St().m_hdr.nFileCount = static_cast<std::uint32_t>(rows.size());
        logic.ShowRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            St().m_hdr.entries[i] = rows[i];
            wnd.SetDlgItemText(kRowPathIds[i], "/tmp/row" + std::to_string(i + 1) + ".bin");
            wnd.SetDlgItemText(kRowOffsetIds[i], FormatHexText(rows[i].dwOffset));
        }
    }
    // The enum values serve as combo box positions, so the enumerators must keep the order of the
    // lists.
    void SetPlatform(ChipPlatform platform, PackMode mode)
    {
        wnd.SetCurSel(IDC_COMBO_PLATFORM, static_cast<int>(platform));
        wnd.SetCurSel(IDC_COMBO_PACKMODE, static_cast<int>(mode));
    }
    std::vector<std::uint32_t> Offsets() const
    {
        std::vector<std::uint32_t> offsets;
        for (int i = 0; i < logic.State().FileCount(); ++i) {
            offsets.push_back(logic.State().Entry(i).dwOffset);
        }
        return offsets;
    }
};

TEST(Layout, AlignUpRoundsOnlyUnalignedValues)
{
    CDialogHarness h;
    const struct {
        // For example, 0x1234 leaves 4 over a multiple of 8 and goes up by 4 to 0x1238; 10 leaves
        // 1 over a multiple of 3 and goes up by 2 to 12.
        std::uint32_t nAlign, v, expected;
    } kCases[] = {
        {8, 0, 0}, {8, 1, 8}, {8, 8, 8}, {8, 0x1234, 0x1238}, {4096, 0x1234, 0x2000}, {4096, 0x2000, 0x2000},
        {8, 0xFFFFFFFD, 0},  // wraps past 32 bits
        {0, 0x1235, 0x1235},  // no alignment: nothing to round to, and no division by zero
        {3, 10, 12},
    };
    for (const auto& c : kCases) {
        h.St().m_nAlign = c.nAlign;
        EXPECT_EQ(h.logic.AlignUp(c.v), c.expected) << c.nAlign << " " << c.v;
    }
}

// The sizes and expected offsets are both in row order and must be equally long, since the whole
// offset list is compared.
struct FreshCase {
    const char* pszName;
    ChipPlatform platform;
    PackMode mode;
    std::uint32_t bFastboot;
    std::uint32_t nAlign;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> expected;
};

TEST(Layout, FreshStartFromRowOneOnEveryPlatformAndMode)
{
    const std::uint32_t kAddr = 0x3C000;
    const std::uint32_t kGap = 0x2000;
    // In the R260 cases that jump, the row lands at 0x3C000 + 0x2000 + 0x80 = 0x3E080, or at
    // 0x3F000 with alignment 4096. Normal mode moves row 2, or row 3 with fastboot; CPU Only moves
    // row 3, and only with fastboot; MCU Only moves none. In the wrap case row 3 starts at
    // 0xFFFFFFF0 + 0x20 = 0x10.
    const FreshCase kCases[] = {
        {"R200 align 8", ChipPlatform::R200, PackMode::Normal, 0, 8, {0x1234, 0x10, 0x7}, {0, 0x1238, 0x1248}},
        {"R200 align 4096", ChipPlatform::R200, PackMode::Normal, 0, 4096, {0x1234, 0x10, 7}, {0, 0x2000, 0x3000}},
        {"R200 exact multiple", ChipPlatform::R200, PackMode::Normal, 0, 4096, {0x2000, 0x10}, {0, 0x2000}},
        {"R220 ignores SYSINFO", ChipPlatform::R220, PackMode::Normal, 0, 8, {0x100, 0x100}, {0, 0x100}},
        {"R260 Normal", ChipPlatform::R260, PackMode::Normal, 0, 8, {0x1234, 0x10, 0x10}, {0, 0x3E080, 0x3E090}},
        {"R260 Normal 4096", ChipPlatform::R260, PackMode::Normal, 0, 4096, {0x1234, 0x10, 0x10}, {0, 0x3F000, 0x40000}},
        {"R260 MCU Only", ChipPlatform::R260, PackMode::McuOnly, 0, 8, {0x1234, 0x10}, {0, 0x1238}},
        {"R260 CPU Only", ChipPlatform::R260, PackMode::CpuOnly, 0, 8, {0x1234, 0x10}, {0, 0x1238}},
        {"R260 Normal fastboot", ChipPlatform::R260, PackMode::Normal, 1, 8, {0x1234, 0x10, 0x10, 0x4},
         {0, 0x1238, 0x3E080, 0x3E090}},
        {"R260 CPU Only fastboot", ChipPlatform::R260, PackMode::CpuOnly, 1, 8, {0x1234, 0x10, 0x10},
         {0, 0x1238, 0x3E080}},
        {"R260 MCU Only fastboot", ChipPlatform::R260, PackMode::McuOnly, 1, 8, {0x1234, 0x10, 0x10},
         {0, 0x1238, 0x1248}},
        {"sums wrap at 32 bits", ChipPlatform::R200, PackMode::Normal, 0, 8, {0xFFFFFFF0, 0x20, 0x8}, {0, 0xFFFFFFF0, 0x10}},
    };
    for (const FreshCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CLayoutFixture f;
        f.SetPlatform(c.platform, c.mode);
        f.St().m_nAlign = c.nAlign;
        f.St().m_nSysInfoAddr = kAddr;
        f.St().m_nSysInfoGap = kGap;
        f.St().m_bFastboot = c.bFastboot;
        std::vector<FileEntry> rows;
        for (std::uint32_t nSize : c.sizes) {
            // Offset 0 in every row is what makes this a fresh start; a nonzero offset in row 1
            // would be kept as an anchor.
            rows.push_back({0, 0, nSize});
        }
        f.SetRows(rows);
        f.logic.RecalcOffsets(0);
        EXPECT_EQ(f.Offsets(), c.expected);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(f.Text(kRowOffsetIds[i]), FormatHexText(c.expected[i]));
        }
        EXPECT_EQ(f.wnd.TimerPeriod(IDT_OFFSET_SHIFT), 400U);
    }
}

// The start row gets the larger of its field and its stored offset, here 0x10000: a field of
// 0x8000 changes nothing, one of 0x20000 moves it. The end of row 3, 0x3C280, plays no part, so a
// row may lie below the ones before it.
TEST(Layout, AnchoredStartRaisesButNeverLowersTheStartRow)
{
    const struct {
        const char* pszField;
        std::uint32_t dwRow4, dwRow5;
    } kCases[] = {
        {"0x00020000", 0x20000, 0x20100},
        {"0x00008000", 0x10000, 0x10100},
        {"0x00020001", 0x20001, 0x20108},  // taken unaligned; the next row starts at its rounded end
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszField);
        CLayoutFixture f;
        f.SetPlatform(ChipPlatform::R260, PackMode::Normal);
        f.St().m_nSysInfoAddr = 0x3C000;
        f.SetRows({{0, 0, 0x100}, {0, 0x3C080, 0x100}, {0, 0x3C180, 0x100}, {0, 0x10000, 0x100}, {0, 0x10100, 0x100}});
        f.wnd.SetDlgItemText(kRowOffsetIds[3], c.pszField);
        f.logic.RecalcOffsets(3);
        EXPECT_EQ(f.Offsets(), (std::vector<std::uint32_t>{0, 0x3C080, 0x3C180, c.dwRow4, c.dwRow5}));
        EXPECT_EQ(f.Text(kRowOffsetIds[3]), FormatHexText(c.dwRow4));
    }
}

TEST(Layout, AnchoredStartFromRowOneAppliesNoR260Rule)
{
    CLayoutFixture f;
    f.SetPlatform(ChipPlatform::R260, PackMode::CpuOnly);
    f.St().m_nSysInfoAddr = 0x3C000;
    // Row 1 keeps its nonzero offset, and row 2 goes to 0x3E000 + 0x100 whatever it held before.
    f.SetRows({{0, 0x3E000, 0x100}, {0, 0, 0x10}});
    f.logic.RecalcOffsets(0);
    EXPECT_EQ(f.Offsets(), (std::vector<std::uint32_t>{0x3E000, 0x3E100}));
}

TEST(Layout, RedisplayLeavesEmptyFieldsAndAnUnloadedRowOneAlone)
{
    CLayoutFixture f;
    // One row, nothing loaded: row 1 stays at 0 and its field stays empty.
    f.logic.RecalcOffsets(0);
    EXPECT_EQ(f.St().Entry(0).dwOffset, 0U);
    EXPECT_EQ(f.Text(kRowOffsetIds[0]), "");
    EXPECT_TRUE(f.wnd.IsTimerPending(IDT_OFFSET_SHIFT));

    // Row 3 blank with an empty field: placed, but its field stays empty unless it is the start row.
    f.SetRows({{0, 0, 0x10}, {0, 0x10, 0x10}, {0, 0, 0}});
    // SetRows has just written "0x00000000" here, so the field has to be emptied again.
    f.wnd.SetDlgItemText(kRowOffsetIds[2], "");
    f.logic.RecalcOffsets(0);
    EXPECT_EQ(f.St().Entry(2).dwOffset, 0x20U);
    EXPECT_EQ(f.Text(kRowOffsetIds[2]), "");
    f.logic.RecalcOffsets(2);
    EXPECT_EQ(f.Text(kRowOffsetIds[2]), "0x00000020");
}

TEST(Layout, CommitRefusesAnUnalignedOffsetWithTheNextTwoMultiples)
{
    CLayoutFixture f;
    f.SetRows({{0, 0, 0x100}, {0, 0x100, 0x100}, {0, 0x200, 0x100}});
    // The suggested offsets come from the typed value, 0x1001 giving 0x1008 and 0x1010, and not
    // from the row's own minimum of 0x200.
    EXPECT_FALSE(f.logic.CommitRowOffset(2, 0x1001));
    // ASSERT and not EXPECT, because the next line indexes the list and must not run when it is
    // empty.
    ASSERT_EQ(f.wnd.Messages().size(), 1U);
    EXPECT_EQ(f.wnd.Messages()[0], "偏移地址不为8的倍数, 例0x1008,0x1010");
    EXPECT_EQ(f.Offsets(), (std::vector<std::uint32_t>{0, 0x100, 0x200}));
}

TEST(Layout, CommitBelowTheMinimumWarnsAndGoesOn)
{
    CLayoutFixture f;
    f.SetRows({{0, 0, 0x1000}, {0, 0x1000, 0x1234}, {0, 0x2238, 0x10}, {0, 0x2248, 0x10}});
    // Unlike a plain RecalcOffsets, a commit can lower a row: 0x2238 becomes 0x2000. The minimum
    // is the end of row 2, 0x2234, rounded up to 8.
    EXPECT_TRUE(f.logic.CommitRowOffset(2, 0x2000));
    ASSERT_EQ(f.wnd.Messages().size(), 1U);
    EXPECT_EQ(f.wnd.Messages()[0], "偏移地址过小, 理论最小偏移值0x2238。\n请注意检查偏移地址是否填写有误!");
    EXPECT_EQ(f.Offsets(), (std::vector<std::uint32_t>{0, 0x1000, 0x2000, 0x2010}));
    EXPECT_EQ(f.Text(kRowOffsetIds[3]), "0x00002010");
}

TEST(Layout, CommitForRowOneHasNoMinimumAndLaterEmptyFieldsStayEmpty)
{
    CLayoutFixture f;
    f.SetRows({{0, 0, 0x100}, {0, 0x100, 0x100}});
    f.wnd.SetDlgItemText(kRowOffsetIds[1], "");
    // Row 1 has no row before it to give a minimum, so there is no warning. Row 2 still moves to
    // 0x8100, though its empty field doesn't show it.
    EXPECT_TRUE(f.logic.CommitRowOffset(0, 0x8000));
    EXPECT_TRUE(f.wnd.Messages().empty());
    EXPECT_EQ(f.Offsets(), (std::vector<std::uint32_t>{0x8000, 0x8100}));
    EXPECT_EQ(f.Text(kRowOffsetIds[1]), "");
}

TEST(Layout, CommitWithAlignmentZeroDividesByNothing)
{
    CLayoutFixture f;
    f.SetRows({{0, 0, 0x101}, {0, 0x101, 0x100}});
    f.St().m_nAlign = 0;
    // With alignment 0 no offset counts as unaligned, and the minimum is row 1's plain end, 0x101,
    // so 0x123 passes without a message.
    EXPECT_TRUE(f.logic.CommitRowOffset(1, 0x123));
    EXPECT_TRUE(f.wnd.Messages().empty());
    EXPECT_EQ(f.St().Entry(1).dwOffset, 0x123U);
    // Cleared so that the 0x101 checked below can only come from the new layout.
    f.St().Entry(1).dwOffset = 0;
    f.logic.RecalcOffsets(0);
    EXPECT_EQ(f.St().Entry(1).dwOffset, 0x101U);
}

TEST(Layout, CommitMinimumWrapsAt32Bits)
{
    CLayoutFixture f;
    f.SetRows({{0, 0xFFFFFF00, 0x200}, {0, 0x100, 0x10}});
    // The end of row 1 wraps to 0x100, so 0x100 is not below the minimum.
    EXPECT_TRUE(f.logic.CommitRowOffset(1, 0x100));
    // A sum kept in 64 bits would be 0x100000100, and the commit would then warn.
    EXPECT_TRUE(f.wnd.Messages().empty());
}

}  // namespace
}  // namespace corva
