#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/HeadlessDialog.h"
#include "core/dialog/OutputWriteJob.h"
#include "core/files/OsFile.h"
#include "core/project/BuildDriver.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CDialogHarness;
using test::CFileSizeLimit;
using test::CTempDir;
using test::FolderNames;
using test::MakeFile;
using test::PatternBytes;
using test::PutWord;
using test::ReadAll;
using test::WordAt;
using test::WriteFile;

using Bytes = std::vector<std::uint8_t>;

// The number is the 1-based row number, so callers that loop over an index pass index + 1.
std::string RowFileName(std::size_t nRow)
{
    return std::string("row").append(std::to_string(nRow)).append(".bin");
}

// A row 1 file that carries a BurnImage header block at 0 and its copy at 4096.
std::string MakeBurnImageFile(const std::string& strPath, std::size_t nSize, std::uint32_t nSeed)
{
    // The file must hold at least 4096 + 32 = 4128 bytes, or the copy runs past the buffer;
    // nothing here checks that.
    Bytes bytes = PatternBytes(nSize, nSeed);
    std::memcpy(bytes.data() + 4096, bytes.data(), 32);
    return WriteFile(strPath, bytes);
}

// A temporary directory with the dialog, and an empty folder for the output.
struct CBuildWorld {
    CTempDir dir;
    CDialogHarness h;
    std::filesystem::path outFolder = dir.Path() / "out";
    std::string strOut = Utf8FromPath(outFolder / "flash.bin");

    CBuildWorld() { std::filesystem::create_directory(outFolder); }

    // Content follows from the size alone: the size is added to the first word and also used as
    // the seed. A size of 0x100 gives the first word 0x5A5A0100. Rows of different sizes therefore
    // start differently, while two worlds that ask for the same size get identical files, which
    // the test comparing two separate dialogs relies on.
    std::string Row(const std::string& strName, std::size_t nSize, std::uint32_t dwFirstWord = 0x5A5A0000)
    {
        return MakeFile(dir.File(strName), nSize, dwFirstWord + static_cast<std::uint32_t>(nSize),
                        static_cast<std::uint32_t>(nSize));
    }
    // Presses the output button; the save dialog gets strPath, or is cancelled.
    void Build(const std::optional<std::string>& strPath)
    {
        h.wnd.QueueFileDialogAnswer(strPath);
        ASSERT_TRUE(h.wnd.Click(IDC_BTN_OUTPUT));
    }
    // R200 with the SYSINFO records at 0x1000 and 0x1100, covered by a 0x1200-byte image.
    void LoadSmallR200(int nRows = 2)
    {
        h.Configure(ChipPlatform::R200, PackMode::Normal, "0x1000", "0x100");
        ASSERT_TRUE(h.Open(0, Row("spildr.bin", 0x100)));
        ASSERT_TRUE(h.AddAndOpen(Row("stepldr.bin", 0x1100)));
        if (nRows == 3) {
            ASSERT_TRUE(h.AddAndOpen(Row("third.bin", 0x10)));
        }
    }
};

// ---- Builds of every platform, checked by independent facts ----

struct PlatformCase {
    const char* pszName;
    ChipPlatform platform;
    PackMode mode;
    const char* pszAddr;
    const char* pszGap;
    std::vector<std::size_t> rowSizes;  // the rows opened through their buttons, fastboot aside
    bool bFastboot;
    // Counted with fastboot included, as the loader compares it with the number of paths so far
    // plus one. That sum is at least 1, so 0 matches no row.
    int nUpdateRow;                                         // R200: row number of the "UPDF" file, 0 for none
    std::vector<std::pair<int, std::string>> typedOffsets;  // by row index, typed without Enter
    std::vector<std::uint64_t> recordPlaces;                // where the platform record copies go
    // 1-based, and shifted by one when fastboot takes row 2: Normal lists from row 2 without it
    // and from row 3 with it. It stays 0 where there is no SYSINFO block to check.
    int nBlockFirstRow;                                     // R260: first row the SYSINFO block lists
};

// Each pair of record places must lie inside the image its rows produce, because the checks mask
// and copy there without a bounds test. In the first case the row sizes alone add up to 0x3E600,
// past the second record's end at 0x3E000 + 0x58 = 0x3E058. In the second, row 1 is typed to 0x100
// so that the 24 + 2 * 12 = 48 header bytes at 0 stay visible instead of being covered by row 1.
const std::vector<PlatformCase> kPlatformCases = {
    {"R200 default slots, update file in row 3", ChipPlatform::R200, PackMode::Normal, "", "",
     {0x300, 0x200, 0x100, 0x3E000}, false, 3, {}, {0x3C000, 0x3E000}, 0},
    {"R200 header in view, slots from the settings, two rows", ChipPlatform::R200, PackMode::Normal, "0x5000", "0x1000",
     {0x100, 0x7000}, false, 0, {{0, "0x00000100"}, {1, "0x00000200"}}, {0x5000, 0x6000}, 0},
    {"R220, row 1 shorter than the loader head", ChipPlatform::R220, PackMode::Normal, "", "", {20, 0x2000, 0x50}, false,
     0, {}, {0, 4096}, 0},
    {"R260 Normal", ChipPlatform::R260, PackMode::Normal, "0x2000", "0x100", {0x1100, 0x300, 0x200, 0x100, 0x80}, false,
     0, {}, {0x2000, 0x2100}, 2},
    {"R260 Normal with fastboot", ChipPlatform::R260, PackMode::Normal, "0x2000", "0x100",
     {0x1100, 0x300, 0x200, 0x100, 0x80}, true, 0, {}, {0x2000, 0x2100}, 3},
    {"R260 MCU Only", ChipPlatform::R260, PackMode::McuOnly, "0x2000", "0x100", {0x1100, 0x1000}, false, 0, {}, {}, 0},
    {"R260 MCU Only with fastboot", ChipPlatform::R260, PackMode::McuOnly, "0x2000", "0x100", {0x1100, 0x1000}, true, 0,
     {}, {}, 0},
    {"R260 CPU Only", ChipPlatform::R260, PackMode::CpuOnly, "0x2000", "0x100", {0x300, 0x200, 0x100}, false, 0, {},
     {0x2000, 0x2100}, 1},
};

// Adds the checks for one table entry to the build world. The entry is held by reference, so it
// has to outlive this object; the static table does. The test fills out and L after the build, and
// the check methods work on these.
struct CPlatformBuild : CBuildWorld {
    const PlatformCase& c;
    // Includes the fastboot file at index 1 when there is one, which keeps this list in step with
    // the dialog's row indices.
    std::vector<std::string> paths;  // by row index
    Bytes out;
    // Image length without the four checksum bytes that follow an R260 image.
    std::uint32_t L = 0;

    explicit CPlatformBuild(const PlatformCase& pc) : c(pc) {}

    // Loads the files in row order and then types the offsets, which are left for the build to
    // pick up. Settings come first so that the rows are loaded under the platform and mode of the
    // case. A failed assertion only leaves this function, so the caller has to look for a fatal
    // failure itself.
    void LoadRows()
    {
        h.Configure(c.platform, c.mode, c.pszAddr, c.pszGap);
        for (std::size_t k = 0; k < c.rowSizes.size(); ++k) {
            const std::size_t nSize = c.rowSizes[k];
            const std::string strName = RowFileName(k + 1);
            std::string strPath;
            // 4128 is 4096 + 32, the smallest file that can hold both header blocks. Row 1 of
            // 0x1100 = 4352 bytes gets them, one of 0x300 or 20 bytes becomes an ordinary pattern
            // file.
            if (k == 0 && nSize >= 4128) {
                strPath = MakeBurnImageFile(dir.File(strName), nSize, 77);
            } else {
                const bool bUpdate = static_cast<int>(paths.size()) + 1 == c.nUpdateRow;
                strPath = bUpdate ? MakeFile(dir.File(strName), nSize, kUpdfMagic, 3) : Row(strName, nSize);
            }
            if (k == 0) {
                ASSERT_TRUE(h.Open(0, strPath));
                paths.push_back(strPath);
                // Fastboot is imported straight after row 1, before other rows are added, so it
                // becomes row 2 and the remaining files move down by one.
                if (c.bFastboot) {
                    paths.push_back(MakeFile(dir.File("fastboot.bin"), 0x40, 0xFB00FB00, 9));
                    ASSERT_TRUE(h.ImportFastboot(paths.back()));
                }
            } else {
                ASSERT_TRUE(h.AddAndOpen(strPath));
                paths.push_back(strPath);
            }
        }
        for (const auto& [nRow, strText] : c.typedOffsets) {
            ASSERT_TRUE(h.wnd.Retype(kRowOffsetIds[static_cast<std::size_t>(nRow)], strText));
        }
        // Any box shown while loading would later be mistaken for one of the build's, as the test
        // compares the complete message list.
        ASSERT_TRUE(h.wnd.Messages().empty()) << h.wnd.Messages().front();
    }

    std::uint32_t Offset(int i) { return h.St().Entry(i).dwOffset; }

    bool IsR260() const { return c.platform == ChipPlatform::R260; }
    // In all three layouts the last four bytes are a checksum over the record: at 84 for R200, 60
    // for R220 and 124 for R260.
    std::uint32_t RecordSize() const
    {
        return c.platform == ChipPlatform::R200 ? 88 : c.platform == ChipPlatform::R220 ? 64 : 128;
    }

    // Header (R200, R220), rows, then masks over the record places, which are checked apart.
    void CheckRowsAndFill()
    {
        const int nRows = static_cast<int>(paths.size());
        Bytes expected(L, 0xFF);
        std::vector<bool> masked(L, false);
        if (c.platform == ChipPlatform::R200 || c.platform == ChipPlatform::R220) {
            // Six fixed words take 24 bytes, and each row adds 12 for its first word, its offset
            // and its size. Three rows give 24 + 36 = 60 bytes.
            Bytes header(24 + 12 * static_cast<std::size_t>(nRows));
            const std::vector<std::uint32_t> fixed = {kUpdfMagic, static_cast<std::uint32_t>(nRows), L, 0, 0, 0};
            for (std::size_t k = 0; k < fixed.size(); ++k) {
                PutWord(header, 4 * k, fixed[k]);
            }
            for (int i = 0; i < nRows; ++i) {
                const Bytes file = ReadAll(paths[static_cast<std::size_t>(i)]);
                const std::size_t nAt = 24 + 12 * static_cast<std::size_t>(i);
                PutWord(header, nAt, WordAt(file, 0));
                PutWord(header, nAt + 4, Offset(i));
                PutWord(header, nAt + 8, static_cast<std::uint32_t>(file.size()));
            }
            // R220 keeps only the row table: its first 24 bytes are not written as a header and
            // stay 0xFF unless a row or a record covers them.
            const std::size_t nFrom = c.platform == ChipPlatform::R200 ? 0 : 24;
            std::copy(header.begin() + static_cast<std::ptrdiff_t>(nFrom), header.end(),
                      expected.begin() + static_cast<std::ptrdiff_t>(nFrom));
        }
        for (int i = 0; i < nRows; ++i) {
            const Bytes file = ReadAll(paths[static_cast<std::size_t>(i)]);
            // The field must show the offset that was stored, including one typed without Enter.
            EXPECT_EQ(h.Text(kRowOffsetIds[static_cast<std::size_t>(i)]), FormatHexText(Offset(i)));
            std::copy(file.begin(), file.end(), expected.begin() + Offset(i));
        }
        // There is no bounds test here, so place plus size may not exceed L.
        auto mask = [&](std::uint64_t nAt, std::size_t nSize) { std::fill_n(masked.begin() + static_cast<std::ptrdiff_t>(nAt), nSize, true); };
        for (std::uint64_t nPlace : c.recordPlaces) {
            mask(nPlace, RecordSize());
        }
        // Fastboot import rewrites the BurnImage block at 0 and its copy at 4096, so those bytes
        // no longer match row 1's file.
        if (c.bFastboot) {
            mask(0, 32);
            mask(4096, 32);
        }
        std::size_t nWrong = 0;
        for (std::size_t n = 0; n < L; ++n) {
            // The counter is only raised for a wrong byte, so one failure names the first bad
            // address while the total still counts all of them. A shifted row would otherwise
            // print thousands of lines.
            if (!masked[n] && out[n] != expected[n] && nWrong++ == 0) {
                ADD_FAILURE() << "first wrong byte at 0x" << std::hex << n;
            }
        }
        EXPECT_EQ(nWrong, 0U);
    }

    Bytes Copy(std::uint64_t nAt, std::size_t nSize) const
    {
        return Bytes(out.begin() + static_cast<std::ptrdiff_t>(nAt), out.begin() + static_cast<std::ptrdiff_t>(nAt + nSize));
    }

    // Once both copies are known to agree, examining the first is enough. Cases without record
    // places, the R260 MCU Only ones, have nothing to check and return at once.
    void CheckRecords()
    {
        if (c.recordPlaces.empty()) {
            return;
        }
        const Bytes rec = Copy(c.recordPlaces[0], RecordSize());
        EXPECT_EQ(Copy(c.recordPlaces[1], RecordSize()), rec) << "the two copies differ";
        const Bytes row1 = ReadAll(paths[0]);
        if (c.platform == ChipPlatform::R200) {
            // 36 zero bytes are just enough to read the words at 12 and 32, so without an update
            // row both are expected to be 0.
            Bytes update(36, 0);
            if (c.nUpdateRow != 0) {
                update = ReadAll(paths[static_cast<std::size_t>(c.nUpdateRow - 1)]);
            }
            // Nine words fill bytes 0 to 35. Among them are row 2's offset and size, the two words
            // taken from the update file, that file's offset, and the size of row 1.
            const std::vector<std::uint32_t> words = {WordAt(update, 12), Offset(1), h.St().Entry(1).dwSize, 0, 1,
                                                      WordAt(update, 32), c.nUpdateRow != 0 ? Offset(c.nUpdateRow - 1) : 0,
                                                      0, static_cast<std::uint32_t>(row1.size())};
            for (std::size_t k = 0; k < words.size(); ++k) {
                EXPECT_EQ(WordAt(rec, 4 * k), words[k]) << "word " << k;
            }
            EXPECT_TRUE(std::all_of(rec.begin() + 36, rec.begin() + 84, [](std::uint8_t b) { return b == 0xFF; }));
            EXPECT_EQ(WordAt(rec, 84), Crc32Mpeg2(rec.data(), 84));
            // The image checksum counts both 88-byte slots as zero. It can then be computed
            // without knowing the records, which are laid into those same slots. Hashing the
            // finished file as it stands would give another value.
            Bytes slotsZero = out;
            for (std::uint64_t nPlace : c.recordPlaces) {
                std::fill_n(slotsZero.begin() + static_cast<std::ptrdiff_t>(nPlace), 88, 0);
            }
            EXPECT_EQ(Crc32Mpeg2(slotsZero.data(), L), h.St().m_hdr.dwImageCrc);
        } else if (c.platform == ChipPlatform::R220) {
            // A row 1 shorter than 32 bytes is filled up with 0xFF: the 20-byte file of the table
            // gives bytes 20 to 31 as 0xFF.
            for (std::size_t n = 0; n < 32; ++n) {
                EXPECT_EQ(rec[n], n < row1.size() ? row1[n] : 0xFF) << "head byte " << n;
            }
            EXPECT_EQ(WordAt(rec, 32), Offset(1));
            EXPECT_TRUE(std::all_of(rec.begin() + 36, rec.begin() + 60, [](std::uint8_t b) { return b == 0xFF; }));
            // This checksum covers all 64 bytes with its own field taken as zero, unlike the R200
            // and R260 ones, which stop before the field.
            Bytes crcZero = rec;
            PutWord(crcZero, 60, 0);
            EXPECT_EQ(WordAt(rec, 60), BlockCrc32(crcZero.data(), 64));
        } else {
            // The block has four slots of offset and size, 8 bytes each. Slots past the last row
            // must be zero: CPU Only starts at row 1 with three files, so slots 0 to 2 are filled
            // and slot 3 is 0.
            for (int j = 0; j < 4; ++j) {
                const int i = c.nBlockFirstRow - 1 + j;
                const bool bInUse = i < static_cast<int>(paths.size());
                EXPECT_EQ(WordAt(rec, 8 * static_cast<std::size_t>(j)), bInUse ? Offset(i) : 0U) << "row " << i + 1;
                EXPECT_EQ(WordAt(rec, 8 * static_cast<std::size_t>(j) + 4), bInUse ? h.St().Entry(i).dwSize : 0U)
                    << "row " << i + 1;
            }
            EXPECT_EQ(WordAt(rec, 32), 1U);
            EXPECT_TRUE(std::all_of(rec.begin() + 36, rec.begin() + 124, [](std::uint8_t b) { return b == 0; }));
            EXPECT_EQ(WordAt(rec, 124), BlockCrc32(rec.data(), 124));
        }
    }

    // The block is a mixture: 16 bytes kept from row 1, the fastboot row's offset, two words read
    // from the fastboot file at 28 and 32, and a checksum over the 28 bytes before it. Without
    // fastboot the blocks are plain row 1 content, which the row comparison already covers.
    void CheckBurnImage()
    {
        if (!c.bFastboot) {
            return;
        }
        const Bytes block = Copy(0, 32);
        EXPECT_EQ(Copy(4096, 32), block);
        const Bytes row1 = ReadAll(paths[0]);
        const Bytes fastboot = ReadAll(paths[1]);
        EXPECT_TRUE(std::equal(row1.begin(), row1.begin() + 16, block.begin()));
        EXPECT_EQ(WordAt(block, 16), Offset(1));
        EXPECT_EQ(WordAt(block, 20), WordAt(fastboot, 28));
        EXPECT_EQ(WordAt(block, 24), WordAt(fastboot, 32));
        EXPECT_EQ(WordAt(block, 28), BlockCrc32(block.data(), 28));
    }
};

TEST(OutputTest, EveryPlatformBuildsTheImageItsRecordsDescribe)
{
    for (const PlatformCase& c : kPlatformCases) {
        SCOPED_TRACE(c.pszName);
        CPlatformBuild b(c);
        b.LoadRows();
        // A fatal assertion inside LoadRows ends only that function. Without this test the build
        // would go on with half-loaded rows.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        b.Build(b.strOut);
        // Asserting here stops the test before it tries to read an image that was not written.
        ASSERT_EQ(b.h.wnd.Messages(), std::vector<std::string>{texts::kMsgOutputDone});
        EXPECT_EQ(b.h.Text(IDC_EDIT_OUTPUT_PATH), b.strOut);
        // One pause per row, fastboot included.
        EXPECT_EQ(b.h.wnd.Sleeps(), std::vector<unsigned>(b.paths.size(), kRowCopyPauseMs));

        const int nLast = static_cast<int>(b.paths.size()) - 1;
        // The image ends where the last row ends, whatever the other rows do. L has to be set
        // before the checks below, which size their buffers by it.
        b.L = b.Offset(nLast) + b.h.St().Entry(nLast).dwSize;
        EXPECT_EQ(b.h.St().m_hdr.dwImageLen, b.L);
        b.out = ReadAll(b.strOut);
        // R260 appends a four-byte checksum of the whole image. It lies outside the length stored
        // in the header.
        ASSERT_EQ(b.out.size(), b.L + (b.IsR260() ? 4U : 0U));
        // With a single name in the folder, no temporary file was left behind.
        EXPECT_EQ(FolderNames(b.outFolder), std::set<std::string>{"flash.bin"});
        if (b.IsR260()) {
            EXPECT_EQ(WordAt(b.out, b.L), BlockCrc32(b.out.data(), b.L));
        }
        b.CheckRowsAndFill();
        b.CheckRecords();
        b.CheckBurnImage();

        // Building again from the same rows gives the same bytes.
        const std::string strAgain = Utf8FromPath(b.outFolder / "again.bin");
        b.Build(strAgain);
        EXPECT_EQ(ReadAll(strAgain), b.out);
    }
}

TEST(OutputTest, OffsetsTypedWithoutEnterAreBuiltAndStored)
{
    CBuildWorld w;
    w.LoadSmallR200();
    // Moves row 2 from 0x100 to 0x200, so the image grows from 0x1200 to 0x200 + 0x1100 = 0x1300.
    ASSERT_TRUE(w.h.wnd.Retype(kRowOffsetIds[1], "0x00000200"));
    w.Build(w.strOut);
    ASSERT_EQ(w.h.wnd.Messages(), std::vector<std::string>{texts::kMsgOutputDone});
    EXPECT_EQ(w.h.St().Entry(1).dwOffset, 0x200U);
    EXPECT_EQ(w.h.St().m_hdr.dwImageLen, 0x1300U);
    const Bytes out = ReadAll(w.strOut);
    ASSERT_EQ(out.size(), 0x1300U);
    // Between row 1's end and row 2's new place nothing is written.
    EXPECT_TRUE(std::all_of(out.begin() + 0x100, out.begin() + 0x200, [](std::uint8_t b) { return b == 0xFF; }));
}

// Builds twice in one dialog, with an update file in row 3 and then with a plain file of the same
// size. Values kept from the first build would show up in the second image's records.
TEST(OutputTest, UpdateFieldsDoNotOutliveTheUpdateRow)
{
    CBuildWorld first;
    first.LoadSmallR200();
    const std::string strUpdate = MakeFile(first.dir.File("update.bin"), 0x40, kUpdfMagic, 4);
    ASSERT_TRUE(first.h.AddAndOpen(strUpdate));
    first.Build(first.strOut);
    // Proves that the first build did set the field, without which the zeros expected below would
    // mean nothing.
    ASSERT_NE(first.h.St().m_sysInfo.dwUpdfOffset, 0U);

    const std::string strPlain = first.Row("plain.bin", 0x40);
    ASSERT_TRUE(first.h.Open(2, strPlain));
    first.Build(first.strOut);
    EXPECT_EQ(first.h.St().m_sysInfo.dwUpdfWord12, 0U);
    EXPECT_EQ(first.h.St().m_sysInfo.dwUpdfWord32, 0U);
    EXPECT_EQ(first.h.St().m_sysInfo.dwUpdfOffset, 0U);

    // A dialog that never saw the update file builds the same bytes.
    CBuildWorld fresh;
    fresh.LoadSmallR200();
    ASSERT_TRUE(fresh.h.AddAndOpen(strPlain));
    fresh.Build(fresh.strOut);
    EXPECT_EQ(ReadAll(first.strOut), ReadAll(fresh.strOut));
}

// ---- Every way a build ends early: the message, and no output file or temporary file ----

struct FailureCase {
    const char* pszName;
    std::function<void(CBuildWorld&)> setup;
    // Called after the build, so it can use the paths the dialog holds and the system's reason for
    // a failure.
    std::function<std::string(CBuildWorld&)> message;  // empty text: the build ends silently
    // Called after the setup and just before the build. Most cases leave it at the normal output
    // path.
    std::function<std::optional<std::string>(CBuildWorld&)> saveAnswer = [](CBuildWorld& w) { return w.strOut; };
};

// Keeps the pointer, not a copy of the text, so the text must live as long as the table. String
// literals do.
std::function<std::string(CBuildWorld&)> Fixed(const char* pszText)
{
    return [pszText](CBuildWorld&) { return std::string(pszText); };
}

const std::vector<FailureCase> kFailureCases = {
    {"alignment field empty",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         w.h.wnd.Retype(IDC_EDIT_ALIGN, "");
     },
     Fixed(texts::kMsgAlignInvalidOutput)},
    {"offset not a multiple of the alignment",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         // 0x104 is 8 * 32 + 4, and the message offers the next two multiples, 0x108 and 0x110.
         w.h.wnd.Retype(kRowOffsetIds[1], "0x00000104");
     },
     Fixed("2偏移地址不为8的倍数, 例0x108,0x110")},
    {"alignment 3 is tested against the offsets first",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         w.h.wnd.Retype(IDC_EDIT_ALIGN, "3");
         // 0x10 is 16, no multiple of 3, and the next two are 18 = 0x12 and 21 = 0x15. The offset
         // complaint comes although 3 is not a permitted alignment either, which fixes the order
         // of the two tests.
         w.h.wnd.Retype(kRowOffsetIds[1], "0x00000010");
     },
     Fixed("2偏移地址不为3的倍数, 例0x12,0x15")},
    {"alignment not in the list",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         // Both offsets, 0 and 0x100, are multiples of 2, so the offset test passes and the build
         // gets as far as refusing the alignment itself.
         w.h.wnd.Retype(IDC_EDIT_ALIGN, "2");
     },
     Fixed(texts::kMsgAlignInvalidOutput)},
    {"R260 Normal with four rows",
     [](CBuildWorld& w) {
         w.h.Configure(ChipPlatform::R260, PackMode::Normal, "0x2000", "0x100");
         w.h.Open(0, w.Row("image.bin", 0x100));
         for (std::size_t n = 1; n < 4; ++n) {
             w.h.AddAndOpen(w.Row(RowFileName(n + 1), 0x10 * n));
         }
     },
     Fixed(texts::kMsgR260NeedsFiles)},
    {"last row blank",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         w.h.wnd.Click(IDC_BTN_ADD);
     },
     Fixed(texts::kMsgBlankRow)},
    {"row file gone since it was loaded",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         std::filesystem::remove(PathFromUtf8(w.h.St().m_strPath[1]));
     },
     [](CBuildWorld& w) { return FormatText(texts::kFmtRowFileOpenFailed, w.h.St().m_strPath[1].c_str()); }},
    {"row file shorter than when it was loaded",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         // The message names the size from loading, 0x1100, not the 0x1000 bytes now on disk.
         std::filesystem::resize_file(PathFromUtf8(w.h.St().m_strPath[1]), 0x1000);
     },
     [](CBuildWorld& w) { return FormatText(texts::kFmtRowFileShort, w.h.St().m_strPath[1].c_str(), 0x1100U); }},
    {"no second BurnImage block in row 1",
     [](CBuildWorld& w) {
         w.h.Configure(ChipPlatform::R260, PackMode::McuOnly, "0x2000", "0x100");
         // An ordinary pattern file is long enough for a copy at 4096 but does not carry one
         // there.
         w.h.Open(0, w.Row("image.bin", 0x1100));
         w.h.ImportFastboot(w.Row("fastboot.bin", 0x40));
     },
     Fixed(texts::kMsgBurnImageInvalid)},
    {"save dialog cancelled", [](CBuildWorld& w) { w.LoadSmallR200(); }, Fixed(""),
     [](CBuildWorld&) { return std::optional<std::string>(); }},
    {"output folder missing", [](CBuildWorld& w) { w.LoadSmallR200(); },
     [](CBuildWorld& w) {
         // The window's own words for what the system says of a missing folder, on every system.
         return FormatText(texts::kFmtOutputCreateFailedBecause, w.dir.File("gone/flash.bin").c_str(),
                           texts::kSystemReasonNoFolder);
     },
     [](CBuildWorld& w) { return std::optional<std::string>(w.dir.File("gone/flash.bin")); }},
    {"row typed out of order ends past the image",
     [](CBuildWorld& w) {
         w.LoadSmallR200(3);
         w.h.wnd.Retype(kRowOffsetIds[1], "0x00000200");
     },
     Fixed("文件2超出镜像范围: 偏移0x200 + 大小0x1100 = 0x1300, 超过镜像长度0x1210, 请检查偏移地址!")},
    {"last row's end wraps past 4 GiB",
     [](CBuildWorld& w) {
         w.LoadSmallR200();
         w.h.wnd.Retype(kRowOffsetIds[1], "0xFFFFFF00");
     },
     Fixed("文件2超出镜像范围: 偏移0xffffff00 + 大小0x1100 = 0x100001000, 超过镜像最大长度0xffffffff, 请检查偏移地址!")},
    {"last row's end wraps to an image length of 0",
     [](CBuildWorld& w) {
         w.LoadSmallR200(3);
         w.h.wnd.Retype(kRowOffsetIds[2], "0xFFFFFFF0");
     },
     Fixed("文件3超出镜像范围: 偏移0xfffffff0 + 大小0x10 = 0x100000000, 超过镜像最大长度0xffffffff, 请检查偏移地址!")},
    {"R200 default slots beyond a small image",
     [](CBuildWorld& w) {
         w.h.Open(0, w.Row("spildr.bin", 0x100));
         w.h.AddAndOpen(w.Row("stepldr.bin", 0x1100));
     },
     Fixed("SYSINFO 记录副本1超出镜像范围: 位置0x3c000 + 大小0x58 = 0x3c058, 超过镜像长度0x1200, 无法继续!")},
    {"R220 image too short for the second loader header",
     [](CBuildWorld& w) {
         w.h.Configure(ChipPlatform::R220, PackMode::Normal);
         w.h.Open(0, w.Row("spildr.bin", 0x100));
         w.h.AddAndOpen(w.Row("stepldr.bin", 0xE00));
     },
     Fixed("Loader 头副本2超出镜像范围: 位置0x1000 + 大小0x40 = 0x1040, 超过镜像长度0xf00, 无法继续!")},
    {"R260 SYSINFO blocks beyond the rows",
     [](CBuildWorld& w) {
         w.h.Configure(ChipPlatform::R260, PackMode::CpuOnly, "0x2000", "0x100");
         w.h.Open(0, w.Row("qrxldr.bin", 0x300));
         w.h.wnd.Retype(kRowOffsetIds[0], "0x00000000");
     },
     Fixed("SYSINFO 块副本1超出镜像范围: 位置0x2000 + 大小0x80 = 0x2080, 超过镜像长度0x300, 无法继续!")},
    {"BurnImage copy beyond the image in a row 1 file that grew",
     [](CBuildWorld& w) {
         w.h.Configure(ChipPlatform::R260, PackMode::McuOnly, "0x2000", "0x100");
         w.h.Open(0, w.Row("image.bin", 0x1100));
         w.h.ImportFastboot(w.Row("fastboot.bin", 0x40));
         Bytes grown = PatternBytes(0x3020, 5);
         std::memcpy(grown.data() + 0x3000, grown.data(), 32);
         WriteFile(w.h.St().m_strPath[0], grown);
     },
     Fixed("BurnImage 头副本2超出镜像范围: 位置0x3000 + 大小0x20 = 0x3020, 超过镜像长度0x1140, 无法继续!")},
};

// Runs the table twice per case, since a build that fails must neither create an output file nor
// touch one that was there.
TEST(OutputTest, EveryFailureShowsItsMessageAndWritesNothing)
{
    const Bytes earlier = {'o', 'l', 'd'};
    for (const FailureCase& c : kFailureCases) {
        for (bool bExisting : {false, true}) {
            SCOPED_TRACE(std::string(c.pszName) + (bExisting ? ", over an existing file" : ""));
            CBuildWorld w;
            c.setup(w);
            // The setup itself must stay quiet, otherwise its box would be counted as the build's.
            ASSERT_TRUE(w.h.wnd.Messages().empty()) << w.h.wnd.Messages().front();
            if (bExisting) {
                WriteFile(w.strOut, earlier);
            }
            w.Build(c.saveAnswer(w));
            const std::string strMessage = c.message(w);
            // An empty text stands for no box at all, not for a box without words.
            EXPECT_EQ(w.h.wnd.Messages(), strMessage.empty() ? std::vector<std::string>{} : std::vector<std::string>{strMessage});
            if (bExisting) {
                EXPECT_EQ(FolderNames(w.outFolder), std::set<std::string>{"flash.bin"});
                EXPECT_EQ(ReadAll(w.strOut), earlier);
            } else {
                EXPECT_TRUE(FolderNames(w.outFolder).empty());
            }
        }
    }
}

TEST(OutputTest, EarlierBlankRowIsFoundWhenTheCopyingReachesIt)
{
    CBuildWorld w;
    w.LoadSmallR200(3);
    // Clears the path of the middle row only. The last row still has a file, so the blank one is
    // noticed during copying: the single pause belongs to row 1, copied before it.
    w.h.wnd.SetDlgItemText(kRowPathIds[1], "");
    w.Build(w.strOut);
    EXPECT_EQ(w.h.wnd.Messages(), std::vector<std::string>{texts::kMsgBlankRow});
    EXPECT_EQ(w.h.wnd.Sleeps(), std::vector<unsigned>{kRowCopyPauseMs});
    EXPECT_EQ(w.h.wnd.FileDialogRequests().size(), 3U);  // the three loads, no save dialog
    EXPECT_TRUE(FolderNames(w.outFolder).empty());
}

// With the alignment field empty the build does not take over the typed 0x200, and the stored
// offset keeps its value from loading, 0x100.
TEST(OutputTest, AlignmentZeroReadsNoOffset)
{
    CBuildWorld w;
    w.LoadSmallR200();
    ASSERT_TRUE(w.h.wnd.Retype(kRowOffsetIds[1], "0x00000200"));
    ASSERT_TRUE(w.h.wnd.Retype(IDC_EDIT_ALIGN, ""));
    w.Build(w.strOut);
    EXPECT_EQ(w.h.St().Entry(1).dwOffset, 0x100U);
}

// Shows every box in other words, as a translated window would.
class CRewordingWindow : public CHeadlessWindow {
public:
    void MessageBox(MessageKind kind, const Message& message) override
    {
        Message reworded = message;
        reworded.strChinese = "[" + message.strChinese + "]";
        CHeadlessWindow::MessageBox(kind, reworded);
    }
};

TEST(OutputTest, ReplayOutcomeFollowsTheKindOfEachBoxNotItsWording)
{
    struct Case {
        const char* pszName;
        ChipPlatform platform;
        std::size_t nFiles;
        std::map<int, std::uint32_t> offsets;
        BuildOutcome outcome;
        BuildStep lastStep;
        std::vector<MessageKind> kinds;
    };
    const Case kCases[] = {
        {"written", ChipPlatform::R200, 3, {}, BuildOutcome::Written, BuildStep::Output, {MessageKind::Done}},
        {"offset below the minimum", ChipPlatform::R200, 3, {{2, 0x80}}, BuildOutcome::Written, BuildStep::Output,
         {MessageKind::Warning, MessageKind::Done}},
        {"offset not aligned", ChipPlatform::R200, 3, {{1, 0x4}}, BuildOutcome::Failed, BuildStep::Offset,
         {MessageKind::Error}},
        {"too few rows for R260", ChipPlatform::R260, 1, {}, BuildOutcome::Failed, BuildStep::Output, {MessageKind::Error}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        CRewordingWindow wnd;
        CCorvaLogic logic(wnd);
        wnd.Attach(&logic);
        logic.OnInitDialog();
        BuildChoices choices;
        choices.platform = c.platform;
        if (c.platform == ChipPlatform::R260) {
            choices.sysInfoAddr = 0x10000;
            choices.sysInfoGap = 0x1000;
        }
        const std::size_t kSizes[] = {0x100, 0x100, 0x40000};
        for (std::size_t i = 0; i < c.nFiles; ++i) {
            choices.files.push_back(MakeFile(dir.File(RowFileName(i + 1)), kSizes[i], static_cast<std::uint32_t>(i + 1)));
        }
        choices.offsets = c.offsets;
        choices.strOutput = dir.File("flash.bin");

        const BuildReport report = CBuildDriver(wnd, logic).Run(choices);
        EXPECT_EQ(report.outcome, c.outcome);
        EXPECT_EQ(report.lastStep, c.lastStep);
        EXPECT_EQ(wnd.MessageKinds(), c.kinds);
        std::vector<MessageKind> reported;
        for (const BuildMessage& message : report.messages) {
            EXPECT_EQ(message.message.strChinese.front(), '[');
            reported.push_back(message.kind);
        }
        EXPECT_EQ(reported, c.kinds);
        EXPECT_EQ(std::filesystem::exists(PathFromUtf8(choices.strOutput)), c.outcome == BuildOutcome::Written);
    }
}

// Answers the save dialog after running an action, as a file changed while the user was choosing.
class CSaveHookWindow : public CHeadlessWindow {
public:
    std::function<void()> onSave;

    std::optional<FileDialogResult> FileDialog(const FileDialogRequest& request) override
    {
        // Only the save dialog triggers the action, so files can still be loaded through the same
        // window. The test for an empty function is needed because calling one throws.
        if (request.kind == FileDialogKind::Save && onSave) {
            onSave();
        }
        return CHeadlessWindow::FileDialog(request);
    }
};

// A dialog on the hooking window with three rows loaded, ready to build. Declaration order
// matters: the logic needs the window, and the paths need the directory.
struct CHookedDialog {
    CTempDir dir;
    CSaveHookWindow wnd;
    CCorvaLogic logic{wnd};
    std::filesystem::path outFolder = dir.Path() / "out";
    std::string strOut = Utf8FromPath(outFolder / "flash.bin");
    std::vector<std::string> paths;

    // R200 with the records at 0x1000 and 0x1100; row 3 holds an update file.
    CHookedDialog()
    {
        wnd.Attach(&logic);
        logic.OnInitDialog();
        std::filesystem::create_directory(outFolder);
        wnd.Retype(IDC_EDIT_SYSINFO_ADDR, "0x1000");
        wnd.Retype(IDC_EDIT_SYSINFO_GAP, "0x100");
        const std::vector<std::pair<std::size_t, std::uint32_t>> rows = {{0x100, 1}, {0x1100, 2}, {0x40, kUpdfMagic}};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            paths.push_back(MakeFile(dir.File(RowFileName(i + 1)), rows[i].first, rows[i].second));
            // The dialog starts with one row, so a row is added only for the second and third
            // file.
            if (i > 0) {
                wnd.Click(IDC_BTN_ADD);
            }
            wnd.QueueFileDialogAnswer(paths.back());
            wnd.Click(kRowOpenIds[i]);
        }
    }
    void Build()
    {
        wnd.QueueFileDialogAnswer(strOut);
        wnd.Click(IDC_BTN_OUTPUT);
    }
};

TEST(OutputTest, FilesChangedDuringTheSaveDialog)
{
    struct Case {
        const char* pszName;
        std::function<void(const std::string&)> change;  // applied to row 3's file
        std::function<std::string(const std::string&)> message;
    };
    // The row is loaded with 0x40 bytes and cut to 0x20 once the save dialog is open. The build
    // then stops with the loaded size in its message, after the output path was already put in its
    // field.
    const std::vector<Case> cases = {
        {"row file cut short", [](const std::string& strPath) { std::filesystem::resize_file(PathFromUtf8(strPath), 0x20); },
         [](const std::string& strPath) { return FormatText(texts::kFmtRowFileShort, strPath.c_str(), 0x40U); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHookedDialog d;
        ASSERT_TRUE(d.wnd.Messages().empty());
        d.wnd.onSave = [&] { c.change(d.paths[2]); };
        d.Build();
        EXPECT_EQ(d.wnd.Messages(), std::vector<std::string>{c.message(d.paths[2])});
        EXPECT_EQ(d.wnd.GetDlgItemText(IDC_EDIT_OUTPUT_PATH), d.strOut);
        EXPECT_TRUE(FolderNames(d.outFolder).empty());
    }
}

// The update words of the R200 record come from the file whose bytes the image holds, even when
// its path names another file or none by the time the record is laid.
TEST(OutputTest, UpdateRecordAgreesWithTheImageWhenTheUpdateFileIsReplaced)
{
    const std::vector<std::pair<const char*, std::function<void(CHookedDialog&)>>> cases = {
        // Moved aside before the other file takes its name: Windows moves an open file that shares
        // deletion, but replaces none by a rename.
        {"replaced by another file", [](CHookedDialog& d) {
             const std::string strOther = MakeFile(d.dir.File("other.bin"), 0x40, kUpdfMagic, 77);
             std::filesystem::rename(PathFromUtf8(d.paths[2]), d.dir.Path() / "aside.bin");
             std::filesystem::rename(PathFromUtf8(strOther), PathFromUtf8(d.paths[2]));
         }},
        {"removed", [](CHookedDialog& d) { std::filesystem::remove(PathFromUtf8(d.paths[2])); }},
    };
    for (const auto& [pszName, change] : cases) {
        SCOPED_TRACE(pszName);
        CHookedDialog d;
        // Read before the build, because the action removes or replaces the file under this path.
        const Bytes update = ReadAll(d.paths[2]);
        // The extra capture gives the lambda a real reference variable, as C++17 does not allow a
        // structured binding to be captured directly.
        d.wnd.onSave = [&, &change = change] { change(d); };
        d.Build();
        ASSERT_EQ(d.wnd.Messages(), std::vector<std::string>{texts::kMsgOutputDone});
        const Bytes image = ReadAll(d.strOut);
        const std::uint32_t dwUpdateAt = d.logic.State().Entry(2).dwOffset;
        // An R200 image has no trailing checksum, so it ends with the last byte of the update row.
        ASSERT_EQ(image.size(), dwUpdateAt + update.size());
        EXPECT_TRUE(std::equal(update.begin(), update.end(), image.begin() + dwUpdateAt));
        for (const std::size_t nSlot : {0x1000, 0x1100}) {
            EXPECT_EQ(WordAt(image, nSlot + offsetof(SysInfoRecord, dwUpdfWord12)), WordAt(update, 12));
            EXPECT_EQ(WordAt(image, nSlot + offsetof(SysInfoRecord, dwUpdfWord32)), WordAt(update, 32));
        }
    }
}

TEST(OutputTest, FullDiskEndsTheBuildAndKeepsTheEarlierImage)
{
    CBuildWorld w;
    w.LoadSmallR200();
    const Bytes earlier = {'o', 'l', 'd'};
    WriteFile(w.strOut, earlier);
    {
        // The image needs 0x1200 bytes, so the write fails on the way at 0x800. The inner block
        // ends the limit before the results are read, and the earlier file is written before it
        // starts.
        const CFileSizeLimit limit(0x800);
        w.Build(w.strOut);
    }
    EXPECT_EQ(w.h.wnd.Messages(), std::vector<std::string>{FormatText(texts::kFmtOutputWriteFailed, w.strOut.c_str())});
    EXPECT_EQ(FolderNames(w.outFolder), std::set<std::string>{"flash.bin"});
    EXPECT_EQ(ReadAll(w.strOut), earlier);
}

// Cancels the write as the window's cancel button does, once it has started.
class CCancellingWindow : public CHeadlessWindow {
public:
    bool bCancel = true;

    bool bCancelAfterWrite = false;

    void RunOutputWriteJob(COutputWriteJob& write) override
    {
        if (bCancel) {
            write.Cancel();
        }
        CHeadlessWindow::RunOutputWriteJob(write);
        if (bCancelAfterWrite) {
            write.Cancel();
        }
    }
};

// A cancelled write ends the build with its message, after the same steps as ever, and leaves the
// target as it was; the next build writes the image as if nothing had happened.
TEST(OutputTest, CancelledWriteSaysSoAndKeepsTheEarlierImage)
{
    for (const bool bEarlier : {true, false}) {
        SCOPED_TRACE(bEarlier ? "over an earlier image" : "no earlier image");
        CTempDir dir;
        CCancellingWindow wnd;
        CCorvaLogic logic{wnd};
        wnd.Attach(&logic);
        logic.OnInitDialog();
        wnd.Retype(IDC_EDIT_SYSINFO_ADDR, "0x1000");
        wnd.Retype(IDC_EDIT_SYSINFO_GAP, "0x100");
        wnd.QueueFileDialogAnswer(MakeFile(dir.File("row1.bin"), 0x100, 1));
        ASSERT_TRUE(wnd.Click(kRowOpenIds[0]));
        ASSERT_TRUE(wnd.Click(IDC_BTN_ADD));
        wnd.QueueFileDialogAnswer(MakeFile(dir.File("row2.bin"), 0x1100, 2));
        ASSERT_TRUE(wnd.Click(kRowOpenIds[1]));
        const std::filesystem::path outFolder = dir.Path() / "out";
        std::filesystem::create_directory(outFolder);
        const std::string strOut = Utf8FromPath(outFolder / "flash.bin");
        const Bytes earlier = {'o', 'l', 'd'};
        if (bEarlier) {
            WriteFile(strOut, earlier);
        }

        wnd.QueueFileDialogAnswer(strOut);
        ASSERT_TRUE(wnd.Click(IDC_BTN_OUTPUT));
        EXPECT_EQ(wnd.Messages(), std::vector<std::string>{texts::kMsgOutputCancelled});
        EXPECT_EQ(wnd.MessageKinds(), std::vector<MessageKind>{MessageKind::Error});
        EXPECT_EQ(wnd.GetDlgItemText(IDC_EDIT_OUTPUT_PATH), strOut);
        if (bEarlier) {
            EXPECT_EQ(FolderNames(outFolder), std::set<std::string>{"flash.bin"});
            EXPECT_EQ(ReadAll(strOut), earlier);
        } else {
            EXPECT_TRUE(FolderNames(outFolder).empty());
        }

        // The same build in a window that never cancels gives the image the next build writes.
        CHeadlessDialog fresh;
        fresh.Window().Retype(IDC_EDIT_SYSINFO_ADDR, "0x1000");
        fresh.Window().Retype(IDC_EDIT_SYSINFO_GAP, "0x100");
        fresh.Window().QueueFileDialogAnswer(dir.File("row1.bin"));
        ASSERT_TRUE(fresh.Window().Click(kRowOpenIds[0]));
        ASSERT_TRUE(fresh.Window().Click(IDC_BTN_ADD));
        fresh.Window().QueueFileDialogAnswer(dir.File("row2.bin"));
        ASSERT_TRUE(fresh.Window().Click(kRowOpenIds[1]));
        const std::string strFresh = dir.File("fresh.bin");
        fresh.Window().QueueFileDialogAnswer(strFresh);
        ASSERT_TRUE(fresh.Window().Click(IDC_BTN_OUTPUT));

        wnd.bCancel = false;
        wnd.QueueFileDialogAnswer(strOut);
        ASSERT_TRUE(wnd.Click(IDC_BTN_OUTPUT));
        EXPECT_EQ(wnd.Messages().back(), texts::kMsgOutputDone);
        EXPECT_EQ(ReadAll(strOut), ReadAll(strFresh));

        // A cancel that comes once the image is in place is told it came too late.
        std::filesystem::remove(PathFromUtf8(strOut));
        wnd.bCancelAfterWrite = true;
        wnd.QueueFileDialogAnswer(strOut);
        ASSERT_TRUE(wnd.Click(IDC_BTN_OUTPUT));
        EXPECT_EQ(wnd.Messages().back(), texts::kMsgOutputDoneBeforeCancel);
        EXPECT_EQ(ReadAll(strOut), ReadAll(strFresh));
        wnd.bCancelAfterWrite = false;
    }
}

}  // namespace
}  // namespace corva
