/*
 * Reads record copies out of an image, decodes them as a RecordSpec describes, and appends the
 * findings to the InspectResult the inspector was given. InspectPair runs InspectCopy for each
 * copy and then CompareCopies, and they report through AddCheck. A failure becomes a failed check
 * and does not stop the inspection. The image length in that same result bounds the reads, so it
 * has to be set before the first record is read.
 */
#include "core/image/RecordChecks.h"

#include <algorithm>
#include <cstring>

#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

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
    const std::string strSubject = CopyReportName(spec.pszName, nCopy);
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
    // The decoded record goes in before the checks run, so a copy with a bad CRC still shows its
    // fields.
    m_result.records.push_back(std::move(record));

    const std::uint32_t dwStored = WordIn(*bytes, spec.nCrcOffset);
    const std::uint32_t dwComputed = ComputedCrc(spec, *bytes);
    AddCheck(strSubject, texts::kInspectCheckCrc, dwStored == dwComputed,
             FormatText(texts::kFmtInspectCrcMismatch, dwStored, dwComputed));

    if (!spec.fixedWords.empty()) {
        std::string strDetail;
        // Stops at the first wrong word; an empty strDetail after the loop means that all of them
        // matched.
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
        const auto itBad = std::find_if(itFirst, itEnd, [&](std::uint8_t b) { return b != spec.bFill; });
        AddCheck(strSubject, texts::kInspectCheckFillBytes, itBad == itEnd,
                 itBad == itEnd ? std::string()
                                : FormatText(texts::kFmtInspectByteMismatch, static_cast<unsigned>(itBad - bytes->begin()),
                                             *itBad, spec.bFill));
    }
    return bytes;
}

void CRecordInspector::CompareCopies(const RecordSpec& spec, const Bytes& first, const Bytes& second)
{
    // Walks the length of first, so second must be at least as long; InspectPair reads both with
    // the same spec.nLength.
    const auto mismatch = std::mismatch(first.begin(), first.end(), second.begin());
    const bool bSame = mismatch.first == first.end();
    AddCheck(FormatText(texts::kFmtInspectCopies, spec.pszName), texts::kInspectCheckIdentical, bSame,
             bSame ? std::string()
                   : FormatText(texts::kFmtInspectCopiesDiffer, static_cast<unsigned>(mismatch.first - first.begin())));
}

void CRecordInspector::InspectPair(const RecordSpec& spec, std::uint64_t nFirst, std::uint64_t nSecond)
{
    const std::optional<Bytes> first = InspectCopy(spec, 1, nFirst);
    const std::optional<Bytes> second = InspectCopy(spec, 2, nSecond);
    if (first && second) {
        CompareCopies(spec, *first, *second);
    }
}

void CRecordInspector::AddCheck(const std::string& strSubject, const char* pszName, bool bPassed,
                                const std::string& strDetail)
{
    // Callers may format the detail before they know the outcome, as the CRC check does; a passed
    // check drops it.
    m_result.checks.push_back({strSubject, pszName, bPassed, bPassed ? std::string() : strDetail});
}

}  // namespace corva
