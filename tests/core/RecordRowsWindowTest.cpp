#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/files/FileIo.h"
#include "tests/core/RecordFileFixtures.h"
#include "tests/support/TestSupport.h"

// The window's steps with rows given as HEX, S-record and ELF files: the row is the bytes the file
// describes, in its size field and in the image.
namespace corva {
namespace {

using test::Bytes;
using test::CDialogHarness;
using test::CTempDir;
using test::PatternBytes;
using test::ReadAll;
using test::WriteFile;

struct CWindowBuild {
    CTempDir dir;
    CDialogHarness h;
    Bytes row = PatternBytes(0x2345, 21);

    // R220 with the given third row; the image's bytes, or nothing after the messages shown.
    std::optional<Bytes> Build(const std::string& strRow, const std::string& strOut)
    {
        h.Configure(ChipPlatform::R220, PackMode::Normal);
        EXPECT_TRUE(h.Open(0, test::MakeFile(dir.File("spildr.bin"), 0x300, 0x11223344, 3)));
        EXPECT_TRUE(h.AddAndOpen(test::MakeFile(dir.File("stepldr.bin"), 0x1234, 0x55667788, 4)));
        h.AddAndOpen(strRow);
        if (!h.wnd.Messages().empty()) {
            return std::nullopt;
        }
        EXPECT_EQ(h.Text(kRowSizeIds[2]), "0x00002345");
        h.wnd.QueueFileDialogAnswer(strOut);
        EXPECT_TRUE(h.wnd.Click(IDC_BTN_OUTPUT));
        EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{texts::kMsgOutputDone});
        return ReadAll(strOut);
    }
};

TEST(RecordRowsWindow, HexSRecordAndElfRowsBuildTheImageOfTheRawRow)
{
    CWindowBuild raw;
    const std::optional<Bytes> expected = raw.Build(WriteFile(raw.dir.File("row.bin"), raw.row), raw.dir.File("out.bin"));
    ASSERT_TRUE(expected);

    const test::CElfBuilder elf(false, true);
    const std::vector<std::pair<std::string, Bytes>> kRows = {
        {"row.hex", test::EncodedImage(ImageFormat::IntelHex, 0x08000000, raw.row)},
        {"row.SREC", test::EncodedImage(ImageFormat::SRecord, 0x1F, raw.row)},
        {"row.elf", elf.Build({{1, 2, 0x20000000, raw.row, 0x08000000}}, true)},
    };
    for (const auto& [strName, contents] : kRows) {
        SCOPED_TRACE(strName);
        CWindowBuild w;
        const std::optional<Bytes> image = w.Build(WriteFile(w.dir.File(strName), contents), w.dir.File("out.bin"));
        ASSERT_TRUE(image) << w.h.wnd.Messages().front();
        EXPECT_TRUE(*image == *expected);
    }
}

// A file its reader refuses is not loaded: the window says why, naming the line, and the row stays
// as it was.
TEST(RecordRowsWindow, ARefusedRowFileIsNotLoadedAndTheMessageNamesTheLine)
{
    CWindowBuild w;
    const std::string strRow = WriteFile(w.dir.File("row.hex"), test::TextBytes(test::HexLine({0x01, 0x00, 0x00, 0x00, 0x5A}) +
                                                                                ":0100010033FF\n" + test::kHexEnd));
    ASSERT_FALSE(w.Build(strRow, w.dir.File("out.bin")));
    ASSERT_EQ(w.h.wnd.Messages().size(), 1U);
    EXPECT_EQ(w.h.wnd.Messages().front(), strRow + " 第 2 行: 校验和为 0xFF, 记录内容应为 0xCB");
    EXPECT_EQ(w.h.wnd.ShownMessages().front().strCode, "records-checksum");
    EXPECT_EQ(w.h.Text(kRowSizeIds[2]), "");
}

}  // namespace
}  // namespace corva
