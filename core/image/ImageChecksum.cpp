#include "core/image/ImageChecksum.h"

#include <algorithm>

#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/image/RecordChecks.h"
#include "core/image/RecordWording.h"

namespace corva {

namespace {

constexpr std::size_t kChecksumChunk = 1U << 20;

}  // namespace

std::vector<RecordMapPlace> CImageChecksumType::MapPlaces(const RecordSettings&, const RecordMapFacts& facts) const
{
    return {{{texts::kMapChecksum, facts.nImageLength, TrailingBytes(), {RecordKind::ImageChecksum}}, true}};
}

FailureText CImageChecksumType::Lay(BuildPlan&, CImageWriter& writer) const
{
    writer.AppendChecksum();
    return std::nullopt;
}

std::optional<std::uint32_t> CImageChecksumType::CrcOffset() const
{
    // The record is nothing but the CRC word, so it sits at the record's own start.
    return 0;
}

void CImageChecksumType::Inspect(CRecordInspector& inspector) const
{
    constexpr RecordPart kPart{RecordKind::ImageChecksum};
    if (inspector.FileLength() < TrailingBytes()) {
        inspector.AddCheck(kPart, CheckKind::InImage, false, {CheckFinding::NoChecksum, {inspector.FileLength()}});
        return;
    }
    const std::uint64_t nLength = inspector.ImageLength();
    CBlockCrc32Stream crc;
    Bytes chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kChecksumChunk, nLength)));
    for (std::uint64_t nPos = 0; nPos < nLength;) {
        const std::size_t nWant = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), nLength - nPos));
        const std::size_t nGot = inspector.Source().ReadAt(nPos, chunk.data(), nWant);
        if (nGot != nWant) {
            inspector.AddCheck(kPart, CheckKind::InImage, false, {CheckFinding::ReadShort, {nPos + nGot}});
            return;
        }
        crc.Update(chunk.data(), nGot);
        nPos += nGot;
    }
    Bytes stored(4);
    if (inspector.Source().ReadAt(nLength, stored.data(), stored.size()) != stored.size()) {
        inspector.AddCheck(kPart, CheckKind::InImage, false, {CheckFinding::ReadShort, {nLength}});
        return;
    }
    inspector.AddRecord(kPart, nLength, 4, {{"dwChecksum", stored}});
    const std::uint32_t dwStored = WordIn(stored, 0);
    inspector.AddCheck(kPart, CheckKind::Crc, dwStored == crc.Value(), {CheckFinding::CrcMismatch, {dwStored, crc.Value()}});
}

}  // namespace corva
