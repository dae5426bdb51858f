/*
 * Drives file drops through the dialog harness and checks the rows, the messages and the returned
 * results. A drop on the window fills rows from the first on and returns how many files were
 * loaded; a drop on one row tells whether that file was taken. Temporary files supply the paths.
 */
#include <gtest/gtest.h>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/project/FileDrop.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CDialogHarness;
using test::CTempDir;
using test::MakeFile;

TEST(FileDropTest, FilesDroppedOnTheWindowFillTheRowsInOrder)
{
    CTempDir dir;
    CDialogHarness h;
    const std::vector<std::string> files = {MakeFile(dir.File("a.bin"), 0x10, 1), MakeFile(dir.File("b.bin"), 0x20, 2),
                                            MakeFile(dir.File("c.bin"), 0x30, 3)};
    EXPECT_EQ(3, DropFilesOnWindow(h.wnd, h.logic, files));
    ASSERT_EQ(3, h.St().FileCount());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i], h.Text(kRowPathIds[i]));
    }
    EXPECT_TRUE(h.wnd.Messages().empty());
}

TEST(FileDropTest, TheFirstMessageStopsADrop)
{
    CTempDir dir;
    CDialogHarness h;
    const std::string strGood = MakeFile(dir.File("a.bin"), 0x10, 1);
    // Only the first file counts: the missing one raises the message, and the good file after it
    // is not tried.
    EXPECT_EQ(1, DropFilesOnWindow(h.wnd, h.logic, {strGood, dir.File("missing.bin"), strGood}));
    EXPECT_EQ((std::vector<std::string>{FormatText(texts::kFmtNotExist, "missing.bin")}), h.wnd.Messages());
    // The row added for the missing file stays, so there are two rows after one load.
    EXPECT_EQ(2, h.St().FileCount());

    // R260 asks for the SYSINFO fields before row 1: nothing is loaded, no row added.
    CDialogHarness r260;
    r260.Configure(ChipPlatform::R260, PackMode::Normal);
    EXPECT_EQ(0, DropFilesOnWindow(r260.wnd, r260.logic, {strGood, strGood}));
    EXPECT_EQ((std::vector<std::string>{texts::kMsgSetSysInfoFirst}), r260.wnd.Messages());
    EXPECT_EQ(1, r260.St().FileCount());
    EXPECT_TRUE(r260.Text(kRowPathIds[0]).empty());
}

TEST(FileDropTest, AFileDroppedOnARowKeepsTheOrderRule)
{
    CTempDir dir;
    CDialogHarness h;
    const std::string strFile = MakeFile(dir.File("a.bin"), 0x10, 1);
    // Adds a second row, so that index 1 exists while row 0 is still empty.
    h.wnd.Click(IDC_BTN_ADD);
    EXPECT_FALSE(DropFileOnRow(h.wnd, 1, strFile));
    EXPECT_EQ((std::vector<std::string>{texts::kMsgRowOrder}), h.wnd.Messages());
    // The unused answer does not reach the next dialog.
    h.wnd.Click(kRowOpenIds[0]);
    EXPECT_TRUE(h.Text(kRowPathIds[0]).empty());
    EXPECT_TRUE(DropFileOnRow(h.wnd, 0, strFile));
    EXPECT_EQ(strFile, h.Text(kRowPathIds[0]));
}

// Only the end of the name decides, in either case. A directory ending in .json does not count,
// nor does a name that is nothing but the extension.
TEST(FileDropTest, ProjectFilesAreKnownByTheirExtension)
{
    EXPECT_TRUE(IsProjectFileName("/a/b/p.json"));
    EXPECT_TRUE(IsProjectFileName("P.JSON"));
    EXPECT_FALSE(IsProjectFileName("/a/p.json/x.bin"));
    EXPECT_FALSE(IsProjectFileName(".json"));
}

}  // namespace
}  // namespace corva
