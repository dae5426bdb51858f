#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/LayoutMap.h"
#include "core/image/Platform.h"
#include "core/image/RecordPart.h"

namespace corva {

// Where the records of a platform were placed, as the build was told.
using InspectSettings = RecordSettings;

enum class CheckKind { InImage, Length, Crc, FixedWords, FillBytes, Identical, SecondCopy };
inline constexpr std::size_t kCheckKinds = 7;

// What a failed check found, as numbers a report puts into its own words.
enum class CheckFinding {
    None,
    Outside,         // the record's first and end byte, the image's end
    NoChecksum,      // the file's length
    LengthMismatch,  // the file's length, the header's
    ReadShort,       // where reading stopped
    CrcMismatch,     // stored, computed
    WordMismatch,    // the word's place, found, expected
    ByteMismatch,    // the byte's place, found, expected
    CopiesDiffer,    // the first byte that differs
    NoSecondCopy,
};
inline constexpr std::size_t kCheckFindings = 10;

struct CheckDetail {
    CheckFinding finding = CheckFinding::None;
    std::array<unsigned long long, 3> values{};
};

// One field of a decoded record: a word (four bytes) or a run of raw bytes, little-endian as stored.
struct InspectField {
    std::string strName;
    std::vector<std::uint8_t> bytes;

    bool IsWord() const { return bytes.size() == 4; }
    std::uint32_t Word() const;
};

// Each record and check says what it is about as data (part, kind, detail) and, for corva-cli's
// reports and JSON, in its English words (the str members), so that no code reads a name back.
struct InspectRecord {
    RecordPart part;
    std::string strName;
    std::uint64_t nOffset = 0;
    std::uint32_t nLength = 0;
    std::vector<InspectField> fields;
};

struct InspectCheck {
    RecordPart subject;
    CheckKind kind = CheckKind::InImage;
    bool bPassed = false;
    CheckDetail detail;  // what was found, when the check failed
    std::string strSubject;
    std::string strName;
    std::string strDetail;
};

struct InspectResult {
    std::uint64_t nFileLength = 0;
    std::uint64_t nImageLength = 0;  // without the trailing checksum of platform R260
    std::vector<InspectRecord> records;
    std::vector<InspectCheck> checks;

    bool AllPassed() const;
};

// Decodes every record the platform puts into an image and checks CRCs, copies and fixed bytes.
// Reads only the records (and, for the trailing checksum, the image in chunks); never reads
// outside the source.
InspectResult InspectImage(const IByteSource& source, const InspectSettings& settings);

// The map of an image known only by what inspect found in it: the fill over the image, the
// records found on top, and the trailing checksum after it.
LayoutMapView InspectMapView(const InspectResult& result);

}  // namespace corva
