#include "core/image/ImageHeader.h"

#include <algorithm>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/image/BuildPlan.h"
#include "core/image/RecordChecks.h"
#include "core/image/RecordWording.h"
#include "core/image/RecordedRows.h"

namespace corva {

std::vector<RecordMapPlace> CImageHeaderType::LaidPlaces(const RecordSettings&, const RecordMapFacts& facts) const
{
    const auto nRows = static_cast<std::uint32_t>(std::min<std::size_t>(facts.nRows, kMaxRows));
    const auto nTable = static_cast<std::uint32_t>(nRows * sizeof(FileEntry));
    if (m_bFixedWords) {
        return {{{texts::kInspectImageHeader, 0, static_cast<std::uint32_t>(kImageHeaderFixedBytes) + nTable, {RecordKind::ImageHeader}}}};
    }
    return {{{texts::kInspectFileTable, kImageHeaderFixedBytes, nTable, {RecordKind::FileTable}}}};
}

FailureText CImageHeaderType::Lay(BuildPlan& plan, CImageWriter& writer) const
{
    const ImageHeader& hdr = plan.words.m_hdr;
    if (m_bFixedWords) {
        // The image CRC is not known when the header is laid; 0 keeps a rebuild byte-identical
        // instead of carrying the previous build's CRC into this image.
        const std::array<std::uint32_t, 6> adwFixed = {hdr.dwMagic, hdr.nFileCount, hdr.dwImageLen, 0,
                                                      hdr.dwReserved1, hdr.dwReserved2};
        static_assert(sizeof adwFixed == kImageHeaderFixedBytes);
        writer.CopyBytes(0, adwFixed.data(), sizeof adwFixed);
    }
    std::array<FileEntry, kMaxRows> entries{};
    const std::size_t nRows = std::min<std::size_t>({hdr.nFileCount, plan.rows.size(), kMaxRows});
    for (std::size_t i = 0; i < nRows; ++i) {
        entries[i] = plan.rows[i].entry;
    }
    writer.CopyBytes(kImageHeaderFixedBytes, entries.data(), nRows * sizeof(FileEntry));
    return std::nullopt;
}

// Row 1 normally covers the header; it is taken as in view only when no record lies over it and
// its own file table agrees with it (the last row it lists ends where it says the image ends), as
// the build lays it.
void CImageHeaderType::Inspect(CRecordInspector& inspector) const
{
    if (!m_bFixedWords) {
        return;
    }
    const std::optional<Bytes> fixed = inspector.ReadRecord(0, kImageHeaderFixedBytes);
    if (!fixed || WordIn(*fixed, offsetof(ImageHeader, dwMagic)) != kUpdfMagic) {
        return;
    }
    const std::uint32_t nRows = WordIn(*fixed, offsetof(ImageHeader, nFileCount));
    if (nRows < 1 || nRows > kMaxRows) {
        return;
    }
    const std::uint32_t nLength = kImageHeaderFixedBytes + nRows * sizeof(FileEntry);
    const std::optional<Bytes> header = inspector.ReadRecord(0, nLength);
    // A platform record laid over the header leaves no header to believe.
    const std::vector<RecordPlace>& places = inspector.Places();
    const bool bCovered = std::any_of(places.begin(), places.end(),
                                      [&](const RecordPlace& place) { return place.nOffset < nLength; });
    if (!header || bCovered) {
        return;
    }
    const std::size_t nLastEntry = nLength - sizeof(FileEntry);
    const std::uint64_t nLastEnd = std::uint64_t{WordIn(*header, nLastEntry + offsetof(FileEntry, dwOffset))} +
                                   WordIn(*header, nLastEntry + offsetof(FileEntry, dwSize));
    const std::uint32_t dwImageLen = WordIn(*header, offsetof(ImageHeader, dwImageLen));
    if (nLastEnd != dwImageLen) {
        return;
    }
    const auto Field = [&](const char* pszName, std::size_t nPos) {
        return InspectField{pszName, Bytes(header->begin() + static_cast<std::ptrdiff_t>(nPos),
                                           header->begin() + static_cast<std::ptrdiff_t>(nPos + 4))};
    };
    constexpr RecordPart kPart{RecordKind::ImageHeader};
    inspector.AddRecord(kPart, 0, nLength,
                        {Field("nFileCount", offsetof(ImageHeader, nFileCount)), Field("dwImageLen", offsetof(ImageHeader, dwImageLen))});
    inspector.AddCheck(kPart, CheckKind::Length, inspector.FileLength() == dwImageLen,
                       {CheckFinding::LengthMismatch, {inspector.FileLength(), dwImageLen}});
}

std::vector<FileEntry> ReadFileTable(const IByteSource& source, std::uint32_t nHeaderLength)
{
    std::vector<FileEntry> table;
    for (std::uint64_t nPos = kImageHeaderFixedBytes; nPos + sizeof(FileEntry) <= nHeaderLength; nPos += sizeof(FileEntry)) {
        std::array<std::uint32_t, 3> adwWords{};
        if (source.ReadAt(nPos, adwWords.data(), sizeof adwWords) != sizeof adwWords) {
            break;
        }
        table.push_back({adwWords[0], adwWords[1], adwWords[2]});
    }
    return table;
}

// R200: the file table, where inspect took the header as in view (it agrees with the image's length).
void CImageHeaderType::TellRows(CRecordedRows& rows) const
{
    if (!m_bFixedWords) {
        return;
    }
    const std::optional<ImageHeader> hdr = rows.ReadAt<ImageHeader>(0);
    if (!hdr || !rows.InspectFound(RecordKind::ImageHeader) || hdr->nFileCount < 1 || hdr->nFileCount > kMaxRows) {
        return;
    }
    rows.TellRowCount(static_cast<int>(hdr->nFileCount));
    for (std::uint32_t i = 0; i < hdr->nFileCount; ++i) {
        const FileEntry& entry = hdr->entries[i];
        rows.Tell(static_cast<int>(i) + 1, entry.dwOffset, entry.dwSize, RecordKind::ImageHeader, entry.dwLeadWord);
    }
}

}  // namespace corva
