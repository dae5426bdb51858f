#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Crc.h"
#include "core/files/OsFile.h"
#include "core/image/RowSniff.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes TextBytes(const std::string& strText)
{
    return Bytes(strText.begin(), strText.end());
}

const std::string kHexText = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n";
const std::string kSRecordText = "S00600004844521B\nS1130000000102030405060708090A0B0C0D0E0F74\nS9030000FC\n";

Bytes ElfBytes()
{
    Bytes bytes = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
    bytes.resize(52, 0);
    return bytes;
}

// An UPDF header with two rows that fit the file, as an update file carries it.
Bytes UpdfImage(std::size_t nLength)
{
    Bytes bytes = test::PatternBytes(nLength, 7);
    const std::uint32_t dwHalf = static_cast<std::uint32_t>(nLength / 2);
    const std::uint32_t words[] = {0x46445055, 2, static_cast<std::uint32_t>(nLength), 0x1234, 0, 0,
                                   0x11111111, 0, dwHalf, 0x22222222, dwHalf, dwHalf};
    for (std::size_t i = 0; i < std::size(words); ++i) {
        test::PutWord(bytes, 4 * i, words[i]);
    }
    return bytes;
}

// A BurnImage header with its CRC at byte 0 and, when asked, the block CRC of the rest at the end,
// as an R260 image has them.
Bytes BurnImageFile(bool bTrailingChecksum)
{
    Bytes bytes = test::PatternBytes(0x2000, 9);
    test::PutWord(bytes, 28, BlockCrc32(bytes.data(), 28));
    if (bTrailingChecksum) {
        const std::uint32_t dwCrc = BlockCrc32(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        bytes.resize(bytes.size() + 4);
        test::PutWord(bytes, bytes.size() - 4, dwCrc);
    }
    return bytes;
}

Bytes FillWithLastByte(std::size_t nLength, std::uint8_t bFill, std::uint8_t bLast)
{
    Bytes bytes(nLength, bFill);
    bytes.back() = bLast;
    return bytes;
}

RowRole Role(ChipPlatform platform, int nRow, bool bUpdateRow = false)
{
    return {platform, PackMode::Normal, 0, 0, nRow, bUpdateRow};
}

struct SniffCase {
    const char* pszName;
    std::function<Bytes()> bytes;
    const char* pszFileName;
    RowRole role;
    std::vector<RowLook> expected;
};

TEST(RowSniffTest, FindsWhatARowFileCannotBeAndLeavesWhatThePlatformExpects)
{
    const RowRole row3 = Role(ChipPlatform::R200, 3);
    const std::vector<SniffCase> cases = {
        {"HEX under .bin", [] { return TextBytes(kHexText); }, "app.bin", row3, {RowLook::IntelHex}},
        {"HEX under .HEX", [] { return TextBytes(kHexText); }, "APP.HEX", row3, {}},
        {"HEX under .srec", [] { return TextBytes(kHexText); }, "app.srec", row3, {RowLook::IntelHex}},
        {"HEX after a byte-order mark", [] { return TextBytes("\xEF\xBB\xBF" + kHexText); }, "app", row3, {RowLook::IntelHex}},
        {"HEX with a bad checksum", [] { return TextBytes(":10000000000102030405060708090A0B0C0D0E0F77\n"); }, "app.bin", row3, {}},
        {"S-record under .bin", [] { return TextBytes(kSRecordText); }, "app.bin", row3, {RowLook::SRecord}},
        {"S-record under .s19", [] { return TextBytes(kSRecordText); }, "app.s19", row3, {}},
        {"S-record with a wrong count", [] { return TextBytes("S00700004844521B\n"); }, "app.bin", row3, {}},
        {"ELF under .bin", ElfBytes, "app.bin", row3, {RowLook::Elf}},
        {"ELF under .axf", ElfBytes, "app.axf", row3, {}},
        {"all 0xFF", [] { return Bytes(0x300, 0xFF); }, "a.bin", row3, {RowLook::AllFF}},
        {"all 0x00", [] { return Bytes(0x300, 0x00); }, "a.bin", row3, {RowLook::AllZero}},
        // Past the first block the whole-file read takes.
        {"0xFF but its last byte", [] { return FillWithLastByte((1U << 20) + 5, 0xFF, 0x00); }, "a.bin", row3, {}},
        {"0x00 but its last byte", [] { return FillWithLastByte((1U << 20) + 5, 0x00, 0x01); }, "a.bin", row3, {}},
        {"empty", [] { return Bytes(); }, "a.bin", row3, {}},
        {"update row with its header", [] { return UpdfImage(0x100); }, "upd.bin", Role(ChipPlatform::R200, 3, true), {}},
        {"UPDF header in another row", [] { return UpdfImage(0x100); }, "upd.bin", Role(ChipPlatform::R200, 2), {RowLook::R200Header}},
        {"UPDF header longer than the file", [] { Bytes b = UpdfImage(0x100); b.resize(0xF0); return b; }, "upd.bin", row3, {}},
        {"update row shorter than its words", [] { return TextBytes("UPDF0123456789abcdef"); }, "upd.bin",
         Role(ChipPlatform::R200, 3, true), {RowLook::TooShort}},
        {"R220 row 1 shorter than the loader head", [] { return test::PatternBytes(20, 3); }, "boot.bin", Role(ChipPlatform::R220, 1),
         {RowLook::TooShort}},
        {"R220 row 2 of the same length", [] { return test::PatternBytes(20, 3); }, "app.bin", Role(ChipPlatform::R220, 2), {}},
        {"BurnImage header and image checksum", [] { return BurnImageFile(true); }, "img.bin", Role(ChipPlatform::R260, 3),
         {RowLook::R260Checksum}},
        {"the same as R260's row 1", [] { return BurnImageFile(true); }, "img.bin", Role(ChipPlatform::R260, 1), {}},
        {"BurnImage header without the checksum", [] { return BurnImageFile(false); }, "img.bin", Role(ChipPlatform::R260, 3), {}},
    };
    const test::CTempDir dir;
    for (const SniffCase& c : cases) {
        const std::string strPath = test::WriteFile(dir.File(c.pszFileName), c.bytes());
        CInputFile file;
        ASSERT_TRUE(file.Open(strPath)) << c.pszName;
        std::vector<RowLook> looks;
        for (const RowFinding& finding : SniffRowFile(file, strPath, c.role)) {
            looks.push_back(finding.look);
        }
        EXPECT_EQ(looks, c.expected) << c.pszName;
    }
}

TEST(RowSniffTest, TooShortNamesTheBytesTheBuildReads)
{
    const test::CTempDir dir;
    const struct {
        RowRole role;
        std::uint64_t nRead;
    } cases[] = {{Role(ChipPlatform::R200, 4, true), 36}, {Role(ChipPlatform::R220, 1), 32}};
    for (const auto& c : cases) {
        const std::string strPath = test::WriteFile(dir.File("short.bin"), TextBytes("UPDF0123"));
        CInputFile file;
        ASSERT_TRUE(file.Open(strPath));
        const std::vector<RowFinding> findings = SniffRowFile(file, strPath, c.role);
        ASSERT_EQ(findings.size(), 1U);
        EXPECT_EQ(findings[0].look, RowLook::TooShort);
        EXPECT_EQ(findings[0].nFirst, c.nRead);
    }
}

}  // namespace
}  // namespace corva

namespace corva {
namespace {

std::vector<std::string> Codes(const std::vector<Message>& messages)
{
    std::vector<std::string> codes;
    for (const Message& message : messages) {
        codes.push_back(message.strCode);
    }
    return codes;
}

// The logic keeps what a sniff found for as long as the file and its row's place stay the same.
TEST(RowSniffTest, TheLogicSniffsAFileAgainOnlyWhenItOrItsPlaceChanged)
{
    const test::CTempDir dir;
    test::CDialogHarness h;
    h.Configure(ChipPlatform::R200, PackMode::Normal);
    ASSERT_TRUE(h.Open(0, test::MakeFile(dir.File("boot.bin"), 0x100, 0x11223344)));
    const std::string strRow2 = test::WriteFile(dir.File("erased.bin"), Bytes(0x200, 0xFF));
    ASSERT_TRUE(h.AddAndOpen(strRow2));
    EXPECT_EQ(Codes(h.logic.RowFileNotes()), std::vector<std::string>({"row-all-ff"}));
    const std::uint64_t nReads = os::ReadCount();
    EXPECT_EQ(Codes(h.logic.RowFileNotes()), std::vector<std::string>({"row-all-ff"}));
    EXPECT_EQ(nReads, os::ReadCount());

    // Programmed since, the same file under the same name.
    Bytes programmed(0x200, 0xFF);
    programmed[0x1FF] = 0x42;
    test::WriteFile(strRow2, programmed);
    std::filesystem::last_write_time(strRow2, std::filesystem::last_write_time(strRow2) + std::chrono::seconds(2));
    EXPECT_TRUE(h.logic.RowFileNotes().empty());
}

}  // namespace
}  // namespace corva
