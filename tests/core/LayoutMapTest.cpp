#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/files/OsFile.h"
#include "tests/support/TestSupport.h"

namespace corva {

// GoogleTest finds this by argument-dependent lookup, so it stands in corva next to MapBlock and
// not in the unnamed namespace below; otherwise a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const MapBlock& block)
{
    // Hex is switched off again before the row, because the setting stays with the stream. The
    // flags bUncommitted and bOverRow are not printed.
    return out << "{kind " << static_cast<int>(block.kind) << ", 0x" << std::hex << block.nStart << "-0x" << block.nEnd
               << std::dec << ", row " << block.nRow << ", " << block.strName << (block.bOverlap ? ", overlap}" : "}");
}

namespace {

using test::CDialogHarness;
using test::CTempDir;
using test::MakeFile;

constexpr auto kRow = MapBlockKind::Row;
constexpr auto kRecord = MapBlockKind::Record;
constexpr auto kFill = MapBlockKind::Fill;

// A record copy as the map draws it: its kind picks its colour.
MapBlock RecordBlock(std::uint64_t nStart, std::uint64_t nEnd, const char* pszName, RecordKind kind,
                     MapBlockKind block = MapBlockKind::Record)
{
    MapBlock record{block, nStart, nEnd, 0, pszName, false};
    record.record = kind;
    return record;
}

// A row 1 file for R260 with a fastboot file: its first 32 bytes again at nCopyAt.
std::string MakeBurnImageFile(const std::string& strPath, std::size_t nSize, std::size_t nCopyAt = 4096)
{
    // The copy has to fit and must not start within the first 32 bytes, so nCopyAt is at least 32
    // and at most nSize - 32. The smallest file used here, 0x1800 bytes, holds the default copy at
    // 0x1000 to 0x101F.
    std::vector<std::uint8_t> bytes = test::PatternBytes(nSize, 3);
    std::copy(bytes.begin(), bytes.begin() + 32, bytes.begin() + static_cast<std::ptrdiff_t>(nCopyAt));
    return test::WriteFile(strPath, bytes);
}

std::vector<MapBlock> BurnImageBlocks(const LayoutMapView& view)
{
    std::vector<MapBlock> blocks;
    // Picks the two BurnImage records by name and keeps them in map order; the result is empty
    // when the map shows neither.
    for (const MapBlock& block : view.blocks) {
        if (block.strName == texts::kRecordBurnImage[0] || block.strName == texts::kRecordBurnImage[1]) {
            blocks.push_back(block);
        }
    }
    return blocks;
}

struct MapCase {
    const char* pszName;
    std::function<void(CDialogHarness&, const CTempDir&)> setUp;
    // This is where the row data ends, not the end of the last block: the R200 records lie far
    // beyond it, and the R260 checksum starts right at it.
    std::uint64_t nImageLength;
    std::vector<MapBlock> blocks;
    std::vector<std::string> notes;
};

TEST(LayoutMapTest, BlocksOfEachPlatformInImageOrder)
{
    const std::vector<MapCase> cases = {
        {"R200, row 3 set by hand onto row 2",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Open(0, MakeFile(dir.File("r1.bin"), 0x100, 1));
             h.AddAndOpen(MakeFile(dir.File("r2.bin"), 0x80, 2));
             h.AddAndOpen(MakeFile(dir.File("r3.bin"), 0x80, 3));
             h.wnd.Retype(kRowOffsetIds[2], "0x120");
             h.wnd.PressEnter(kRowOffsetIds[2]);
         },
         0x1A0,
         {{kRow, 0, 0x100, 1, "r1.bin", false},
          {kRow, 0x100, 0x180, 2, "r2.bin", true},
          {kRow, 0x120, 0x1A0, 3, "r3.bin", true},
          RecordBlock(0x3C000, 0x3C058, texts::kRecordSysInfo[0], RecordKind::SysInfoRecord),
          RecordBlock(0x3E000, 0x3E058, texts::kRecordSysInfo[1], RecordKind::SysInfoRecord)},
         {"文件2与文件3的数据重叠, 请检查偏移地址!", "文件3偏移地址0x120过小, 理论最小偏移值0x180"}},
        {"R220, a gap before row 2 set by hand",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R220, PackMode::Normal);
             h.Open(0, MakeFile(dir.File("ldr.bin"), 0x1100, 1));
             h.AddAndOpen(MakeFile(dir.File("app.bin"), 0x300, 2));
             h.wnd.Retype(kRowOffsetIds[1], "0x2000");
             h.wnd.PressEnter(kRowOffsetIds[1]);
         },
         0x2300,
         {{kRow, 0, 0x1100, 1, "ldr.bin", false},
          RecordBlock(0, 0x40, texts::kRecordLoaderHeader[0], RecordKind::LoaderHeader),
          RecordBlock(0x1000, 0x1040, texts::kRecordLoaderHeader[1], RecordKind::LoaderHeader),
          {kFill, 0x1100, 0x2000, 0, "", false},
          {kRow, 0x2000, 0x2300, 2, "app.bin", false}},
         {}},
        {"R260 Normal with a fastboot file",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R260, PackMode::Normal, "0x2000", "0x1000");
             h.Open(0, MakeBurnImageFile(dir.File("image.bin"), 0x1800));
             h.ImportFastboot(MakeFile(dir.File("fastboot.bin"), 0x100, 2));
             h.AddAndOpen(MakeFile(dir.File("qrx417kr260.bin"), 0x200, 3));
         },
         0x3280,
         {{kRow, 0, 0x1800, 1, "image.bin", false},
          RecordBlock(0, 0x20, texts::kRecordBurnImage[0], RecordKind::BurnImageHeader),
          RecordBlock(0x1000, 0x1020, texts::kRecordBurnImage[1], RecordKind::BurnImageHeader),
          {kRow, 0x1800, 0x1900, 2, "fastboot.bin", false},
          {kFill, 0x1900, 0x3080, 0, "", false},
          RecordBlock(0x2000, 0x2080, texts::kRecordSysInfoBlock[0], RecordKind::SysInfoBlock),
          RecordBlock(0x3000, 0x3080, texts::kRecordSysInfoBlock[1], RecordKind::SysInfoBlock),
          {kRow, 0x3080, 0x3280, 3, "qrx417kr260.bin", false},
          RecordBlock(0x3280, 0x3284, texts::kMapChecksum, RecordKind::ImageChecksum, MapBlockKind::Checksum)},
         {}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        CDialogHarness h;
        c.setUp(h, dir);
        const LayoutMapView view = MakeLayoutMapView(h.logic);
        EXPECT_EQ(c.nImageLength, view.nImageLength);
        EXPECT_EQ(c.blocks, view.blocks);
        EXPECT_EQ(c.notes, test::ChineseTexts(view.notes));
    }
}

// Row 1's file is searched for the BurnImage copy once, when the copy starts to matter or row 1
// changes; the map itself reads no file, however often it is made.
TEST(LayoutMapTest, TheBurnImageCopyIsSearchedOnceAndTheMapReadsNoFile)
{
    CTempDir dir;
    CDialogHarness h;
    h.Configure(ChipPlatform::R260, PackMode::Normal, "0x10000", "0x1000");
    ASSERT_TRUE(h.Open(0, MakeBurnImageFile(dir.File("image.bin"), 0x3000)));
    // Without a fastboot file the copy matters to nothing and nothing is searched.
    std::uint64_t nReads = os::ReadCount();
    EXPECT_EQ(std::nullopt, h.logic.BurnImageCopyOffset());
    EXPECT_TRUE(BurnImageBlocks(MakeLayoutMapView(h.logic)).empty());
    EXPECT_EQ(nReads, os::ReadCount());

    ASSERT_TRUE(h.ImportFastboot(MakeFile(dir.File("fastboot.bin"), 0x100, 2)));
    EXPECT_EQ(std::optional<std::uint64_t>(0x1000), h.logic.BurnImageCopyOffset());
    nReads = os::ReadCount();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::vector<MapBlock>({RecordBlock(0, 0x20, texts::kRecordBurnImage[0], RecordKind::BurnImageHeader),
                                         RecordBlock(0x1000, 0x1020, texts::kRecordBurnImage[1], RecordKind::BurnImageHeader)}),
                  BurnImageBlocks(MakeLayoutMapView(h.logic)));
    }
    EXPECT_EQ(nReads, os::ReadCount());

    // Row 1 loaded anew: its new file's copy, searched once more.
    ASSERT_TRUE(h.Open(0, MakeBurnImageFile(dir.File("image2.bin"), 0x3000, 0x2000)));
    ASSERT_TRUE(h.wnd.Messages().empty());
    EXPECT_EQ(std::optional<std::uint64_t>(0x2000), h.logic.BurnImageCopyOffset());
    EXPECT_EQ(std::vector<MapBlock>({RecordBlock(0, 0x20, texts::kRecordBurnImage[0], RecordKind::BurnImageHeader),
                                     RecordBlock(0x2000, 0x2020, texts::kRecordBurnImage[1], RecordKind::BurnImageHeader)}),
              BurnImageBlocks(MakeLayoutMapView(h.logic)));

    // Back to row 1 alone: no fastboot file, no copy.
    ASSERT_TRUE(h.wnd.Click(IDC_BTN_DELETE));
    EXPECT_EQ(std::nullopt, h.logic.BurnImageCopyOffset());
    EXPECT_TRUE(BurnImageBlocks(MakeLayoutMapView(h.logic)).empty());
}

// What the window says before 输出, from the fields as they stand: offsets typed without Enter,
// texts 输出 reads only in part, records the build lays over a row's bytes, an R260 row 1 without
// its BurnImage header copy.
struct PreviewCase {
    const char* pszName;
    std::function<void(CDialogHarness&, const CTempDir&)> setUp;
    std::vector<std::string> notes;
    std::vector<int> typedRows;            // rows drawn as typed, not entered
    std::vector<std::uint64_t> overRows;   // starts of the records drawn over a row
};

TEST(LayoutMapTest, ThePreviewShowsWhatOutputWouldBuildAndWhatIsWrongBeforeIt)
{
    const std::vector<PreviewCase> cases = {
        {"R200: row 3 under both SYSINFO records",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Open(0, MakeFile(dir.File("r1.bin"), 0x1000, 1));
             h.AddAndOpen(MakeFile(dir.File("r2.bin"), 0x1000, 2));
             h.AddAndOpen(MakeFile(dir.File("r3.bin"), 0x3F000, 3));
         },
         {"文件3 的 0x3C000–0x3C057 与 0x3E000–0x3E057 将被 SYSINFO 覆盖"},
         {},
         {0x3C000, 0x3E000}},
        {"R260 with a fastboot file, row 3 typed onto the SYSINFO blocks: the BurnImage copies belong in row 1",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R260, PackMode::Normal, "0x2000", "0x1000");
             h.Open(0, MakeBurnImageFile(dir.File("image.bin"), 0x1800));
             h.ImportFastboot(MakeFile(dir.File("fastboot.bin"), 0x100, 2));
             h.AddAndOpen(MakeFile(dir.File("big.bin"), 0x4000, 3));
             h.wnd.Retype(kRowOffsetIds[2], "0x00001900");
         },
         {"文件3 的 0x2000–0x207F 与 0x3000–0x307F 将被 SYSINFO 覆盖"},
         {3},
         {0x2000, 0x3000}},
        {"R260 with a fastboot file and a row 1 without its BurnImage copy",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R260, PackMode::Normal, "0x20000", "0x1000");
             h.Open(0, MakeFile(dir.File("plain.bin"), 0x1800, 1));
             h.ImportFastboot(MakeFile(dir.File("fastboot.bin"), 0x100, 2));
         },
         {"文件1 plain.bin 中没有 BurnImage 头副本, 输出时将报告\"BurnImage数据不合法\""},
         {},
         {}},
        {"R220: an offset typed without Enter moves row 2 in the preview",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R220, PackMode::Normal);
             h.Open(0, MakeFile(dir.File("ldr.bin"), 0x1100, 1));
             h.AddAndOpen(MakeFile(dir.File("app.bin"), 0x300, 2));
             h.wnd.Retype(kRowOffsetIds[1], "0x00000800");
         },
         {"文件1与文件2的数据重叠, 请检查偏移地址!", "文件2偏移地址0x800过小, 理论最小偏移值0x1100"},
         {2},
         {}},
        {"R200: hex typos in an offset and a SYSINFO field",
         [](CDialogHarness& h, const CTempDir& dir) {
             h.Configure(ChipPlatform::R200, PackMode::Normal, "3C000", "0x20O0");
             h.Open(0, MakeFile(dir.File("r1.bin"), 0x100, 1));
             h.AddAndOpen(MakeFile(dir.File("r2.bin"), 0x100, 2));
             h.wnd.Retype(kRowOffsetIds[1], "0x1G000");
         },
         // A text that begins with 0x has the character named that keeps it from being a number.
         {"文件2偏移地址 0x1G000 中的 'G' 不是十六进制数字, 输出时读作 0x10000",
          "SYSINFO地址 3C000 不是以 0x 开头的十六进制数, 输出时读作 0x0",
          "SYSINFO间隔 0x20O0 中的 'O' 不是十六进制数字, 输出时读作 0x2000"},
         {2},
         {}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        CDialogHarness h;
        c.setUp(h, dir);
        const LayoutMapView entered = MakeLayoutMapView(h.logic);
        const LayoutMapView view = PreviewLayoutMapView(h.logic, h.wnd);
        EXPECT_EQ(c.notes, test::ChineseTexts(view.notes));
        std::vector<int> typedRows;
        std::vector<std::uint64_t> overRows;
        for (const MapBlock& block : view.blocks) {
            if (block.bUncommitted) {
                typedRows.push_back(block.nRow);
            }
            if (block.bOverRow) {
                overRows.push_back(block.nStart);
            }
        }
        EXPECT_EQ(c.typedRows, typedRows);
        EXPECT_EQ(c.overRows, overRows);
        // Nothing typed: the preview is the map of what was entered.
        if (c.typedRows.empty()) {
            EXPECT_EQ(entered.blocks, view.blocks);
        } else {
            EXPECT_NE(entered.blocks, view.blocks);
        }
    }
}

// Row 2 added for a file that is gone: the window holds the row and no file in it, and the map
// shows nothing of it, neither a block nor a note on the offset it never got.
TEST(LayoutMapTest, ARowWhoseFileDidNotLoadIsLeftOffThePreview)
{
    CTempDir dir;
    CDialogHarness h;
    h.Configure(ChipPlatform::R220, PackMode::Normal);
    h.Open(0, MakeFile(dir.File("r1.bin"), 0x1100, 1));
    ASSERT_TRUE(h.AddAndOpen(dir.File("gone.bin")));
    ASSERT_EQ(2, h.logic.State().FileCount());
    ASSERT_EQ("", h.Text(kRowPathIds[1]));
    const LayoutMapView view = PreviewLayoutMapView(h.logic, h.wnd);
    EXPECT_TRUE(view.notes.empty()) << test::ChineseTexts(view.notes).front();
    EXPECT_TRUE(std::none_of(view.blocks.begin(), view.blocks.end(),
                             [](const MapBlock& block) { return block.kind == MapBlockKind::Row && block.nRow == 2; }));
    EXPECT_EQ(0x1100u, view.nImageLength);
}

TEST(LayoutMapTest, AFreshWindowHasNothingToDraw)
{
    CDialogHarness h;
    // With no file opened there is no length, and no record is drawn at its default address
    // either.
    const LayoutMapView view = MakeLayoutMapView(h.logic);
    EXPECT_EQ(0u, view.nImageLength);
    EXPECT_TRUE(view.blocks.empty());
}

}  // namespace
}  // namespace corva
