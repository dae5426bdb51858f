#include "core/image/BurnImageHeader.h"

#include <cstring>

#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/image/BuildPlan.h"
#include "core/image/RecordChecks.h"
#include "core/image/RecordWording.h"
#include "core/image/RecordedRows.h"

namespace corva {

namespace {

constexpr std::uint64_t kCopyStride = 4096;
// A damaged copy must still be found to be reported; an unrelated block differs from the header
// in nearly all of its 32 bytes.
constexpr std::size_t kMaxDamagedBytes = 4;

constexpr FieldSpec kFields[] = {
    {"abHead", offsetof(BurnImageHeader, abHead), 16},
    {"dwRow2Offset", offsetof(BurnImageHeader, dwRow2Offset), 4},
    {"dwFastbootWord28", offsetof(BurnImageHeader, dwFastbootWord28), 4},
    {"dwFastbootWord32", offsetof(BurnImageHeader, dwFastbootWord32), 4},
    {"dwHdrCrc28", offsetof(BurnImageHeader, dwHdrCrc28), 4},
};
constexpr RecordSpec kSpec = {
    RecordKind::BurnImageHeader, sizeof(BurnImageHeader), kFields, {},
    0, 0, 0x00,
    CrcKind::Block, offsetof(BurnImageHeader, dwHdrCrc28), offsetof(BurnImageHeader, dwHdrCrc28),
};

// Laid only with a fastboot file.
bool IsLaid(const RecordSettings& settings)
{
    return settings.bFastboot == 1;
}

std::size_t CountDifferences(const Bytes& a, const Bytes& b)
{
    std::size_t nCount = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        nCount += a[i] != b[i] ? 1 : 0;
    }
    return nCount;
}

RecordPlace CopyPlace(int nCopy, std::uint64_t nOffset)
{
    return {texts::kRecordBurnImage[static_cast<std::size_t>(nCopy - 1)], nOffset, sizeof(BurnImageHeader),
            RecordPart{kSpec.kind, nCopy}};
}

}  // namespace

std::optional<std::uint64_t> FindBurnImageCopy(const CInputFile& row1File)
{
    BurnImageHeader block{};
    if (row1File.ReadAt(0, &block, sizeof block) != sizeof block) {
        return std::nullopt;
    }
    const std::uint64_t nFileLength = row1File.GetLength();
    // The search starts at 4096 because offset 0 would match itself. The bound admits only
    // positions where a whole header fits: a file of 4128 bytes has one candidate, at 4096, and a
    // file of 4127 has none.
    for (std::uint64_t nPos = kCopyStride; nPos + sizeof block <= nFileLength; nPos += kCopyStride) {
        BurnImageHeader copy{};
        if (row1File.ReadAt(nPos, &copy, sizeof copy) == sizeof copy && std::memcmp(&copy, &block, sizeof block) == 0) {
            return nPos;
        }
    }
    return std::nullopt;
}

bool CBurnImageHeaderType::FindsCopyInRow1(const RecordSettings& settings) const
{
    return IsLaid(settings);
}

// The copies lie inside row 1's file, so the map shows them only once row 1 is loaded and the
// copy has been found there.
std::vector<RecordMapPlace> CBurnImageHeaderType::MapPlaces(const RecordSettings& settings, const RecordMapFacts& facts) const
{
    if (!IsLaid(settings) || !facts.row1Offset || !facts.burnImageCopyInRow1) {
        return {};
    }
    // The copy's position is relative to row 1's file, so the row's offset is added: a row at
    // 65536 with its copy at 8192 shows the second place at 73728.
    const std::uint64_t nRow1 = *facts.row1Offset;
    return {{CopyPlace(1, nRow1), false}, {CopyPlace(2, nRow1 + *facts.burnImageCopyInRow1), false}};
}

FailureText CBurnImageHeaderType::Lay(BuildPlan& plan, CImageWriter& writer) const
{
    if (!IsLaid(plan.settings)) {
        return std::nullopt;
    }
    const CInputFile& row1File = *plan.rows.at(0).file;
    BurnImageHeader block{};
    const std::string& strRow1 = plan.rows.at(0).strPath;
    if (row1File.ReadAt(0, &block, sizeof block) != sizeof block) {
        return MakeMessage(texts::kBurnImageShort, strRow1);
    }
    const std::optional<std::uint64_t> copyPos = FindBurnImageCopy(row1File);
    if (!copyPos) {
        return MakeMessage(texts::kBurnImageNoCopy, strRow1);
    }
    const std::array<std::uint64_t, 2> places = {0, *copyPos};
    for (int nCopy = 1; nCopy <= 2; ++nCopy) {
        const RecordPlace place = CopyPlace(nCopy, places[static_cast<std::size_t>(nCopy - 1)]);
        if (!writer.Contains(place.nOffset, place.nSize)) {
            return RecordOutsideImageText(place, writer.ImageLength());
        }
    }
    plan.burnImageCopyInRow1 = copyPos;
    block.dwRow2Offset = plan.Entry(1).dwOffset;
    block.dwFastbootWord28 = plan.settings.dwFastbootWord28;
    block.dwFastbootWord32 = plan.settings.dwFastbootWord32;
    block.dwHdrCrc28 = BlockCrc32(&block, offsetof(BurnImageHeader, dwHdrCrc28));
    LayTwice(writer, places, &block, sizeof block);
    return std::nullopt;
}

// The rewritten header sits at 0 and again at a multiple of 4096. It is taken as present when
// either copy carries a valid CRC, so that a damage to one copy is reported.
std::optional<std::uint32_t> CBurnImageHeaderType::CrcOffset() const
{
    return kSpec.nCrcOffset;
}

void CBurnImageHeaderType::Inspect(CRecordInspector& inspector) const
{
    const std::optional<Bytes> first = inspector.ReadRecord(0, kSpec.nLength);
    if (!first) {
        return;
    }
    const bool bFirstValid = HasValidCrc(kSpec, *first);
    std::optional<std::uint64_t> nSecondPos;
    for (std::uint64_t nPos = kCopyStride; nPos + kSpec.nLength <= inspector.ImageLength(); nPos += kCopyStride) {
        const std::optional<Bytes> block = inspector.ReadRecord(nPos, kSpec.nLength);
        if (block && CountDifferences(*first, *block) <= kMaxDamagedBytes && (bFirstValid || HasValidCrc(kSpec, *block))) {
            nSecondPos = nPos;
            break;
        }
    }
    if (!bFirstValid && !nSecondPos) {
        return;
    }
    inspector.InspectCopy(kSpec, 1, 0);
    if (!nSecondPos) {
        inspector.AddCheck({kSpec.kind, RecordPart::kBoth}, CheckKind::SecondCopy, false,
                           {CheckFinding::NoSecondCopy, {}});
        return;
    }
    if (const std::optional<Bytes> second = inspector.InspectCopy(kSpec, 2, *nSecondPos)) {
        inspector.CompareCopies(kSpec, *first, *second);
    }
}

// A header at byte 0 whose CRC holds says row 2 is a fastboot file, and where it starts.
void CBurnImageHeaderType::TellRows(CRecordedRows& rows) const
{
    const std::optional<BurnImageHeader> burn = rows.ReadAt<BurnImageHeader>(0);
    if (burn && BlockCrc32(&*burn, offsetof(BurnImageHeader, dwHdrCrc28)) == burn->dwHdrCrc28) {
        rows.TellFastboot();
        rows.Tell(2, burn->dwRow2Offset, std::nullopt, kSpec.kind);
    }
}

}  // namespace corva
