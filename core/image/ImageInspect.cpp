/*
 * Finds the records a build lays into an image, decodes their fields and checks them, collecting
 * everything in one InspectResult. InspectImage chooses a record description and its two places by
 * platform, then has a CInspector append to the result's records and checks. The descriptions are
 * constant tables, so one routine decodes and checks every kind of copy. The image length in the
 * result bounds all record reads, so it has to be final before the first inspection runs. Records
 * that are looked for by content and not found leave no trace, while a record expected at a fixed
 * place fails a check when it lies outside.
 */
#include "core/image/ImageInspect.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

#include "core/image/Crc.h"
#include "core/image/ImageRecords.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva {

namespace {

enum class CrcKind { Mpeg2, Block };

// A slice of a record to show in the result. InspectCopy cuts it out without a bounds check, so
// nOffset + nLength must stay within the record's own length.
struct FieldSpec {
    const char* pszName;
    std::uint32_t nOffset;
    std::uint32_t nLength;
};

// A word that must hold one exact value in every copy; its four bytes must lie inside the record.
struct FixedWord {
    std::uint32_t nOffset;
    std::uint32_t dwValue;
};

// All that InspectCopy needs to know about a kind of record. The tables below fill it by position,
// so a member added or moved here has to be added or moved in each of them. The spans only point
// at their arrays, which therefore have to live as long as the program.
struct RecordSpec {
    const char* pszName;
    std::uint32_t nLength;
    std::span<const FieldSpec> fields;
    std::span<const FixedWord> fixedWords;
    // Bytes [nFillFirst, nFillEnd) all hold bFill; an empty range checks nothing.
    std::uint32_t nFillFirst;
    std::uint32_t nFillEnd;
    std::uint8_t bFill;
    CrcKind crc;
    // The CRC covers bytes [0, nCrcSpan) with its own word read as 0 where the span includes it.
    std::uint32_t nCrcSpan;
    std::uint32_t nCrcOffset;
};

constexpr FieldSpec kSysInfoRecordFields[] = {
    {"dwUpdfWord12", offsetof(SysInfoRecord, dwUpdfWord12), 4},
    {"dwRow2Offset", offsetof(SysInfoRecord, dwRow2Offset), 4},
    {"dwRow2Size", offsetof(SysInfoRecord, dwRow2Size), 4},
    {"dwUpdfWord32", offsetof(SysInfoRecord, dwUpdfWord32), 4},
    {"dwUpdfOffset", offsetof(SysInfoRecord, dwUpdfOffset), 4},
    {"dwRow1Size", offsetof(SysInfoRecord, dwRow1Size), 4},
    {"dwRecCrc", offsetof(SysInfoRecord, dwRecCrc), 4},
};
constexpr FixedWord kSysInfoRecordFixed[] = {
    {offsetof(SysInfoRecord, dwZero12), 0},
    {offsetof(SysInfoRecord, dwOne16), 1},
    {offsetof(SysInfoRecord, dwZero28), 0},
};
constexpr RecordSpec kSysInfoRecordSpec = {
    texts::kInspectSysInfoRecord, sizeof(SysInfoRecord), kSysInfoRecordFields, kSysInfoRecordFixed,
    offsetof(SysInfoRecord, abFill), offsetof(SysInfoRecord, dwRecCrc), 0xFF,
    CrcKind::Mpeg2, kSysInfoRecordCrcSpan, offsetof(SysInfoRecord, dwRecCrc),
};

constexpr FieldSpec kLoaderHeaderFields[] = {
    {"abHead", offsetof(LoaderHeader, abHead), 32},
    {"dwNextOffset", offsetof(LoaderHeader, dwNextOffset), 4},
    {"dwHdrCrc", offsetof(LoaderHeader, dwHdrCrc), 4},
};
// There are no fixed words here, so copies of this record get no fixed-word check. The CRC span is
// the whole record and so includes the CRC word itself, which ComputedCrc reads as 0.
constexpr RecordSpec kLoaderHeaderSpec = {
    texts::kInspectLoaderHeader, sizeof(LoaderHeader), kLoaderHeaderFields, {},
    offsetof(LoaderHeader, abFill), offsetof(LoaderHeader, dwHdrCrc), 0xFF,
    CrcKind::Block, sizeof(LoaderHeader), offsetof(LoaderHeader, dwHdrCrc),
};

// The four (offset, size) pairs list four consecutive rows, which rows depending on the mode and
// the fastboot import; numbered here by their place in the block.
constexpr FieldSpec kSysInfoBlockFields[] = {
    {"dwOffset1", 0, 4}, {"dwSize1", 4, 4}, {"dwOffset2", 8, 4}, {"dwSize2", 12, 4},
    {"dwOffset3", 16, 4}, {"dwSize3", 20, 4}, {"dwOffset4", 24, 4}, {"dwSize4", 28, 4},
    {"dwBlkCrc", offsetof(SysInfoBlock, dwBlkCrc), 4},
};
constexpr FixedWord kSysInfoBlockFixed[] = {
    {offsetof(SysInfoBlock, dwOne), 1},
};
constexpr RecordSpec kSysInfoBlockSpec = {
    texts::kInspectSysInfoBlock, sizeof(SysInfoBlock), kSysInfoBlockFields, kSysInfoBlockFixed,
    offsetof(SysInfoBlock, abZero), offsetof(SysInfoBlock, dwBlkCrc), 0x00,
    CrcKind::Block, kSysInfoBlockCrcSpan, offsetof(SysInfoBlock, dwBlkCrc),
};

constexpr FieldSpec kBurnImageHeaderFields[] = {
    {"abHead", offsetof(BurnImageHeader, abHead), 16},
    {"dwRow2Offset", offsetof(BurnImageHeader, dwRow2Offset), 4},
    {"dwFastbootWord28", offsetof(BurnImageHeader, dwFastbootWord28), 4},
    {"dwFastbootWord32", offsetof(BurnImageHeader, dwFastbootWord32), 4},
    {"dwHdrCrc28", offsetof(BurnImageHeader, dwHdrCrc28), 4},
};
// The empty fill range turns the fill check off. The CRC span stops right before the CRC word, so
// nothing is zeroed when the CRC is computed.
constexpr RecordSpec kBurnImageHeaderSpec = {
    texts::kInspectBurnImageHeader, sizeof(BurnImageHeader), kBurnImageHeaderFields, {},
    0, 0, 0x00,
    CrcKind::Block, offsetof(BurnImageHeader, dwHdrCrc28), offsetof(BurnImageHeader, dwHdrCrc28),
};

constexpr std::uint32_t kBurnImageCopyStep = 4096;
// A damaged copy of the BurnImage header must still be found to be reported; an unrelated block
// differs from the header in nearly all of its 32 bytes.
constexpr std::size_t kBurnImageMaxDamagedBytes = 4;
constexpr std::size_t kChecksumChunk = 1U << 20;

using Bytes = std::vector<std::uint8_t>;

// The copy works at unaligned positions and takes the bytes in the machine's own order. The caller
// must make sure that nPos + 4 does not exceed the size.
std::uint32_t WordIn(const Bytes& bytes, std::size_t nPos)
{
    std::uint32_t dwWord = 0;
    std::memcpy(&dwWord, bytes.data() + nPos, sizeof dwWord);
    return dwWord;
}

// The bytes come by value because the CRC word may be zeroed in them; the caller still needs the
// stored value afterwards. The vector must hold the whole record.
std::uint32_t ComputedCrc(const RecordSpec& spec, Bytes bytes)
{
    // Zeroes the CRC word only when all four of its bytes lie in the span. A word at 60 with a
    // span of 64 is zeroed, and with a span of 60 it is left alone because the CRC never reaches
    // it.
    if (spec.nCrcOffset + 4 <= spec.nCrcSpan) {
        std::fill_n(bytes.begin() + spec.nCrcOffset, 4, 0);
    }
    return spec.crc == CrcKind::Mpeg2 ? Crc32Mpeg2(bytes.data(), spec.nCrcSpan) : BlockCrc32(bytes.data(), spec.nCrcSpan);
}

// Used to probe for a record before deciding that it is there, so unlike InspectCopy it reports
// nothing.
bool HasValidCrc(const RecordSpec& spec, const Bytes& bytes)
{
    return ComputedCrc(spec, bytes) == WordIn(bytes, spec.nCrcOffset);
}

std::size_t CountDifferences(const Bytes& a, const Bytes& b)
{
    std::size_t nCount = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        nCount += a[i] != b[i] ? 1 : 0;
    }
    return nCount;
}

// Holds references only: the source and the result belong to the caller and must outlive it. Its
// methods append in the order they are called, which is the order of the records and checks in the
// result.
class CInspector {
public:
    CInspector(const IByteSource& source, InspectResult& result) : m_source(source), m_result(result) {}

    // Reads a whole record inside the image, or nothing.
    std::optional<Bytes> ReadRecord(std::uint64_t nOffset, std::uint32_t nLength) const
    {
        // Subtracting instead of adding keeps a huge offset from wrapping past the test. In an
        // image of 100 bytes, a record of 32 at offset 96 is refused because only 4 bytes remain.
        // The bound is the image length, not the file's, so a checksum word at the end of the file
        // is never read as part of a record.
        if (nOffset > m_result.nImageLength || m_result.nImageLength - nOffset < nLength) {
            return std::nullopt;
        }
        Bytes bytes(nLength);
        if (m_source.ReadAt(nOffset, bytes.data(), nLength) != nLength) {
            return std::nullopt;
        }
        return bytes;
    }

    // Decodes one copy of a record and checks it on its own; returns its bytes when it lies in the image.
    std::optional<Bytes> InspectCopy(const RecordSpec& spec, int nCopy, std::uint64_t nOffset)
    {
        const std::string strSubject = FormatText(texts::kFmtInspectCopy, spec.pszName, nCopy);
        std::optional<Bytes> bytes = ReadRecord(nOffset, spec.nLength);
        if (!bytes) {
            AddCheck(strSubject, texts::kInspectCheckInImage, false,
                     FormatText(texts::kFmtInspectOutside, static_cast<unsigned long long>(nOffset),
                                static_cast<unsigned long long>(nOffset + spec.nLength),
                                static_cast<unsigned long long>(m_result.nImageLength)));
            return std::nullopt;
        }
        InspectRecord record{strSubject, nOffset, spec.nLength, {}};
        for (const FieldSpec& field : spec.fields) {
            record.fields.push_back(
                {field.pszName, Bytes(bytes->begin() + field.nOffset, bytes->begin() + field.nOffset + field.nLength)});
        }
        // The record is listed before its checks run, so a damaged copy still shows its fields. A
        // copy that could not be read has a failed check but no record.
        m_result.records.push_back(std::move(record));

        const std::uint32_t dwStored = WordIn(*bytes, spec.nCrcOffset);
        const std::uint32_t dwComputed = ComputedCrc(spec, *bytes);
        AddCheck(strSubject, texts::kInspectCheckCrc, dwStored == dwComputed,
                 FormatText(texts::kFmtInspectCrcMismatch, dwStored, dwComputed));

        // One check stands for all fixed words. It stops at the first wrong one, and an empty
        // detail text is what marks it as passed.
        if (!spec.fixedWords.empty()) {
            std::string strDetail;
            for (const FixedWord& fixed : spec.fixedWords) {
                const std::uint32_t dwFound = WordIn(*bytes, fixed.nOffset);
                if (dwFound != fixed.dwValue) {
                    strDetail = FormatText(texts::kFmtInspectWordMismatch, fixed.nOffset, dwFound, fixed.dwValue);
                    break;
                }
            }
            AddCheck(strSubject, texts::kInspectCheckFixedWords, strDetail.empty(), strDetail);
        }
        if (spec.nFillFirst < spec.nFillEnd) {
            const auto itFirst = bytes->begin() + spec.nFillFirst;
            const auto itEnd = bytes->begin() + spec.nFillEnd;
            // The position reported counts from the start of the record, not of the fill: with a
            // fill starting at 40, a wrong third byte is reported as 42. itBad is read only when
            // it is not the end.
            const auto itBad = std::find_if(itFirst, itEnd, [&](std::uint8_t b) { return b != spec.bFill; });
            AddCheck(strSubject, texts::kInspectCheckFillBytes, itBad == itEnd,
                     itBad == itEnd ? std::string()
                                    : FormatText(texts::kFmtInspectByteMismatch,
                                                 static_cast<unsigned>(itBad - bytes->begin()), *itBad, spec.bFill));
        }
        return bytes;
    }

    void CompareCopies(const RecordSpec& spec, const Bytes& first, const Bytes& second)
    {
        // Walks second by the length of first, so second must not be shorter. Both come from the
        // same description and have the same length.
        const auto mismatch = std::mismatch(first.begin(), first.end(), second.begin());
        const bool bSame = mismatch.first == first.end();
        AddCheck(FormatText(texts::kFmtInspectCopies, spec.pszName), texts::kInspectCheckIdentical, bSame,
                 bSame ? std::string()
                       : FormatText(texts::kFmtInspectCopiesDiffer, static_cast<unsigned>(mismatch.first - first.begin())));
    }

    // The second copy is inspected even when the first is unreadable or damaged, so each gets its
    // own verdict; the comparison needs the bytes of both.
    void InspectPair(const RecordSpec& spec, std::uint64_t nFirst, std::uint64_t nSecond)
    {
        const std::optional<Bytes> first = InspectCopy(spec, 1, nFirst);
        const std::optional<Bytes> second = InspectCopy(spec, 2, nSecond);
        if (first && second) {
            CompareCopies(spec, *first, *second);
        }
    }

    // The rewritten BurnImage header sits at 0 and again at a multiple of 4096. It is taken as
    // present when either copy carries a valid CRC, so that a damage to one copy is reported.
    void InspectBurnImageHeader()
    {
        const RecordSpec& spec = kBurnImageHeaderSpec;
        const std::optional<Bytes> first = ReadRecord(0, spec.nLength);
        if (!first) {
            return;
        }
        const bool bFirstValid = HasValidCrc(spec, *first);
        std::optional<std::uint64_t> nSecondPos;
        // Starts one step in, so the header is not matched with itself, and takes the first match.
        // Without a match, every step of the image is read.
        for (std::uint64_t nPos = kBurnImageCopyStep; nPos + spec.nLength <= m_result.nImageLength; nPos += kBurnImageCopyStep) {
            const std::optional<Bytes> block = ReadRecord(nPos, spec.nLength);
            // A valid first copy vouches for a near match that may itself be damaged; otherwise
            // the match must carry a valid CRC. If one byte of the first copy is broken and an
            // intact copy lies at 8192, they differ in 1 byte and the copy is accepted. A block
            // that differs in 5 bytes is passed over.
            if (block && CountDifferences(*first, *block) <= kBurnImageMaxDamagedBytes &&
                (bFirstValid || HasValidCrc(spec, *block))) {
                nSecondPos = nPos;
                break;
            }
        }
        // Neither copy proves itself, so the image is taken to have no such header and no check
        // fails.
        if (!bFirstValid && !nSecondPos) {
            return;
        }
        InspectCopy(spec, 1, 0);
        // The first copy is valid if this point is reached without a second one, so the missing
        // copy is a real finding.
        if (!nSecondPos) {
            AddCheck(FormatText(texts::kFmtInspectCopies, spec.pszName), texts::kInspectCheckSecondCopy, false,
                     texts::kInspectNoSecondCopy);
            return;
        }
        if (const std::optional<Bytes> second = InspectCopy(spec, 2, *nSecondPos)) {
            CompareCopies(spec, *first, *second);
        }
    }

    // R200: the header at 0 records the image length. Row 1 normally covers it; the header is
    // taken as in view only when no record lies over it and its own file table agrees with it
    // (the last row it lists ends where it says the image ends), as the build lays it.
    void InspectImageLength(const std::vector<RecordPlace>& places)
    {
        const std::optional<Bytes> fixed = ReadRecord(0, kImageHeaderFixedBytes);
        if (!fixed || WordIn(*fixed, offsetof(ImageHeader, dwMagic)) != kUpdfMagic) {
            return;
        }
        const std::uint32_t nRows = WordIn(*fixed, offsetof(ImageHeader, nFileCount));
        // The count comes from the image and sizes the next read, so it is bounded first. A count
        // of 0 would also make the last entry below fall inside the fixed words.
        if (nRows < 1 || nRows > kMaxRows) {
            return;
        }
        // With 3 rows the header is 24 + 3 * 12 = 60 bytes long and the last entry starts at 48,
        // with its offset at 52 and its size at 56.
        const std::uint32_t nLength = kImageHeaderFixedBytes + nRows * sizeof(FileEntry);
        const std::optional<Bytes> header = ReadRecord(0, nLength);
        // A platform record laid over the header leaves no header to believe.
        const bool bCovered = std::any_of(places.begin(), places.end(),
                                          [&](const RecordPlace& place) { return place.nOffset < nLength; });
        if (!header || bCovered) {
            return;
        }
        const std::size_t nLastEntry = nLength - sizeof(FileEntry);
        // The sum is made in 64 bits, so an offset and size that run past 4 GiB cannot wrap round
        // and match dwImageLen by chance.
        const std::uint64_t nLastEnd = std::uint64_t{WordIn(*header, nLastEntry + offsetof(FileEntry, dwOffset))} +
                                       WordIn(*header, nLastEntry + offsetof(FileEntry, dwSize));
        const std::uint32_t dwImageLen = WordIn(*header, offsetof(ImageHeader, dwImageLen));
        // Disagreement means these bytes are not believed to be the header, so nothing is
        // reported. Only a header that agrees with itself is held against the file's length below.
        if (nLastEnd != dwImageLen) {
            return;
        }
        const auto Field = [&](const char* pszName, std::size_t nPos) {
            return InspectField{pszName, Bytes(header->begin() + static_cast<std::ptrdiff_t>(nPos),
                                               header->begin() + static_cast<std::ptrdiff_t>(nPos + 4))};
        };
        m_result.records.push_back({texts::kInspectImageHeader, 0, nLength,
                                    {Field("nFileCount", offsetof(ImageHeader, nFileCount)),
                                     Field("dwImageLen", offsetof(ImageHeader, dwImageLen))}});
        AddCheck(texts::kInspectImageHeader, texts::kInspectCheckLength, m_result.nFileLength == dwImageLen,
                 FormatText(texts::kFmtInspectLengthMismatch, static_cast<unsigned long long>(m_result.nFileLength),
                            static_cast<unsigned long long>(dwImageLen)));
    }

    // Streams the image through the CRC and compares the result with the word stored right after
    // it. InspectImage must already have taken those 4 bytes off the image length. A file of 2 MiB
    // + 4 bytes is read in two chunks, and the stored word is then read at 2097152.
    void InspectImageChecksum()
    {
        const std::uint64_t nLength = m_result.nImageLength;
        CBlockCrc32Stream crc;
        Bytes chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kChecksumChunk, nLength)));
        for (std::uint64_t nPos = 0; nPos < nLength;) {
            const std::size_t nWant = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), nLength - nPos));
            const std::size_t nGot = m_source.ReadAt(nPos, chunk.data(), nWant);
            // A CRC over part of the image would say nothing, so a short read ends the inspection
            // here, reporting the position where the bytes ran out.
            if (nGot != nWant) {
                AddCheck(texts::kInspectImageChecksum, texts::kInspectCheckInImage, false,
                         FormatText(texts::kFmtInspectReadShort, static_cast<unsigned long long>(nPos + nGot)));
                return;
            }
            crc.Update(chunk.data(), nGot);
            nPos += nGot;
        }
        Bytes stored(4);
        // Read straight from the source, because ReadRecord refuses everything beyond the image
        // length and this word begins exactly there.
        if (m_source.ReadAt(nLength, stored.data(), stored.size()) != stored.size()) {
            AddCheck(texts::kInspectImageChecksum, texts::kInspectCheckInImage, false,
                     FormatText(texts::kFmtInspectReadShort, static_cast<unsigned long long>(nLength)));
            return;
        }
        m_result.records.push_back({texts::kInspectImageChecksum, nLength, 4, {{"dwChecksum", stored}}});
        const std::uint32_t dwStored = WordIn(stored, 0);
        AddCheck(texts::kInspectImageChecksum, texts::kInspectCheckCrc, dwStored == crc.Value(),
                 FormatText(texts::kFmtInspectCrcMismatch, dwStored, crc.Value()));
    }

    // Callers may build the detail text whatever the outcome; it is dropped for a passed check, so
    // only failures carry one.
    void AddCheck(const std::string& strSubject, const char* pszName, bool bPassed, const std::string& strDetail)
    {
        m_result.checks.push_back({strSubject, pszName, bPassed, bPassed ? std::string() : strDetail});
    }

private:
    const IByteSource& m_source;
    InspectResult& m_result;
};

}  // namespace

std::uint32_t InspectField::Word() const
{
    std::uint32_t dwWord = 0;
    // A field shorter than a word leaves the remaining bytes 0, and a longer one, such as the 32
    // bytes of abHead, gives its first four. On a little-endian machine the bytes 34 12 read as
    // 0x1234.
    std::memcpy(&dwWord, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof dwWord));
    return dwWord;
}

// Also true when there are no checks at all, so an image in which nothing was recognised passes;
// look at the records to tell the two apart.
bool InspectResult::AllPassed() const
{
    return std::all_of(checks.begin(), checks.end(), [](const InspectCheck& check) { return check.bPassed; });
}

InspectResult InspectImage(const IByteSource& source, const InspectSettings& settings)
{
    InspectResult result;
    result.nFileLength = source.Length();
    result.nImageLength = result.nFileLength;
    CInspector inspector(source, result);

    // The platform record lies where the build places it for these settings.
    MergeState placement;
    placement.m_nSysInfoAddr = settings.nSysInfoAddr;
    placement.m_nSysInfoGap = settings.nSysInfoGap;
    const std::vector<RecordPlace> places = PlatformRecordPlaces(placement, settings.platform, settings.mode);
    const RecordSpec* pPlatformRecord = nullptr;
    switch (settings.platform) {
    case ChipPlatform::R200:
        pPlatformRecord = &kSysInfoRecordSpec;
        break;
    case ChipPlatform::R220:
        pPlatformRecord = &kLoaderHeaderSpec;
        break;
    case ChipPlatform::R260:
        pPlatformRecord = &kSysInfoBlockSpec;
        // Without this test the subtraction below would wrap for a file of 0 to 3 bytes and give
        // an enormous image length.
        if (result.nFileLength < 4) {
            inspector.AddCheck(texts::kInspectImageChecksum, texts::kInspectCheckInImage, false,
                               FormatText(texts::kFmtInspectNoChecksum, static_cast<unsigned long long>(result.nFileLength)));
            return result;
        }
        // The inspector sees the new length through its reference to the result. This has to come
        // before any of its methods runs, or the checksum word would count as image.
        result.nImageLength = result.nFileLength - 4;
        break;
    }
    if (settings.platform == ChipPlatform::R200) {
        inspector.InspectImageLength(places);
    }
    // Any number of places other than two skips the platform record without a failed check.
    if (pPlatformRecord && places.size() == 2) {
        inspector.InspectPair(*pPlatformRecord, places[0].nOffset, places[1].nOffset);
    }
    if (settings.platform == ChipPlatform::R260) {
        inspector.InspectBurnImageHeader();
        inspector.InspectImageChecksum();
    }
    return result;
}

}  // namespace corva
