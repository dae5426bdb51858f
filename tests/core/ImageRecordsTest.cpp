#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/MergeState.h"
#include "core/image/BurnImageHeader.h"
#include "core/image/Platforms.h"
#include "core/image/SysInfoBlock.h"
#include "core/image/SysInfoRecord.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CTempDir;
using test::MakeFile;
using test::PatternBytes;
using test::PutWord;
using test::WordAt;
using test::WriteFile;

// Places where nothing was laid come out as 0xFF, which is what lets the tests tell an untouched
// byte from a written one.
std::vector<std::uint8_t> Render(const CImageWriter& writer)
{
    std::vector<std::uint8_t> image;
    EXPECT_TRUE(writer.RenderToMemory(image, 7).Ok());
    return image;
}

TEST(ImageRecordsTest, SysInfoSlotsByAddressAndInterval)
{
    struct Case {
        std::uint32_t nAddr;
        std::uint32_t nGap;
        std::uint64_t nFirst;
        std::uint64_t nSecond;
    };
    // Address 0 and address 0x3C000 both give the fixed pair, whatever the gap. Another address is
    // the first slot itself, and the gap is added for the second; a gap of 0 then counts as
    // 0x20000, so 0x50000 gives 0x70000.
    const std::vector<Case> cases = {
        {0, 0, 0x3C000, 0x3E000},
        {0, 0x1000, 0x3C000, 0x3E000},
        {0x3C000, 0x5000, 0x3C000, 0x3E000},
        {0x50000, 0, 0x50000, 0x70000},
        {0x50000, 0x1000, 0x50000, 0x51000},
        // The second slot past 4 GiB stays there instead of wrapping into the image.
        {0xFFFFF000, 0x2000, 0xFFFFF000, 0x100001000},
    };
    for (const Case& c : cases) {
        const SysInfoSlots slots = SysInfoSlotsFor(c.nAddr, c.nGap);
        EXPECT_EQ(slots.nFirst, c.nFirst) << std::hex << c.nAddr << " " << c.nGap;
        EXPECT_EQ(slots.nSecond, c.nSecond) << std::hex << c.nAddr << " " << c.nGap;
    }
}

TEST(ImageRecordsTest, SysInfoBlockRowsByModeAndFastboot)
{
    struct Case {
        PackMode mode;
        std::uint32_t bFastboot;
        std::optional<int> firstRow;
    };
    // Normal mode starts at row 2 and CPU only at row 1, and fastboot moves either one row
    // further. MCU only has no such row, and neither has a value outside the modes.
    const std::vector<Case> cases = {
        {PackMode::Normal, 0, 2}, {PackMode::Normal, 1, 3},           {PackMode::CpuOnly, 0, 1},
        {PackMode::CpuOnly, 1, 2}, {PackMode::McuOnly, 0, std::nullopt}, {PackMode::McuOnly, 1, std::nullopt},
        {static_cast<PackMode>(-1), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SysInfoBlockFirstRow(c.mode, c.bFastboot), c.firstRow)
            << static_cast<int>(c.mode) << " fastboot " << c.bFastboot;
    }
}

// The framework makes a new fixture for each test, so each starts from the initial dialog state.
// Within one test the state carries over from case to case, so a loop must set again whatever it
// depends on.
struct CRecordFixture : ::testing::Test {
    CTempDir dir;
    MergeState st;

    CRecordFixture() { st.InitForDialog(); }

    // An entry is the row's lead word, offset and size. Entries past the new count keep what an
    // earlier call left there, and paths are not touched; a test sets those itself.
    void SetRows(const std::vector<FileEntry>& entries)
    {
        st.m_hdr.nFileCount = static_cast<std::uint32_t>(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            st.m_hdr.entries[i] = entries[i];
        }
    }
    // The build's description of the state, its row files opened as a build opens them; a file
    // that cannot be opened has none.
    BuildPlan Plan(ChipPlatform platform, std::uint64_t nImageLength)
    {
        BuildPlan plan{st.Settings(platform, PackMode::Normal), st.PlanRows(), nImageLength, st};
        for (PlanRow& row : plan.rows) {
            auto file = std::make_shared<CInputFile>();
            if (file->Open(row.strPath)) {
                row.file = file;
            }
        }
        return plan;
    }
    // Lays what the platform's table lays at one stage of a build.
    FailureText LayStage(ChipPlatform platform, RecordStage stage, CImageWriter& writer)
    {
        BuildPlan plan = Plan(platform, writer.ImageLength());
        // Records are laid in table order and the first failure ends the stage, so the records
        // after it are not laid.
        for (const IRecordType* pRecord : PlatformRecords(platform)) {
            if (pRecord->Stage() == stage) {
                if (FailureText failure = pRecord->Lay(plan, writer)) {
                    return failure;
                }
            }
        }
        return std::nullopt;
    }
    // On R200 the stage after the rows is the one that lays the SYSINFO record.
    FailureText LaySysInfoRecord(CImageWriter& writer) { return LayStage(ChipPlatform::R200, RecordStage::AfterRows, writer); }
};

TEST_F(CRecordFixture, ImageHeaderByPlatformCarriesNoStaleImageCrc)
{
    SetRows({{0x11111111, 0x200, 0x10}, {0x22222222, 0x210, 0x20}});
    st.m_hdr.dwImageLen = 0x230;
    st.m_hdr.dwImageCrc = 0xDEADBEEF;  // left by an earlier build

    std::vector<std::uint8_t> header(24 + 2 * 12);
    // The three zero words after the length are where a stale checksum would show, since the state
    // still holds 0xDEADBEEF.
    const std::vector<std::uint32_t> words = {kUpdfMagic, 2, 0x230, 0, 0, 0, 0x11111111, 0x200, 0x10, 0x22222222, 0x210, 0x20};
    for (std::size_t k = 0; k < words.size(); ++k) {
        PutWord(header, 4 * k, words[k]);
    }
    struct Case {
        ChipPlatform platform;
        // The header is 24 bytes plus 12 for each of the two rows, 48 in all. R200 lays it whole,
        // R220 starts at 24 and so lays just the row entries, and R260 starts at 48, which means
        // nothing is laid.
        std::size_t nFrom;  // first header byte laid
    };
    for (const Case& c : {Case{ChipPlatform::R200, 0}, Case{ChipPlatform::R220, 24}, Case{ChipPlatform::R260, header.size()}}) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        // The image is 32 bytes longer than the header, so a write past the header's end would
        // show as well.
        CImageWriter writer(80);
        ASSERT_FALSE(LayStage(c.platform, RecordStage::BeforeRows, writer).has_value());
        std::vector<std::uint8_t> expected(80, 0xFF);
        std::copy(header.begin() + static_cast<std::ptrdiff_t>(c.nFrom), header.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(c.nFrom));
        EXPECT_EQ(Render(writer), expected);
    }
}

TEST_F(CRecordFixture, BurnImageCopyIsFoundAtTheFirstMatchingMultipleOf4096)
{
    struct Case {
        const char* pszName;
        std::size_t nFileSize;
        std::vector<std::size_t> copies;
        std::optional<std::uint64_t> found;
    };
    const std::vector<Case> cases = {
        {"too short by one byte", 4127, {}, std::nullopt},
        {"exactly one copy's length", 4128, {4096}, 4096},
        {"copy at 8192 only", 8224, {8192}, 8192},
        {"first of two copies wins", 8224, {4096, 8192}, 4096},
        {"copy off the 4096 grid", 9000, {5000}, std::nullopt},
    };
    SetRows({{0, 0, 0}, {0, 0x3000, 0x40}});
    st.m_bFastboot = 1;
    st.m_dwFastbootWord28 = 0x28282828;
    st.m_dwFastbootWord32 = 0x32323232;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::uint8_t> bytes = PatternBytes(c.nFileSize, 3);
        for (std::size_t nPos : c.copies) {
            std::memcpy(bytes.data() + nPos, bytes.data(), 32);
        }
        st.m_strPath[0] = WriteFile(dir.File("image.bin"), bytes);
        CImageWriter writer(0x3040);
        const FailureText failure = LayStage(ChipPlatform::R260, RecordStage::AfterFirstRow, writer);
        if (!c.found) {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->strChinese, texts::kMsgBurnImageInvalid);
            EXPECT_EQ(failure->strCode, "burnimage-invalid");
            continue;
        }
        ASSERT_FALSE(failure.has_value());
        const std::vector<std::uint8_t> image = Render(writer);
        const auto nPos = static_cast<std::ptrdiff_t>(*c.found);
        // Both places carry the same block, and nothing else is laid.
        std::vector<std::uint8_t> expected(image.size(), 0xFF);
        std::copy(image.begin(), image.begin() + 32, expected.begin());
        std::copy(image.begin(), image.begin() + 32, expected.begin() + nPos);
        EXPECT_EQ(image, expected);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 16, image.begin()));
        EXPECT_EQ(WordAt(image, 16), 0x3000U);
        EXPECT_EQ(WordAt(image, 20), 0x28282828U);
        EXPECT_EQ(WordAt(image, 24), 0x32323232U);
        EXPECT_EQ(WordAt(image, 28), BlockCrc32(image.data(), 28));
    }
}

TEST_F(CRecordFixture, SysInfoRecordTakesTheFirstUpdateRowFromRow3On)
{
    const std::string strUpdateA = MakeFile(dir.File("a.bin"), 64, kUpdfMagic, 10);
    // Built from a different last argument than a.bin, so words taken from the wrong update file
    // do not match those expected.
    const std::string strUpdateB = MakeFile(dir.File("b.bin"), 64, kUpdfMagic, 20);
    const std::string strPlain = MakeFile(dir.File("c.bin"), 64, 0x01020304, 30);
    const auto bytesA = test::ReadAll(strUpdateA);

    struct Row {
        std::uint32_t dwLead;
        std::string strPath;
    };
    struct Case {
        const char* pszName;
        std::vector<Row> rows;
        std::optional<int> updateRow;  // index; nothing when none is taken
    };
    // The index is one less than the row number in the case's name. The later cases have three
    // rows, but the first left six in the table, two of them with the UPDF lead, so they also show
    // that the search stops at the row count.
    const std::vector<Case> cases = {
        {"rows 4 and 6 begin with UPDF: row 4", {{1, strPlain}, {2, strPlain}, {3, strPlain}, {kUpdfMagic, strUpdateA},
                                                 {5, strPlain}, {kUpdfMagic, strUpdateB}}, 3},
        {"rows 1 and 2 are never update rows", {{kUpdfMagic, strUpdateB}, {kUpdfMagic, strUpdateB}, {kUpdfMagic, strUpdateA}}, 2},
        {"three rows and none from row 3: zero", {{kUpdfMagic, strUpdateB}, {kUpdfMagic, strUpdateB}, {3, strPlain}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<FileEntry> entries;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            // Offset and size both tell the row: index 3 gives offset 0x300 and size 0x43, so a
            // field filled from the wrong row is noticed.
            entries.push_back({c.rows[i].dwLead, static_cast<std::uint32_t>(0x100 * i), 0x40 + static_cast<std::uint32_t>(i)});
            st.m_strPath[i] = c.rows[i].strPath;
        }
        SetRows(entries);
        // Filled with a value no case expects, so a zero found afterwards must have been written
        // by the record.
        st.m_sysInfo.dwUpdfWord12 = st.m_sysInfo.dwUpdfWord32 = st.m_sysInfo.dwUpdfOffset = 0x77777777;
        // The slots fall at 0x1000 and 0x1100. A record is 88 bytes, so the second ends at 0x1158,
        // inside the 0x1200 byte image.
        st.m_nSysInfoAddr = 0x1000;
        st.m_nSysInfoGap = 0x100;
        CImageWriter writer(0x1200);
        ASSERT_FALSE(LaySysInfoRecord(writer).has_value());

        const SysInfoRecord& rec = st.m_sysInfo;
        EXPECT_EQ(rec.dwUpdfWord12, c.updateRow ? WordAt(bytesA, 12) : 0U);
        EXPECT_EQ(rec.dwUpdfWord32, c.updateRow ? WordAt(bytesA, 32) : 0U);
        EXPECT_EQ(rec.dwUpdfOffset, c.updateRow ? 0x100U * static_cast<std::uint32_t>(*c.updateRow) : 0U);
        EXPECT_EQ(rec.dwRow2Offset, 0x100U);
        EXPECT_EQ(rec.dwRow2Size, 0x41U);
        EXPECT_EQ(rec.dwRow1Size, 0x40U);
        // The CRC covers the first 84 of the record's 88 bytes.
        EXPECT_EQ(rec.dwRecCrc, Crc32Mpeg2(&rec, 84));
        const std::vector<std::uint8_t> image = Render(writer);
        EXPECT_EQ(std::memcmp(image.data() + 0x1000, &rec, 88), 0);
        EXPECT_EQ(std::memcmp(image.data() + 0x1100, &rec, 88), 0);
    }
}

// Both rows carry the UPDF lead, yet neither may be taken, as the search starts at row 3. With
// fewer than three rows the other two update fields keep their earlier values, whereas three rows
// without a match set all of them to zero.
TEST_F(CRecordFixture, SysInfoRecordWithTwoRowsClearsOnlyTheSecondUpdateWord)
{
    SetRows({{kUpdfMagic, 0, 0x10}, {kUpdfMagic, 0x10, 0x20}});
    st.m_sysInfo.dwUpdfWord12 = st.m_sysInfo.dwUpdfWord32 = st.m_sysInfo.dwUpdfOffset = 0x77777777;
    // 0x3E058 is the fixed second slot at 0x3E000 plus the record's 88 bytes, so the image ends
    // exactly with that copy.
    CImageWriter writer(0x3E058);
    ASSERT_FALSE(LaySysInfoRecord(writer).has_value());
    EXPECT_EQ(st.m_sysInfo.dwUpdfWord32, 0U);
    EXPECT_EQ(st.m_sysInfo.dwUpdfWord12, 0x77777777U);
    EXPECT_EQ(st.m_sysInfo.dwUpdfOffset, 0x77777777U);
}

TEST_F(CRecordFixture, SysInfoRecordWithAMissingUpdateFileFailsAfterTheRowFields)
{
    SetRows({{1, 0, 0x10}, {2, 0x10, 0x20}, {kUpdfMagic, 0x30, 0x40}});
    st.m_strPath[2] = dir.File("gone.bin");
    CImageWriter writer(0x3E058);
    const FailureText failure = LaySysInfoRecord(writer);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->strChinese, FormatText(texts::kFmtNotExist, st.m_strPath[2].c_str()));
    EXPECT_EQ(st.m_sysInfo.dwRow2Offset, 0x10U);
    EXPECT_EQ(st.m_sysInfo.dwRow2Size, 0x20U);
    EXPECT_EQ(st.m_sysInfo.dwOne16, 1U);
    const std::vector<std::uint8_t> image = Render(writer);
    EXPECT_EQ(std::count(image.begin(), image.end(), 0xFF), static_cast<std::ptrdiff_t>(image.size()));
}

}  // namespace
}  // namespace corva
