#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/Platform.h"
#include "core/base/MessageTexts.h"
#include "core/image/RecordType.h"

namespace corva {

struct FileEntry {
    std::uint32_t dwLeadWord;
    std::uint32_t dwOffset;
    std::uint32_t dwSize;
};
static_assert(sizeof(FileEntry) == 12);

struct ImageHeader {
    std::uint32_t dwMagic;
    std::uint32_t nFileCount;
    std::uint32_t dwImageLen;
    std::uint32_t dwImageCrc;
    std::uint32_t dwReserved1;
    std::uint32_t dwReserved2;
    std::array<FileEntry, kMaxRows> entries;
};
static_assert(sizeof(ImageHeader) == 120);
inline constexpr std::size_t kImageHeaderFixedBytes = 24;

// At byte 0, before the rows: on R200 the fixed words and the file table, on R220 the file table
// alone (after 24 bytes the rows leave as they are).
class CImageHeaderType final : public IRecordType {
public:
    explicit CImageHeaderType(bool bFixedWords) : m_bFixedWords(bFixedWords) {}

    RecordStage Stage() const override { return RecordStage::BeforeRows; }
    std::vector<RecordMapPlace> LaidPlaces(const RecordSettings& settings, const RecordMapFacts& facts) const override;
    FailureText Lay(BuildPlan& plan, CImageWriter& writer) const override;
    // R200: the header records the image length, checked against the file's.
    void Inspect(CRecordInspector& inspector) const override;
    void TellRows(CRecordedRows& rows) const override;
    const MessageFormat& ShortName() const override { return texts::kShortHeader; }

private:
    bool m_bFixedWords;
};

// The file table of the header at byte 0 that is nHeaderLength bytes long, as far as the source holds it.
std::vector<FileEntry> ReadFileTable(const IByteSource& source, std::uint32_t nHeaderLength);

}  // namespace corva
