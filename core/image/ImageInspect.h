#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/LayoutMap.h"
#include "core/image/Platform.h"

namespace corva {

// Where the records of a platform were placed, as the build was told.
using InspectSettings = RecordSettings;

// One field of a decoded record: a word (four bytes) or a run of raw bytes, little-endian as stored.
struct InspectField {
    std::string strName;
    std::vector<std::uint8_t> bytes;

    bool IsWord() const { return bytes.size() == 4; }
    std::uint32_t Word() const;
};

struct InspectRecord {
    std::string strName;  // the record and, for records stored twice, which copy
    std::uint64_t nOffset = 0;
    std::uint32_t nLength = 0;
    std::vector<InspectField> fields;
};

struct InspectCheck {
    std::string strSubject;  // the record, or the pair of copies, the check is about
    std::string strName;
    bool bPassed = false;
    std::string strDetail;  // what was found, when the check failed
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
