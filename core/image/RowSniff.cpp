#include "core/image/RowSniff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "core/base/CaseFold.h"
#include "core/base/Crc.h"
#include "core/image/ImageHeader.h"
#include "core/image/LoaderHeader.h"
#include "core/image/BurnImageHeader.h"
#include "core/image/SysInfoBlock.h"
#include "core/image/SysInfoRecord.h"

namespace corva {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Longer than the longest first line of an Intel HEX or S-record file, with a byte-order mark.
constexpr std::size_t kPrefixBytes = 1024;
constexpr std::size_t kFillBlock = std::size_t{1} << 20;
constexpr std::uint64_t kLoaderHeaderCopy = 4096;
// What the build reads from an R200 update file: the words at 12 and 32.
constexpr std::uint64_t kUpdateFileRead = 36;
// The R200 slots when the SYSINFO fields are left as they come.
constexpr std::uint32_t kDefaultSysInfoAddr = 0;

std::optional<Bytes> ReadExactly(const CInputFile& file, std::uint64_t nPos, std::size_t nCount)
{
    if (nPos + nCount > file.GetLength()) {
        return std::nullopt;
    }
    Bytes bytes(nCount);
    if (file.ReadAt(nPos, bytes.data(), nCount) != nCount) {
        return std::nullopt;
    }
    return bytes;
}

template <typename Record>
std::optional<Record> ReadRecordAt(const CInputFile& file, std::uint64_t nPos)
{
    const std::optional<Bytes> bytes = ReadExactly(file, nPos, sizeof(Record));
    if (!bytes) {
        return std::nullopt;
    }
    Record record;
    std::memcpy(&record, bytes->data(), sizeof record);
    return record;
}

// Each byte equals the one after it: memcmp over the bytes shifted by one runs at memory speed.
bool AllBytesAre(std::span<const std::uint8_t> bytes, std::uint8_t bValue)
{
    return bytes.empty() || (bytes[0] == bValue && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// The header's counts and places agree with each other and with the file: one to eight rows,
// each inside the image the header says, which the file holds.
bool IsPlausibleImageHeader(const ImageHeader& hdr, std::uint64_t nFileLength)
{
    if (hdr.dwMagic != kUpdfMagic || hdr.nFileCount < 1 || hdr.nFileCount > kMaxRows || hdr.dwReserved1 != 0 ||
        hdr.dwReserved2 != 0 || hdr.dwImageLen > nFileLength ||
        hdr.dwImageLen < kImageHeaderFixedBytes + sizeof(FileEntry) * hdr.nFileCount) {
        return false;
    }
    return std::all_of(hdr.entries.begin(), hdr.entries.begin() + hdr.nFileCount, [&](const FileEntry& entry) {
        return entry.dwSize != 0 && std::uint64_t{entry.dwOffset} + entry.dwSize <= hdr.dwImageLen;
    });
}

bool IsSysInfoRecord(const SysInfoRecord& rec)
{
    return rec.dwZero12 == 0 && rec.dwOne16 == 1 && rec.dwZero28 == 0 && AllBytesAre(rec.abFill, 0xFF) &&
           Crc32Mpeg2(&rec, kSysInfoRecordCrcSpan) == rec.dwRecCrc;
}

bool IsLoaderHeader(const LoaderHeader& hdr)
{
    return AllBytesAre(hdr.abFill, 0xFF) && LoaderHeaderCrcHolds(hdr);
}

bool IsSysInfoBlock(const SysInfoBlock& blk)
{
    return blk.dwOne == 1 && AllBytesAre(blk.abZero, 0) && BlockCrc32(&blk, kSysInfoBlockCrcSpan) == blk.dwBlkCrc;
}

// Both copies of a record at their places, each checking out on its own, and the same bytes.
template <typename Record>
bool HasRecordPair(const CInputFile& file, std::uint64_t nFirst, std::uint64_t nSecond, bool (*pIsRecord)(const Record&))
{
    const std::optional<Record> first = ReadRecordAt<Record>(file, nFirst);
    const std::optional<Record> second = ReadRecordAt<Record>(file, nSecond);
    return first && second && pIsRecord(*first) && pIsRecord(*second) &&
           std::memcmp(&*first, &*second, sizeof(Record)) == 0;
}

// The block CRC of all but the last four bytes equals them.
bool TrailingChecksumMatches(const CInputFile& file)
{
    const std::uint64_t nLength = file.GetLength();
    if (nLength < 4) {
        return false;
    }
    const std::uint64_t nImage = nLength - 4;
    CBlockCrc32Stream crc;
    Bytes block(static_cast<std::size_t>(std::min<std::uint64_t>(kFillBlock, nImage)));
    for (std::uint64_t nPos = 0; nPos < nImage;) {
        const std::size_t nWant = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), nImage - nPos));
        if (file.ReadAt(nPos, block.data(), nWant) != nWant) {
            return false;
        }
        crc.Update(block.data(), nWant);
        nPos += nWant;
    }
    std::uint32_t dwStored = 0;
    return file.ReadAt(nImage, &dwStored, sizeof dwStored) == sizeof dwStored && dwStored == crc.Value();
}

void SniffImageRecords(const CInputFile& file, const RowRole& role, std::vector<RowFinding>& findings)
{
    const std::uint64_t nLength = file.GetLength();
    // The update file is an image header by design; its SYSINFO copies belong to it as well.
    const bool bR200Expected = role.bUpdateRow;
    if (!bR200Expected) {
        if (const auto hdr = ReadRecordAt<ImageHeader>(file, 0); hdr && IsPlausibleImageHeader(*hdr, nLength)) {
            findings.push_back({RowLook::R200Header, hdr->nFileCount});
        }
        // The default slots, and the ones this build's fields give.
        std::vector<SysInfoSlots> slots = {SysInfoSlotsFor(kDefaultSysInfoAddr, 0)};
        if (role.platform == ChipPlatform::R200) {
            slots.push_back(SysInfoSlotsFor(role.nSysInfoAddr, role.nSysInfoGap));
        }
        for (const SysInfoSlots& slot : slots) {
            if (HasRecordPair<SysInfoRecord>(file, slot.nFirst, slot.nSecond, IsSysInfoRecord)) {
                findings.push_back({RowLook::R200SysInfo, slot.nFirst, slot.nSecond});
                break;
            }
        }
    }
    if (HasRecordPair<LoaderHeader>(file, 0, kLoaderHeaderCopy, IsLoaderHeader)) {
        findings.push_back({RowLook::R220Loader, 0, kLoaderHeaderCopy});
    }
    // An R260 block lies where the fields put it; only this build's fields say where that is.
    if (role.platform == ChipPlatform::R260 && role.mode != PackMode::McuOnly) {
        const std::uint64_t nFirst = role.nSysInfoAddr;
        const std::uint64_t nSecond = nFirst + role.nSysInfoGap;
        if (HasRecordPair<SysInfoBlock>(file, nFirst, nSecond, IsSysInfoBlock)) {
            findings.push_back({RowLook::R260SysInfo, nFirst, nSecond});
        }
    }
    // R260's row 1 carries its BurnImage header by design; elsewhere a valid one is the cheap test
    // before the whole file's checksum is taken.
    const bool bBurnImageExpected = role.platform == ChipPlatform::R260 && role.nRow == 1;
    if (!bBurnImageExpected) {
        const auto hdr = ReadRecordAt<BurnImageHeader>(file, 0);
        if (hdr && BlockCrc32(&*hdr, offsetof(BurnImageHeader, dwHdrCrc28)) == hdr->dwHdrCrc28 &&
            nLength > sizeof(BurnImageHeader) + 4 && TrailingChecksumMatches(file)) {
            findings.push_back({RowLook::R260Checksum});
        }
    }
}

bool IsHexDigit(std::uint8_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

std::uint8_t HexValue(std::uint8_t ch)
{
    return static_cast<std::uint8_t>(ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10);
}

// The bytes the hex digits of a line spell, or nothing when the line holds anything else.
std::optional<Bytes> LineBytes(std::span<const std::uint8_t> digits)
{
    if (digits.empty() || digits.size() % 2 != 0 || !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(HexValue(digits[i]) << 4 | HexValue(digits[i + 1])));
    }
    return bytes;
}

unsigned ByteSum(const Bytes& bytes)
{
    unsigned nSum = 0;
    for (std::uint8_t b : bytes) {
        nSum += b;
    }
    return nSum & 0xFF;
}

// The first line, after a byte-order mark and blank lines; cut at the end of the prefix.
std::span<const std::uint8_t> FirstLine(const Bytes& prefix)
{
    std::size_t nBegin = prefix.size() >= 3 && prefix[0] == 0xEF && prefix[1] == 0xBB && prefix[2] == 0xBF ? 3 : 0;
    while (nBegin < prefix.size() && (prefix[nBegin] == '\r' || prefix[nBegin] == '\n' || prefix[nBegin] == ' ')) {
        ++nBegin;
    }
    std::size_t nEnd = nBegin;
    while (nEnd < prefix.size() && prefix[nEnd] != '\r' && prefix[nEnd] != '\n') {
        ++nEnd;
    }
    return std::span<const std::uint8_t>(prefix).subspan(nBegin, nEnd - nBegin);
}

// ":" count, address, type, data, checksum: the count agrees with the line, the bytes sum to 0.
bool IsIntelHexRecord(std::span<const std::uint8_t> line)
{
    if (line.size() < 11 || line[0] != ':') {
        return false;
    }
    const std::optional<Bytes> bytes = LineBytes(line.subspan(1));
    return bytes && bytes->size() == std::size_t{(*bytes)[0]} + 5 && (*bytes)[3] <= 5 && ByteSum(*bytes) == 0;
}

// "S", type, count, address, data, checksum: the count agrees with the line, the bytes after the
// type sum to 0xFF.
bool IsSRecord(std::span<const std::uint8_t> line)
{
    if (line.size() < 10 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || line[1] == '4') {
        return false;
    }
    const std::optional<Bytes> bytes = LineBytes(line.subspan(2));
    return bytes && bytes->size() == std::size_t{(*bytes)[0]} + 1 && ByteSum(*bytes) == 0xFF;
}

bool IsElf(const Bytes& prefix)
{
    return prefix.size() >= 4 && prefix[0] == 0x7F && prefix[1] == 'E' && prefix[2] == 'L' && prefix[3] == 'F';
}

// The endings under which a row is read as what it is, not as raw bytes.
bool NameSays(const std::string& strPath, RowLook look)
{
    static constexpr std::string_view kHex[] = {".hex", ".ihex"};
    static constexpr std::string_view kSRecord[] = {".srec", ".s19", ".s28", ".s37", ".mot"};
    static constexpr std::string_view kElf[] = {".elf", ".axf", ".out"};
    std::span<const std::string_view> endings;
    switch (look) {
    case RowLook::IntelHex:
        endings = kHex;
        break;
    case RowLook::SRecord:
        endings = kSRecord;
        break;
    case RowLook::Elf:
        endings = kElf;
        break;
    default:
        return false;
    }
    const std::string strName = CaseFolded(FileNameOf(strPath));
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) { return strName.ends_with(ending); });
}

void SniffContentFormat(const CInputFile& file, const std::string& strPath, std::vector<RowFinding>& findings)
{
    Bytes prefix(static_cast<std::size_t>(std::min<std::uint64_t>(kPrefixBytes, file.GetLength())));
    prefix.resize(file.ReadAt(0, prefix.data(), prefix.size()));
    const std::span<const std::uint8_t> line = FirstLine(prefix);
    std::optional<RowLook> look;
    if (IsElf(prefix)) {
        look = RowLook::Elf;
    } else if (IsIntelHexRecord(line)) {
        look = RowLook::IntelHex;
    } else if (IsSRecord(line)) {
        look = RowLook::SRecord;
    }
    if (look && !NameSays(strPath, *look)) {
        findings.push_back({*look});
    }
}

// Read block by block, stopping at the first block that holds both another byte than 0xFF and
// another than 0x00.
void SniffFill(const CInputFile& file, std::vector<RowFinding>& findings)
{
    const std::uint64_t nLength = file.GetLength();
    if (nLength == 0) {
        return;
    }
    bool bAllFF = true;
    bool bAllZero = true;
    Bytes block(static_cast<std::size_t>(std::min<std::uint64_t>(kFillBlock, nLength)));
    for (std::uint64_t nPos = 0; nPos < nLength && (bAllFF || bAllZero);) {
        const std::size_t nWant = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), nLength - nPos));
        const std::size_t nGot = file.ReadAt(nPos, block.data(), nWant);
        if (nGot == 0) {
            return;
        }
        const std::span<const std::uint8_t> got(block.data(), nGot);
        bAllFF = bAllFF && AllBytesAre(got, 0xFF);
        bAllZero = bAllZero && AllBytesAre(got, 0x00);
        nPos += nGot;
    }
    if (bAllFF) {
        findings.push_back({RowLook::AllFF});
    } else if (bAllZero) {
        findings.push_back({RowLook::AllZero});
    }
}

// The records the build reads out of a row's file rather than copying it.
void SniffLength(const CInputFile& file, const RowRole& role, std::vector<RowFinding>& findings)
{
    std::uint64_t nRead = 0;
    if (role.bUpdateRow) {
        nRead = kUpdateFileRead;
    } else if (role.platform == ChipPlatform::R220 && role.nRow == 1) {
        nRead = sizeof(LoaderHeader::abHead);
    }
    if (file.GetLength() < nRead) {
        findings.push_back({RowLook::TooShort, nRead});
    }
}

}  // namespace

std::vector<RowFinding> SniffRowFile(const CInputFile& file, const std::string& strPath, const RowRole& role)
{
    std::vector<RowFinding> findings;
    SniffLength(file, role, findings);
    SniffContentFormat(file, strPath, findings);
    SniffImageRecords(file, role, findings);
    SniffFill(file, findings);
    return findings;
}

}  // namespace corva
