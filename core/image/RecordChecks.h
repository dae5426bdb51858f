#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/BuildPlan.h"
#include "core/image/RecordDecode.h"
#include "core/image/RecordType.h"

namespace corva {

enum class CrcKind { Mpeg2, Block };

struct FieldSpec {
    const char* pszName;
    std::uint32_t nOffset;
    std::uint32_t nLength;
};

struct FixedWord {
    std::uint32_t nOffset;
    std::uint32_t dwValue;
};

// How inspect decodes and checks one record copy.
struct RecordSpec {
    RecordKind kind;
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

using Bytes = std::vector<std::uint8_t>;

std::uint32_t WordIn(const Bytes& bytes, std::size_t nPos);
bool HasValidCrc(const RecordSpec& spec, const Bytes& bytes);

// What the record types share when they inspect an image: reading records inside it, decoding and
// checking a copy, comparing copies, and recording the checks.
class CRecordInspector {
public:
    CRecordInspector(const IByteSource& source, const RecordSettings& settings, std::vector<RecordPlace> places,
                     InspectResult& result)
        : m_source(source), m_settings(settings), m_places(std::move(places)), m_result(result)
    {
    }

    const RecordSettings& Settings() const { return m_settings; }
    // Every copy the platform's records put where the settings fix it.
    const std::vector<RecordPlace>& Places() const { return m_places; }
    std::uint64_t FileLength() const { return m_result.nFileLength; }
    std::uint64_t ImageLength() const { return m_result.nImageLength; }
    const IByteSource& Source() const { return m_source; }

    // Reads a whole record inside the image, or nothing.
    std::optional<Bytes> ReadRecord(std::uint64_t nOffset, std::uint32_t nLength) const;
    // Decodes one copy of a record and checks it on its own; returns its bytes when it lies in the image.
    std::optional<Bytes> InspectCopy(const RecordSpec& spec, int nCopy, std::uint64_t nOffset);
    void CompareCopies(const RecordSpec& spec, const Bytes& first, const Bytes& second);
    void InspectPair(const RecordSpec& spec, std::uint64_t nFirst, std::uint64_t nSecond);
    void AddRecord(const RecordPart& part, std::uint64_t nOffset, std::uint32_t nLength, std::vector<InspectField> fields);
    // The detail counts only when the check failed.
    void AddCheck(const RecordPart& subject, CheckKind kind, bool bPassed, const CheckDetail& detail = {});

private:
    const IByteSource& m_source;
    const RecordSettings& m_settings;
    std::vector<RecordPlace> m_places;
    InspectResult& m_result;
};

}  // namespace corva
