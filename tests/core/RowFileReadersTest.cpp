#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Sha256.h"
#include "core/files/FileIo.h"
#include "core/image/DecodedFile.h"
#include "core/image/RowFileFormat.h"
#include "tests/core/RecordFileFixtures.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CTempDir;
using test::PatternBytes;
using test::ReadAll;
using test::WriteFile;

using test::CElfBuilder;
using test::ElfSection;
using test::HexLine;
using test::kHexEnd;
using test::SLine;
using test::TextBytes;

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    std::optional<Message> failure;
    Bytes bytes;
    std::uint64_t nBase = 0;
    std::string strSourceSha256;
};

Decoded Decode(const CTempDir& dir, const std::string& strName, const Bytes& contents)
{
    const std::string strPath = WriteFile(dir.File(strName), contents);
    CInputFile source;
    EXPECT_TRUE(source.Open(strPath));
    DecodedFile out;
    Decoded result;
    result.failure = DecodeFile(RowFileFormatOfName(strName), source, strName, out);
    if (!result.failure) {
        result.bytes.resize(static_cast<std::size_t>(out.bytes.GetLength()));
        EXPECT_EQ(out.bytes.ReadAt(0, result.bytes.data(), result.bytes.size()), result.bytes.size());
        result.nBase = out.nBase;
        result.strSourceSha256 = out.strSourceSha256;
    }
    return result;
}

TEST(RowFileFormat, TheExtensionSaysWhatARowFileHoldsInAnyCase)
{
    const std::pair<const char*, RowFileFormat> kCases[] = {
        {"a/app.hex", RowFileFormat::IntelHex}, {"APP.IHEX", RowFileFormat::IntelHex}, {"x.srec", RowFileFormat::SRecord},
        {"x.S19", RowFileFormat::SRecord},      {"x.s28", RowFileFormat::SRecord},     {"x.s37", RowFileFormat::SRecord},
        {"x.Mot", RowFileFormat::SRecord},      {"fw.elf", RowFileFormat::Elf},        {"fw.AXF", RowFileFormat::Elf},
        {"fw.out", RowFileFormat::Elf},         {"fw.bin", RowFileFormat::Raw},        {"hex", RowFileFormat::Raw},
        {"fw.hex.bin", RowFileFormat::Raw},     {"fw.elf2", RowFileFormat::Raw},
    };
    for (const auto& [pszName, format] : kCases) {
        EXPECT_EQ(RowFileFormatOfName(pszName), format) << pszName;
    }
}

// Records in any order, with gaps between them and both kinds of HEX base, give the bytes from
// the lowest address on, 0xFF where no record gives one.
TEST(RowFileReaders, RecordsInAnyOrderGiveTheBytesFromTheLowestAddressWithGapsOfFF)
{
    const CTempDir dir;
    const std::string strHex = HexLine({0x02, 0x00, 0x00, 0x04, 0x00, 0x10}) +       // linear base 0x00100000
                               HexLine({0x02, 0x00, 0x12, 0x00, 0xC3, 0xD4}) +       // 0x00100012
                               HexLine({0x03, 0x00, 0x0E, 0x00, 0xA1, 0xA2, 0xA3}) + // 0x0010000E, a gap of 1 after
                               HexLine({0x04, 0x00, 0x00, 0x05, 0x08, 0x00, 0x00, 0x00}) +  // start address: no bytes
                               HexLine({0x02, 0x00, 0x00, 0x02, 0xFF, 0xF0}) +       // segment base 0xFFF00
                               HexLine({0x01, 0x00, 0x00, 0x00, 0x77}) +             // 0xFFF00, the lowest
                               "\n" + kHexEnd + "\n";
    Decoded hex = Decode(dir, "a.hex", TextBytes(strHex));
    ASSERT_FALSE(hex.failure) << hex.failure->strEnglish;
    EXPECT_EQ(hex.nBase, 0xFFF00U);
    ASSERT_EQ(hex.bytes.size(), 0x100014U - 0xFFF00);
    EXPECT_EQ(hex.bytes.front(), 0x77);
    EXPECT_EQ(hex.bytes[1], 0xFF);
    const std::size_t nAt = 0x10000E - 0xFFF00;
    EXPECT_EQ(Bytes(hex.bytes.begin() + static_cast<std::ptrdiff_t>(nAt), hex.bytes.end()),
              (Bytes{0xA1, 0xA2, 0xA3, 0xFF, 0xC3, 0xD4}));

    const std::string strSrec = SLine('0', {0x00, 0x00, 'h', 'i'}) + SLine('3', {0x00, 0x00, 0x01, 0x04, 0x55}) +
                                SLine('1', {0x01, 0x00, 0x11, 0x22}) + SLine('2', {0x00, 0x01, 0x02, 0x33}) +
                                SLine('5', {0x00, 0x03}) + SLine('9', {0x00, 0x00});
    Decoded srec = Decode(dir, "a.s19", TextBytes(strSrec));
    ASSERT_FALSE(srec.failure) << srec.failure->strEnglish;
    EXPECT_EQ(srec.nBase, 0x100U);
    EXPECT_EQ(srec.bytes, (Bytes{0x11, 0x22, 0x33, 0xFF, 0x55}));
    CSha256 sha;
    sha.Update(strSrec.data(), strSrec.size());
    EXPECT_EQ(srec.strSourceSha256, HexText(sha.Final()));
}

// What the image encoder writes reads back as the bytes it was given, at its base.
TEST(RowFileReaders, TheEncodersHexAndSRecordFilesReadBackAsTheirBytes)
{
    const CTempDir dir;
    const Bytes image = PatternBytes(70001, 7);
    for (const auto& [format, pszName] : {std::pair{ImageFormat::IntelHex, "i.hex"}, std::pair{ImageFormat::SRecord, "i.srec"}}) {
        const Decoded decoded = Decode(dir, pszName, test::EncodedImage(format, 0x0800FFF1, image));
        ASSERT_FALSE(decoded.failure) << decoded.failure->strEnglish;
        EXPECT_EQ(decoded.nBase, 0x0800FFF1U);
        EXPECT_TRUE(decoded.bytes == image) << pszName;
    }
}

// ELF in both classes and byte orders: allocated sections with contents, at the load address their
// segment gives, in address order; room without contents and sections not loaded are left out.
TEST(RowFileReaders, ElfGivesItsLoadedSectionsByLoadAddress)
{
    const CTempDir dir;
    const Bytes text = {1, 2, 3, 4, 5};
    const Bytes data = {0xD0, 0xD1};
    const std::vector<ElfSection> sections = {
        {1, 2, 0x20001000, data, 0x08000008},       // data copied from flash: placed at its load address
        {1, 6, 0x08000000, text, 0x08000000},       // text
        {8, 3, 0x20002000, Bytes(64, 0), 0x08000100},  // .bss: nothing in the file
        {1, 0, 0x00000000, {9, 9, 9}, 0},           // a comment, not loaded
    };
    for (const bool b64 : {false, true}) {
        for (const bool bBig : {false, true}) {
            SCOPED_TRACE(FormatText("%d-bit, %s endian", b64 ? 64 : 32, bBig ? "big" : "little"));
            const CElfBuilder elf(b64, bBig);
            const Decoded withSegments = Decode(dir, "fw.elf", elf.Build(sections, true));
            ASSERT_FALSE(withSegments.failure) << withSegments.failure->strEnglish;
            EXPECT_EQ(withSegments.nBase, 0x08000000U);
            EXPECT_EQ(withSegments.bytes, (Bytes{1, 2, 3, 4, 5, 0xFF, 0xFF, 0xFF, 0xD0, 0xD1}));
            // Without segments each section lies at its own address.
            const Decoded plain = Decode(dir, "fw.axf", elf.Build({sections[0], sections[3]}, false));
            ASSERT_FALSE(plain.failure) << plain.failure->strEnglish;
            EXPECT_EQ(plain.nBase, 0x20001000U);
            EXPECT_EQ(plain.bytes, data);
        }
    }
}

// A row file written anew under its name is decoded anew, even with the same length: the bytes
// kept from its load are never taken for another version's.
TEST(RowFileReaders, ARowFileWrittenAgainIsDecodedAgain)
{
    const CTempDir dir;
    const std::string strPath = dir.File("row.hex");
    const auto DecodedBytes = [&] {
        CInputFile file;
        EXPECT_TRUE(file.Open(strPath));
        std::string strSourceSha256;
        EXPECT_FALSE(DecodeRowFile(strPath, file, &strSourceSha256));
        Bytes bytes(static_cast<std::size_t>(file.GetLength()));
        EXPECT_EQ(file.ReadAt(0, bytes.data(), bytes.size()), bytes.size());
        return std::pair{bytes, strSourceSha256};
    };
    WriteFile(strPath, TextBytes(HexLine({0x02, 0x00, 0x00, 0x00, 0x11, 0x22}) + kHexEnd));
    const auto first = DecodedBytes();
    EXPECT_EQ(first.first, (Bytes{0x11, 0x22}));
    EXPECT_EQ(DecodedBytes(), first);
    WriteFile(strPath, TextBytes(HexLine({0x02, 0x00, 0x00, 0x00, 0x33, 0x44}) + kHexEnd));
    const auto second = DecodedBytes();
    EXPECT_EQ(second.first, (Bytes{0x33, 0x44}));
    EXPECT_NE(second.second, first.second);
}

struct ReaderErrorCase {
    const char* pszName;
    Bytes contents;
    const char* pszCode;
    const char* pszWhere;  // what the English message names: the line or the header
};

Bytes Cut(Bytes bytes, std::size_t nLength)
{
    bytes.resize(nLength);
    return bytes;
}

// Strict readers: each fault is refused with its code and names the line or the part of the header.
TEST(RowFileReaders, FaultsAreRefusedNamingTheLineOrTheHeader)
{
    const CTempDir dir;
    const std::string strData = HexLine({0x02, 0x00, 0x10, 0x00, 0xAA, 0xBB});
    std::string strBadSum = strData;
    strBadSum[strBadSum.size() - 2] = strBadSum[strBadSum.size() - 2] == '0' ? '1' : '0';
    const CElfBuilder elf32(false, false);
    const CElfBuilder elf64(true, true);
    const Bytes elfOk = elf32.Build({{1, 2, 0x1000, {1, 2, 3, 4}, 0x1000}}, true);
    const Bytes elf64Ok = elf64.Build({{1, 2, 0x1000, {1, 2, 3, 4}, 0x1000}}, false);
    Bytes elfBadClass = elfOk;
    elfBadClass[4] = 3;
    Bytes elfBadOrder = elfOk;
    elfBadOrder[5] = 0;
    // Section 1's offset, in the header after the null section's, points past the end.
    Bytes elfContentsPastEnd = elf64Ok;
    elf64.Put(elfContentsPastEnd, 64 + 4 + 64 + 24, 8, 0x10000);
    const ReaderErrorCase kCases[] = {
        {"c.hex", TextBytes(strData + strBadSum + kHexEnd), "records-checksum", "line 2: checksum"},
        {"c.hex", TextBytes(strData + "020010" + kHexEnd), "records-line-invalid", "line 2: not a valid record (it does not begin with ':')"},
        {"c.hex", TextBytes(strData + ":0200100G00\n" + kHexEnd), "records-line-invalid", "line 2: not a valid record (a character that is not a hex digit)"},
        {"c.hex", TextBytes(":0300100000AABB\n" + kHexEnd), "records-line-invalid", "line 1: not a valid record (its length does not match its byte count)"},
        {"c.hex", TextBytes(HexLine({0x00, 0x00, 0x00, 0x06}) + kHexEnd), "records-line-invalid", "line 1: not a valid record (an unknown record type)"},
        {"c.hex", TextBytes(HexLine({0x02, 0xFF, 0xFF, 0x00, 1, 2}) + kHexEnd), "records-line-invalid", "line 1: not a valid record (a data record crosses a 64 KiB boundary)"},
        {"c.hex", TextBytes(HexLine({0x01, 0x00, 0x00, 0x04, 0x08}) + kHexEnd), "records-line-invalid", "line 1: not a valid record (an address or end record of the wrong length)"},
        {"c.hex", TextBytes(strData + kHexEnd + strData), "records-line-invalid", "line 3: not a valid record (more after the end record)"},
        {"c.hex", TextBytes(":" + std::string(600, '0') + "\n"), "records-line-invalid", "line 1: not a valid record (longer than any record)"},
        {"c.hex", TextBytes(strData + "\n" + HexLine({0x01, 0x00, 0x20, 0x00, 0x11})), "records-no-end", "line 3: the file ends before its end record"},
        {"c.hex", TextBytes(strData + HexLine({0x04, 0x00, 0x0F, 0x00, 1, 2, 3, 4}) + kHexEnd), "records-overlap",
         "line 2: bytes 0x00000010-0x00000011 were already given"},
        {"c.hex", TextBytes(kHexEnd), "records-empty", "c.hex: the file describes no bytes"},
        {"c.srec", TextBytes(SLine('1', {0x00, 0x10, 1}) + "S1040010FFFF\r\n"), "records-checksum", "line 2: checksum 0xFF"},
        {"c.srec", TextBytes(SLine('1', {0x00, 0x10, 1}) + SLine('4', {0x00, 0x10, 1})), "records-line-invalid", "line 2: not a valid record (an unknown record type)"},
        {"c.srec", TextBytes("X" + SLine('1', {0x00, 0x10, 1})), "records-line-invalid", "line 1: not a valid record (it does not begin with 'S')"},
        {"c.srec", TextBytes(SLine('1', {0x00, 0x10, 1}) + SLine('5', {0x00, 0x02})), "records-line-invalid", "line 2: not a valid record (the record count disagrees"},
        {"c.srec", TextBytes(SLine('3', {0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3})), "records-past-4gib", "line 1: addresses past 4 GiB (0x100000000)"},
        {"c.srec", TextBytes(SLine('1', {0x00, 0x10, 1, 2}) + SLine('2', {0x00, 0x00, 0x11, 7})), "records-overlap", "line 2: bytes 0x00000011-0x00000011"},
        {"c.srec", TextBytes(SLine('1', {0x00, 0x10, 1}) + SLine('9', {0x00, 0x00}) + SLine('1', {0x00, 0x20, 1})), "records-line-invalid", "line 3: not a valid record (more after the end record)"},
        {"c.srec", TextBytes(SLine('3', {0x00, 0x00, 0x00, 0x00, 1}) + SLine('3', {0xFF, 0xFF, 0xFF, 0xFF, 1})), "records-too-wide", "from 0x00000000 to 0x100000000"},
        {"c.elf", Cut(elfOk, 40), "elf-truncated", "c.elf: the ELF header: cut off by the file's end (40 bytes)"},
        {"c.elf", Cut(elfOk, 10), "elf-truncated", "c.elf: the ELF header: cut off by the file's end (10 bytes)"},
        {"c.elf", TextBytes(strData), "elf-invalid", "c.elf: the ELF header: not an ELF file"},
        {"c.elf", elfBadClass, "elf-invalid", "the ELF header: neither 32-bit nor 64-bit"},
        {"c.elf", elfBadOrder, "elf-invalid", "the ELF header: an unknown byte order"},
        {"c.elf", Cut(elfOk, 60), "elf-truncated", "c.elf: program header 0: cut off by the file's end"},
        {"c.elf", elfContentsPastEnd, "elf-truncated", "c.elf: section 1's contents: cut off by the file's end"},
        {"c.elf", Cut(elf64Ok, elf64Ok.size() - 10), "elf-truncated", "c.elf: section header 1: cut off by the file's end"},
        {"c.elf", elf32.Build({{1, 2, 0x1000, {1, 2, 3, 4}, 0x1000}, {1, 2, 0x1002, {5}, 0x1002}}, false), "elf-overlap",
         "section 2 (0x00001002-0x00001002) overlaps section 1"},
        {"c.elf", elf64.Build({{1, 2, 0xFFFFFFFE, {1, 2, 3, 4}, 0}}, false), "elf-past-4gib", "section 1 ends past 4 GiB (0x100000001)"},
        {"c.elf", elf64.Build({{1, 0, 0x1000, {1, 2, 3, 4}, 0}}, false), "records-empty", "c.elf: the file describes no bytes"},
    };
    for (const ReaderErrorCase& c : kCases) {
        SCOPED_TRACE(std::string(c.pszName) + " " + c.pszWhere);
        const Decoded decoded = Decode(dir, c.pszName, c.contents);
        ASSERT_TRUE(decoded.failure);
        EXPECT_EQ(decoded.failure->strCode, c.pszCode);
        EXPECT_NE(decoded.failure->strEnglish.find(c.pszWhere), std::string::npos) << decoded.failure->strEnglish;
        EXPECT_FALSE(decoded.failure->strChinese.empty());
    }
}

}  // namespace
}  // namespace corva
