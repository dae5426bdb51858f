#include "core/image/RecordChecks.h"

#include <algorithm>
#include <cstring>

#include "core/base/Crc.h"
#include "core/image/RecordWording.h"

namespace corva {

namespace {

// Takes the bytes by value because it zeroes the CRC word in them; the caller's copy keeps the
// stored value for the comparison.
std::uint32_t ComputedCrc(const RecordSpec& spec, Bytes bytes)
{
    // With a span of 64, a CRC at offset 60 is covered and gets zeroed (64 <= 64), while one at
    // offset 64 lies behind the span and is left alone (68 > 64).
    if (spec.nCrcOffset + 4 <= spec.nCrcSpan) {
        std::fill_n(bytes.begin() + spec.nCrcOffset, 4, 0);
    }
    return spec.crc == CrcKind::Mpeg2 ? Crc32Mpeg2(bytes.data(), spec.nCrcSpan) : BlockCrc32(bytes.data(), spec.nCrcSpan);
}

}  // namespace

// Copies the bytes out because nPos need not be aligned. The range is not checked: the caller
// makes sure that nPos + 4 lies within bytes.
std::uint32_t WordIn(const Bytes& bytes, std::size_t nPos)
{
    std::uint32_t dwWord = 0;
    std::memcpy(&dwWord, bytes.data() + nPos, sizeof dwWord);
    return dwWord;
}

bool HasValidCrc(const RecordSpec& spec, const Bytes& bytes)
{
    return ComputedCrc(spec, bytes) == WordIn(bytes, spec.nCrcOffset);
}

std::optional<Bytes> CRecordInspector::ReadRecord(std::uint64_t nOffset, std::uint32_t nLength) const
{
    // Testing the offset first keeps the unsigned subtraction from wrapping: in an image of 100
    // bytes, offset 96 leaves 4, so an 8-byte record is turned away.
    if (nOffset > m_result.nImageLength || m_result.nImageLength - nOffset < nLength) {
        return std::nullopt;
    }
    Bytes bytes(nLength);
    if (m_source.ReadAt(nOffset, bytes.data(), nLength) != nLength) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<Bytes> CRecordInspector::InspectCopy(const RecordSpec& spec, int nCopy, std::uint64_t nOffset)
{
    const RecordPart part{spec.kind, nCopy};
    std::optional<Bytes> bytes = ReadRecord(nOffset, spec.nLength);
    if (!bytes) {
        AddCheck(part, CheckKind::InImage, false,
                 {CheckFinding::Outside, {nOffset, nOffset + spec.nLength, m_result.nImageLength}});
        return std::nullopt;
    }
    std::vector<InspectField> fields;
    for (const FieldSpec& field : spec.fields) {
        fields.push_back({field.pszName, Bytes(bytes->begin() + field.nOffset, bytes->begin() + field.nOffset + field.nLength)});
    }
    AddRecord(part, nOffset, spec.nLength, std::move(fields));

    const std::uint32_t dwStored = WordIn(*bytes, spec.nCrcOffset);
    const std::uint32_t dwComputed = ComputedCrc(spec, *bytes);
    AddCheck(part, CheckKind::Crc, dwStored == dwComputed, {CheckFinding::CrcMismatch, {dwStored, dwComputed}});

    if (!spec.fixedWords.empty()) {
        CheckDetail detail;
        for (const FixedWord& fixed : spec.fixedWords) {
            const std::uint32_t dwFound = WordIn(*bytes, fixed.nOffset);
            if (dwFound != fixed.dwValue) {
                detail = {CheckFinding::WordMismatch, {fixed.nOffset, dwFound, fixed.dwValue}};
                break;
            }
        }
        AddCheck(part, CheckKind::FixedWords, detail.finding == CheckFinding::None, detail);
    }
    if (spec.nFillFirst < spec.nFillEnd) {
        const auto itFirst = bytes->begin() + spec.nFillFirst;
        const auto itEnd = bytes->begin() + spec.nFillEnd;
        const auto itBad = std::find_if(itFirst, itEnd, [&](std::uint8_t b) { return b != spec.bFill; });
        AddCheck(part, CheckKind::FillBytes, itBad == itEnd,
                 itBad == itEnd ? CheckDetail{}
                                : CheckDetail{CheckFinding::ByteMismatch,
                                                {static_cast<unsigned long long>(itBad - bytes->begin()), *itBad, spec.bFill}});
    }
    return bytes;
}

void CRecordInspector::CompareCopies(const RecordSpec& spec, const Bytes& first, const Bytes& second)
{
    const auto mismatch = std::mismatch(first.begin(), first.end(), second.begin());
    const bool bSame = mismatch.first == first.end();
    AddCheck({spec.kind, RecordPart::kBoth}, CheckKind::Identical, bSame,
             {CheckFinding::CopiesDiffer, {static_cast<unsigned long long>(mismatch.first - first.begin())}});
}

void CRecordInspector::InspectPair(const RecordSpec& spec, std::uint64_t nFirst, std::uint64_t nSecond)
{
    const std::optional<Bytes> first = InspectCopy(spec, 1, nFirst);
    const std::optional<Bytes> second = InspectCopy(spec, 2, nSecond);
    if (first && second) {
        CompareCopies(spec, *first, *second);
    }
}

void CRecordInspector::AddRecord(const RecordPart& part, std::uint64_t nOffset, std::uint32_t nLength,
                                 std::vector<InspectField> fields)
{
    m_result.records.push_back({part, RecordPartName(part), nOffset, nLength, std::move(fields)});
}

void CRecordInspector::AddCheck(const RecordPart& subject, CheckKind kind, bool bPassed, const CheckDetail& detail)
{
    const CheckDetail found = bPassed ? CheckDetail{} : detail;
    m_result.checks.push_back({subject, kind, bPassed, found, RecordPartName(subject), CheckName(kind),
                               bPassed ? std::string() : CheckDetailText(found)});
}

}  // namespace corva
