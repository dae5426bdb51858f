/*
 * Loads temporary files into the rows of a simulated dialog and checks where each is placed, what
 * is recorded and shown, and which files are refused. A test chooses platform, packing mode and
 * alignment first, because loading row 1 locks the platform and SYSINFO settings. It then answers
 * the file dialog for a row and reads the outcome from the state, the control texts and the
 * collected messages. Rows are filled from the top down, since a row's offset follows from the
 * rows above it and a row after an empty one is refused. Table tests build a new dialog for each
 * case, so no lock or row carries over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CDialogHarness;
using test::CTempDir;
using test::MakeFile;

constexpr std::uint32_t kUpdf = kUpdfMagic;

// GoogleTest builds a new fixture for each test, so neither the folder nor the dialog is shared
// between tests. dir is declared before h and is therefore destroyed after it: the files outlast
// the dialog that names them.
struct CLoadingFixture : ::testing::Test {
    CTempDir dir;
    CDialogHarness h;

    std::string File(const std::string& strName, std::size_t nSize, std::uint32_t dwFirstWord = 0x11223344)
    {
        return MakeFile(dir.File(strName), nSize, dwFirstWord);
    }
    std::vector<std::uint32_t> Offsets()
    {
        std::vector<std::uint32_t> offsets;
        for (int i = 0; i < h.St().FileCount(); ++i) {
            offsets.push_back(h.St().Entry(i).dwOffset);
        }
        return offsets;
    }
    // Reads the offsets as the dialog shows them, while Offsets() reads the state. A layout that
    // updated the state but not the fields would be caught only here.
    std::vector<std::string> OffsetTexts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < h.St().FileCount(); ++i) {
            texts.push_back(h.Text(kRowOffsetIds[static_cast<std::size_t>(i)]));
        }
        return texts;
    }
    // True only when all four controls are disabled. That proves a lock just for controls that
    // were enabled before: on R200 the packing mode is disabled from the start, on R220 the two
    // SYSINFO fields are as well, and R260 in Normal mode has all four open until row 1 is loaded.
    bool ConfigLocked()
    {
        return !h.wnd.IsWindowEnabled(IDC_COMBO_PLATFORM) && !h.wnd.IsWindowEnabled(IDC_COMBO_PACKMODE) &&
               !h.wnd.IsWindowEnabled(IDC_EDIT_SYSINFO_ADDR) && !h.wnd.IsWindowEnabled(IDC_EDIT_SYSINFO_GAP);
    }
};

TEST_F(CLoadingFixture, R200JourneyWithFourRows)
{
    // With the start alignment of 8, the 0x1234 bytes of row 1 push row 2 to 0x1238. The next
    // sizes, 0x10 and 0x100, are multiples of 8, so 0x1248 and 0x1348 follow by plain addition.
    // The 7 bytes of the last file are recorded as 7: rounding applies to the offsets, not to the
    // sizes.
    ASSERT_TRUE(h.Open(0, File("spildr.bin", 0x1234, 0xA1A2A3A4)));
    ASSERT_TRUE(h.AddAndOpen(File("stepldr.bin", 0x10)));
    // The first word of this file equals the magic of the merge header itself. It has to be
    // recorded like any other lead word and must not get the file refused.
    ASSERT_TRUE(h.AddAndOpen(File("update.bin", 0x100, kUpdf)));
    ASSERT_TRUE(h.AddAndOpen(File("qrx 417k 图像.bin", 0x7)));
    EXPECT_TRUE(h.wnd.Messages().empty());

    EXPECT_EQ(h.St().FileCount(), 4);
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x1238, 0x1248, 0x1348}));
    EXPECT_EQ(OffsetTexts(), (std::vector<std::string>{"0x00000000", "0x00001238", "0x00001248", "0x00001348"}));
    EXPECT_EQ(h.St().Entry(0).dwLeadWord, 0xA1A2A3A4U);
    EXPECT_EQ(h.St().Entry(2).dwLeadWord, kUpdf);
    EXPECT_EQ(h.St().Entry(3).dwSize, 7U);
    EXPECT_EQ(h.Text(kRowSizeIds[0]), "0x00001234");
    EXPECT_EQ(h.Text(kRowPathIds[3]), dir.File("qrx 417k 图像.bin"));
    EXPECT_EQ(h.St().m_strFileName[3], "qrx 417k 图像.bin");
    EXPECT_EQ(h.St().m_nRefreshRow, 3);
    EXPECT_TRUE(ConfigLocked());
    EXPECT_TRUE(h.wnd.IsWindowEnabled(kRowOffsetIds[0]));

    // The proposed name depends on the row and not on the file picked: row 4 proposes "qrx417k"
    // although the chosen name holds spaces and Chinese characters.
    const std::vector<std::string> expectedNames = {"spildr", "stepldr", "update", "qrx417k"};
    ASSERT_EQ(h.wnd.FileDialogRequests().size(), 4U);
    for (std::size_t i = 0; i < expectedNames.size(); ++i) {
        EXPECT_EQ(h.wnd.FileDialogRequests()[i].strDefaultName, expectedNames[i]);
        EXPECT_EQ(h.wnd.FileDialogRequests()[i].kind, FileDialogKind::Open);
    }
}

TEST_F(CLoadingFixture, R220JourneyWithThreeRowsAndAlignment4096)
{
    h.Configure(ChipPlatform::R220, PackMode::Normal);
    EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_EDIT_SYSINFO_ADDR));
    ASSERT_TRUE(h.wnd.Retype(IDC_EDIT_ALIGN, "4096"));
    ASSERT_TRUE(h.wnd.PressEnter(IDC_EDIT_ALIGN));
    // At an alignment of 4096, 0x1234 is rounded up to 0x2000. b.bin then ends at 0x2000 + 0x2000
    // = 0x4000, which is a multiple already, so c.bin starts right there without another 4096
    // bytes of padding.
    ASSERT_TRUE(h.Open(0, File("a.bin", 0x1234)));
    ASSERT_TRUE(h.AddAndOpen(File("b.bin", 0x2000)));
    ASSERT_TRUE(h.AddAndOpen(File("c.bin", 0x1)));
    EXPECT_EQ(Offsets(), (std::vector<std::uint32_t>{0, 0x2000, 0x4000}));
    EXPECT_TRUE(ConfigLocked());
    EXPECT_TRUE(h.wnd.Messages().empty());
}

// One journey through five rows. The expected offsets hold for 0x1234 bytes in row 1, 0x100 in
// each later row, SYSINFO at 0x3C000 with gap 0x1000, and alignment 8; changing one of these in
// the test means working the table out again.
struct R260Case {
    const char* pszName;
    PackMode mode;
    bool bFastboot;
    std::vector<std::uint32_t> expected;  // offsets of rows 1..5 (row 2 is the fastboot file when imported)
    bool bRow1FieldEnabled;
};

TEST_F(CLoadingFixture, R260JourneysInEveryPackingMode)
{
    // In Normal mode the first row past SYSINFO starts at 0x3C000 + 0x1000 + 0x80 = 0x3D080, and
    // each file of 0x100 bytes moves the next row by as much. With fastboot, row 2 stays behind
    // row 1 at 0x1238 and row 3 takes 0x3D080. MCU Only packs from 0 and skips nothing. CPU Only
    // puts row 1 at 0x3C000 + 2 * 0x1000 = 0x3E000, so row 2 follows at 0x3F234, rounded up to
    // 0x3F238.
    const R260Case kCases[] = {
        {"Normal", PackMode::Normal, false, {0, 0x3D080, 0x3D180, 0x3D280, 0x3D380}, false},
        {"Normal with fastboot", PackMode::Normal, true, {0, 0x1238, 0x3D080, 0x3D180, 0x3D280}, false},
        {"MCU Only", PackMode::McuOnly, false, {0, 0x1238, 0x1338, 0x1438, 0x1538}, false},
        {"MCU Only with fastboot", PackMode::McuOnly, true, {0, 0x1238, 0x1338, 0x1438, 0x1538}, false},
        {"CPU Only", PackMode::CpuOnly, false, {0x3E000, 0x3F238, 0x3F338, 0x3F438, 0x3F538}, true},
    };
    for (const R260Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CDialogHarness w;
        w.Configure(ChipPlatform::R260, c.mode, "0x3C000", "0x1000");
        // MCU Only must keep the address at 0 although Configure is handed 0x3C000 here as in the
        // other modes.
        const std::uint32_t dwExpectedAddr = c.mode == PackMode::McuOnly ? 0 : 0x3C000;
        EXPECT_EQ(w.St().m_nSysInfoAddr, dwExpectedAddr);
        ASSERT_TRUE(w.Open(0, File("image.bin", 0x1234)));
        if (c.bFastboot) {
            ASSERT_TRUE(w.ImportFastboot(File("fastboot.bin", 0x100)));
            EXPECT_EQ(w.St().m_bFastboot, 1U);
            // A finished import disables both ways of choosing another file for row 2: the import
            // button and the row's own open button.
            EXPECT_FALSE(w.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));
            EXPECT_FALSE(w.wnd.IsWindowEnabled(kRowOpenIds[1]));
        } else {
            ASSERT_TRUE(w.AddAndOpen(File("qrxldr.bin", 0x100)));
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(w.AddAndOpen(File("row" + std::to_string(i + 3) + ".bin", 0x100)));
        }
        EXPECT_TRUE(w.wnd.Messages().empty()) << (w.wnd.Messages().empty() ? "" : w.wnd.Messages()[0]);
        std::vector<std::uint32_t> offsets;
        for (int i = 0; i < 5; ++i) {
            offsets.push_back(w.St().Entry(i).dwOffset);
            EXPECT_EQ(w.Text(kRowOffsetIds[static_cast<std::size_t>(i)]), FormatHexText(w.St().Entry(i).dwOffset));
        }
        EXPECT_EQ(offsets, c.expected);
        EXPECT_EQ(w.wnd.IsWindowEnabled(kRowOffsetIds[0]), c.bRow1FieldEnabled);
    }
}

TEST_F(CLoadingFixture, R260OffsetsFollowTheAlignment)
{
    // CPU Only with gap 0x1010 gives 0x3C000 + 0x2020 = 0x3E020, which an alignment of 4096 moves
    // to 0x3F000; with gap 0x1000 the result 0x3E000 needs no rounding. In Normal mode row 2
    // begins at 0x3D080, which 8 leaves alone and 4096 moves to 0x3E000.
    const struct {
        PackMode mode;
        const char* pszGap;
        const char* pszAlign;
        int nRow;
        std::uint32_t expected;
    } kCases[] = {
        {PackMode::CpuOnly, "0x1000", "8", 0, 0x3E000},
        {PackMode::CpuOnly, "0x1010", "4096", 0, 0x3F000},
        {PackMode::Normal, "0x1000", "4096", 1, 0x3E000},
        {PackMode::Normal, "0x1000", "8", 1, 0x3D080},
    };
    for (const auto& c : kCases) {
        CDialogHarness w;
        w.Configure(ChipPlatform::R260, c.mode, "0x3C000", c.pszGap);
        // Enter is not pressed here, unlike in the R220 journey: the typed alignment must count by
        // the time the file is opened, or the 4096 cases would come out with the start value of 8.
        ASSERT_TRUE(w.wnd.Retype(IDC_EDIT_ALIGN, c.pszAlign));
        ASSERT_TRUE(w.Open(0, File("image.bin", 0x100)));
        if (c.nRow == 1) {
            ASSERT_TRUE(w.AddAndOpen(File("qrxldr.bin", 0x100)));
        }
        EXPECT_EQ(w.St().Entry(c.nRow).dwOffset, c.expected) << c.pszGap << " " << c.pszAlign;
    }
}

struct NameCase {
    ChipPlatform platform;
    PackMode mode;
    std::uint32_t bFastboot;
    std::vector<std::string> names;  // rows 1..8
};

TEST_F(CLoadingFixture, DefaultNamesForEveryPlatformModeAndFastbootState)
{
    // The R220 case sets CPU Only and the fastboot flag and still expects the R200 names, so both
    // matter on R260 alone. There, after an import, rows 3 to 5 propose what rows 2 to 4 propose
    // without one, and "rom" drops out. CPU Only has no "image", so the loader moves up to row 1.
    const NameCase kCases[] = {
        {ChipPlatform::R200, PackMode::Normal, 0, {"spildr", "stepldr", "update", "qrx417k", "", "", "", ""}},
        {ChipPlatform::R220, PackMode::CpuOnly, 1, {"spildr", "stepldr", "update", "qrx417k", "", "", "", ""}},
        {ChipPlatform::R260, PackMode::Normal, 0, {"image", "qrxldr.bin", "qrx417kr260", "bootanim", "rom", "", "", ""}},
        {ChipPlatform::R260, PackMode::McuOnly, 0, {"image", "qrxldr.bin", "qrx417kr260", "bootanim", "rom", "", "", ""}},
        {ChipPlatform::R260, PackMode::Normal, 1, {"image", "qrxldr.bin", "qrxldr.bin", "qrx417kr260", "bootanim", "", "", ""}},
        {ChipPlatform::R260, PackMode::McuOnly, 1, {"image", "qrxldr.bin", "qrxldr.bin", "qrx417kr260", "bootanim", "", "", ""}},
        {ChipPlatform::R260, PackMode::CpuOnly, 0, {"qrxldr.bin", "qrx417kr260.bin", "bootanim", "rom", "", "", "", ""}},
    };
    for (const NameCase& c : kCases) {
        CDialogHarness w;
        w.wnd.SetCurSel(IDC_COMBO_PLATFORM, static_cast<int>(c.platform));
        w.wnd.SetCurSel(IDC_COMBO_PACKMODE, static_cast<int>(c.mode));
        w.wnd.SetDlgItemText(IDC_EDIT_SYSINFO_ADDR, "0x3C000");
        w.wnd.SetDlgItemText(IDC_EDIT_SYSINFO_GAP, "0x1000");
        // Flag and row count are written straight into the state, because clicks cannot reach
        // every case: on R220, for one, the fastboot button is disabled.
        w.St().m_bFastboot = c.bFastboot;
        w.St().m_hdr.nFileCount = 8;
        for (std::size_t i = 0; i < 8; ++i) {
            w.wnd.SetDlgItemText(kRowPathIds[i], "x");  // every row above counts as loaded
            w.logic.OnOpenFile(static_cast<int>(i));   // no answer queued: the dialog is cancelled
        }
        ASSERT_EQ(w.wnd.FileDialogRequests().size(), 8U);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(w.wnd.FileDialogRequests()[i].strDefaultName, c.names[i])
                << "platform " << static_cast<int>(c.platform) << " mode " << static_cast<int>(c.mode) << " fastboot "
                << c.bFastboot << " row " << i + 1;
        }
        EXPECT_TRUE(w.wnd.Messages().empty());
    }
}

TEST_F(CLoadingFixture, RowOrderIsCheckedOnThePathField)
{
    ASSERT_TRUE(h.Open(0, File("a.bin", 0x10)));
    h.wnd.Click(IDC_BTN_ADD);
    h.wnd.Click(IDC_BTN_ADD);
    const MergeState before = h.St();
    // Row 2 was added but holds no file, so row 3 is refused. Open returns true all the same;
    // whether a load succeeded has to be read from the messages and the state.
    ASSERT_TRUE(h.Open(2, File("c.bin", 0x10)));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"请按顺序添加文件\n"});
    EXPECT_EQ(h.wnd.FileDialogRequests().size(), 1U);  // no dialog for the refused row
    EXPECT_EQ(h.St().m_strPath[2], before.m_strPath[2]);
    EXPECT_EQ(h.Text(kRowPathIds[2]), "");
}

TEST_F(CLoadingFixture, R260AsksForTheSysInfoSettingsBeforeRowOne)
{
    // Only the address is given, and in Normal mode one of the two settings is not enough. The
    // check comes before the file dialog, hence the empty request list.
    h.Configure(ChipPlatform::R260, PackMode::Normal, "0x3C000");
    ASSERT_TRUE(h.Open(0, File("image.bin", 0x10)));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"请先设置 SYSINFO 偏移地址与间隔\n"});
    EXPECT_TRUE(h.wnd.FileDialogRequests().empty());
    EXPECT_EQ(h.St().m_strPath[0], "");

    // "MCU Only" needs no SYSINFO settings.
    CDialogHarness w;
    w.Configure(ChipPlatform::R260, PackMode::McuOnly);
    ASSERT_TRUE(w.Open(0, File("image2.bin", 0x10)));
    EXPECT_TRUE(w.wnd.Messages().empty());
    EXPECT_EQ(w.St().Entry(0).dwOffset, 0U);
    EXPECT_EQ(w.Text(kRowOffsetIds[0]), "0x00000000");
}

TEST_F(CLoadingFixture, R260RowOneMustEndBeforeTheSysInfoAddress)
{
    h.Configure(ChipPlatform::R260, PackMode::Normal, "0x10000", "0x1000");
    // Row 1 starts at 0, so 0x10000 bytes end exactly at the SYSINFO address, and that is already
    // refused. The limit is strict: 0xFFFF, loaded below, is the largest size that passes with
    // this address.
    ASSERT_TRUE(h.Open(0, File("big.bin", 0x10000, 0xCAFEF00D)));
    EXPECT_EQ(h.wnd.Messages(),
              std::vector<std::string>{"错误: 文件 big.bin 大小超出 SYSINFO 偏移地址, 请重新配置 SYSINFO 偏移地址\n"});
    // The choice and the file's word and size are recorded; nothing shown, nothing locked.
    EXPECT_EQ(h.St().m_strFileName[0], "big.bin");
    EXPECT_EQ(h.St().Entry(0).dwLeadWord, 0xCAFEF00DU);
    EXPECT_EQ(h.St().Entry(0).dwSize, 0x10000U);
    EXPECT_EQ(h.Text(kRowPathIds[0]), "");
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_COMBO_PLATFORM));
    EXPECT_FALSE(h.wnd.IsTimerPending(IDT_OFFSET_SHIFT));

    h.wnd.ClearMessages();
    // The refusal locked nothing and left the path field empty, so the same row can be tried again
    // at once.
    ASSERT_TRUE(h.Open(0, File("fits.bin", 0xFFFF)));
    EXPECT_TRUE(h.wnd.Messages().empty());
    EXPECT_EQ(h.St().Entry(0).dwOffset, 0U);
    EXPECT_FALSE(h.wnd.IsWindowEnabled(kRowOffsetIds[0]));
    EXPECT_TRUE(ConfigLocked());
}

TEST_F(CLoadingFixture, UnreadableFilesRecordOnlyTheChoice)
{
    // A missing file gives a failed read in row 1 but a "does not exist" message in later rows, so
    // the two texts cannot be swapped. The path goes into the state while the path field stays
    // empty, and the row order check goes by that field: the row still counts as not loaded.
    const std::string strMissing1 = dir.File("gone1.bin");
    ASSERT_TRUE(h.Open(0, strMissing1));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"文件 gone1.bin 读取失败\n"});
    EXPECT_EQ(h.St().m_strPath[0], strMissing1);
    EXPECT_EQ(h.Text(kRowPathIds[0]), "");
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_COMBO_PLATFORM));

    h.wnd.ClearMessages();
    // Row 1 needs a file before row 2 can be tried, or the order check would answer first and hide
    // the message under test.
    ASSERT_TRUE(h.Open(0, File("a.bin", 0x10)));
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_ADD));
    // Past row 1, a name with nothing under it does not exist; a folder is there but no file.
    for (const auto& [strPath, strMessage] : {std::pair{dir.File("gone2.bin"), std::string("文件 gone2.bin 不存在\n")},
                                              std::pair{Utf8FromPath(dir.Path()), "文件 " + Utf8FromPath(dir.Path().filename()) + " 读取失败\n"}}) {
        h.wnd.ClearMessages();
        ASSERT_TRUE(h.Open(1, strPath));
        EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{strMessage});
        EXPECT_EQ(h.St().Entry(1).dwSize, 0U);
        EXPECT_EQ(h.Text(kRowPathIds[1]), "");
    }
}

TEST_F(CLoadingFixture, CancelledDialogChangesNothing)
{
    // A cancelled dialog does not even record a path, whereas an unreadable file leaves its path
    // in the state.
    h.wnd.QueueFileDialogAnswer(std::nullopt);
    ASSERT_TRUE(h.wnd.Click(kRowOpenIds[0]));
    EXPECT_TRUE(h.wnd.Messages().empty());
    EXPECT_EQ(h.St().m_strPath[0], "");
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_COMBO_PLATFORM));
}

TEST_F(CLoadingFixture, FilesOf4GiBOrMoreAreRefused)
{
    const std::string strBig = dir.File("huge.bin");
    {
        // 0x100000000 is one more than 32 bits can hold; cut to 32 bits it would be 0, and the
        // file would pass as empty. The four real bytes at the front give the lead word check its
        // meaning: it stays 0 because the file is refused before its content is recorded.
        const std::filesystem::path path = PathFromUtf8(strBig);
        test::WriteFile(strBig, {0x55, 0x50, 0x44, 0x46});
        std::filesystem::resize_file(path, 0x100000000ULL);  // sparse
    }
    ASSERT_TRUE(h.Open(0, strBig));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"文件 huge.bin 大小超过 4GB, 无法合并\n"});
    EXPECT_EQ(h.St().m_strPath[0], strBig);
    EXPECT_EQ(h.St().Entry(0).dwSize, 0U);
    EXPECT_EQ(h.St().Entry(0).dwLeadWord, 0U);
    EXPECT_EQ(h.Text(kRowPathIds[0]), "");
}

TEST_F(CLoadingFixture, ShortFilesReplaceOnlyTheBytesTheyHave)
{
    // The lead word is stored lowest byte first, so 0xAABBCCDD lies in memory as DD CC BB AA.
    // Loading the bytes 11 22 replaces the first two and gives 0xAABB2211: the old word is not
    // cleared beforehand. An empty file is accepted as well, with size 0.
    ASSERT_TRUE(h.Open(0, File("four.bin", 4, 0xAABBCCDD)));
    ASSERT_TRUE(h.Open(0, test::WriteFile(dir.File("two.bin"), {0x11, 0x22})));
    EXPECT_EQ(h.St().Entry(0).dwLeadWord, 0xAABB2211U);
    EXPECT_EQ(h.St().Entry(0).dwSize, 2U);
    ASSERT_TRUE(h.Open(0, test::WriteFile(dir.File("empty.bin"), {})));
    EXPECT_EQ(h.St().Entry(0).dwSize, 0U);
    EXPECT_EQ(h.Text(kRowSizeIds[0]), "0x00000000");
}

TEST_F(CLoadingFixture, FastbootImportAddsRowTwoAndKeepsTwoWords)
{
    h.Configure(ChipPlatform::R260, PackMode::Normal, "0x3C000", "0x1000");
    ASSERT_TRUE(h.wnd.Retype(IDC_EDIT_ALIGN, "4096"));
    ASSERT_TRUE(h.Open(0, File("image.bin", 0x1234)));
    std::vector<std::uint8_t> fastboot = test::PatternBytes(0x40, 7);
    // Two different values at 28 and 32 make a read from the wrong place, or a swap of the two
    // words, show up.
    test::PutWord(fastboot, 28, 0x28282828);
    test::PutWord(fastboot, 32, 0x32323232);
    ASSERT_TRUE(h.ImportFastboot(test::WriteFile(dir.File("fastboot.bin"), fastboot)));
    EXPECT_TRUE(h.wnd.Messages().empty());
    EXPECT_EQ(h.St().FileCount(), 2);
    // Row 1 ends at 0x1234, which the alignment of 4096 rounds up to 0x2000; the fastboot file
    // stays below the SYSINFO address.
    EXPECT_EQ(h.St().Entry(1).dwOffset, 0x2000U);
    EXPECT_EQ(h.St().Entry(1).dwSize, 0x40U);
    EXPECT_EQ(h.St().m_dwFastbootWord28, 0x28282828U);
    EXPECT_EQ(h.St().m_dwFastbootWord32, 0x32323232U);
    EXPECT_EQ(h.Text(kRowPathIds[1]), dir.File("fastboot.bin"));
    EXPECT_EQ(h.Text(kRowSizeIds[1]), "0x00000040");
    EXPECT_EQ(h.Text(kRowOffsetIds[1]), "0x00002000");
    EXPECT_EQ(h.St().m_nRefreshRow, 1);
    EXPECT_EQ(h.wnd.FileDialogRequests().back().strDefaultName, "fastboot.bin");
    EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));
    EXPECT_FALSE(h.wnd.IsWindowEnabled(kRowOpenIds[1]));

    // After the import, row 3 is proposed as the loader and placed past the SYSINFO blocks.
    ASSERT_TRUE(h.AddAndOpen(File("qrxldr.bin", 0x10)));
    EXPECT_EQ(h.wnd.FileDialogRequests().back().strDefaultName, "qrxldr.bin");
    // 0x3C000 + 0x1000 + 0x80 = 0x3D080, rounded up to a multiple of 4096.
    EXPECT_EQ(h.St().Entry(2).dwOffset, 0x3E000U);
}

TEST_F(CLoadingFixture, FastbootImportEdgeCases)
{
    h.Configure(ChipPlatform::R260, PackMode::McuOnly);
    // Row 1 not loaded: refused, no row added.
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_FASTBOOT));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"请按顺序添加文件\n"});
    EXPECT_TRUE(h.wnd.FileDialogRequests().empty());
    EXPECT_EQ(h.St().FileCount(), 1);
    h.wnd.ClearMessages();

    // Cancelled: the added row stays, blank.
    ASSERT_TRUE(h.Open(0, File("image.bin", 0x20000)));
    h.wnd.QueueFileDialogAnswer(std::nullopt);
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_FASTBOOT));
    EXPECT_EQ(h.St().FileCount(), 2);
    EXPECT_EQ(h.Text(kRowPathIds[1]), "");
    EXPECT_EQ(h.St().m_bFastboot, 0U);

    // A file that cannot be opened: only the choice is recorded.
    ASSERT_TRUE(h.ImportFastboot(dir.File("missing.bin")));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{"文件 missing.bin 不存在\n"});
    // The row left blank by the cancelled dialog takes this choice. Until an import succeeds the
    // flag stays 0 and the button enabled, which is what makes the next attempt possible.
    EXPECT_EQ(h.St().m_strPath[1], dir.File("missing.bin"));
    EXPECT_EQ(h.St().m_bFastboot, 0U);
    EXPECT_TRUE(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));
    h.wnd.ClearMessages();

    // A 30-byte file: the word at 28 gets two bytes, the word at 32 none.
    std::vector<std::uint8_t> shortFile(30, 0);
    shortFile[28] = 0xAB;
    shortFile[29] = 0xCD;
    ASSERT_TRUE(h.ImportFastboot(test::WriteFile(dir.File("short.bin"), shortFile)));
    EXPECT_TRUE(h.wnd.Messages().empty());
    // The bytes AB CD fill the low half of the word and give 0xCDAB; the high half keeps its 0.
    // Row 2 starts at 0x20000 because the size of row 1 is a multiple of 8 already.
    EXPECT_EQ(h.St().m_dwFastbootWord28, 0xCDABU);
    EXPECT_EQ(h.St().m_dwFastbootWord32, 0U);
    EXPECT_EQ(h.St().Entry(1).dwOffset, 0x20000U);
}

TEST_F(CLoadingFixture, FastbootButtonFollowsPlatformAndMode)
{
    // The start platform, R200, offers no fastboot import. On R260 the mode decides: CPU Only
    // keeps the button disabled, and loading row 1 does not change that.
    EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));
    h.Configure(ChipPlatform::R260, PackMode::CpuOnly, "0x3C000", "0x1000");
    EXPECT_FALSE(h.wnd.IsWindowEnabled(IDC_BTN_FASTBOOT));
    ASSERT_TRUE(h.Open(0, File("image.bin", 0x10)));
    EXPECT_FALSE(h.ImportFastboot(File("fastboot.bin", 0x40)));  // a disabled button cannot be clicked
}

}  // namespace
}  // namespace corva
