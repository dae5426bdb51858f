#include "core/image/ManifestCheck.h"

#include <algorithm>
#include <cstring>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/image/DigestWorker.h"
#include "core/image/Platforms.h"
#include "core/image/RecordDecode.h"

namespace corva {

namespace {

// 1 MiB, the most image data held at a time by the reading loop.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

struct Span {
    std::uint64_t nStart;
    std::uint64_t nEnd;
    // Spans that only touch do not meet: 0 to 100 and 100 to 200 share no byte. An empty span
    // inside another does meet it, so callers must rule that case out where it matters.
    bool Meets(const Span& other) const { return nStart < other.nEnd && other.nStart < nEnd; }
};

// Where each record copy of the manifest stores its CRC: the platform's table gives the copies in
// the manifest's order, and the place of the CRC within each.
std::vector<std::optional<std::uint64_t>> RecordCrcPlaces(const BuildManifest& manifest)
{
    LayoutMapInput input{{}, manifest.settings, manifest.nAlign, std::nullopt};
    for (const ManifestRow& row : manifest.rows) {
        input.rows.push_back({row.entry, row.strFile.empty() ? std::string("-") : row.strFile, nullptr});
    }
    // Only the count matters here: the manifest gives the copy's place.
    if (PlatformFindsCopyInRow1(manifest.settings)) {
        input.burnImageCopyInRow1 = 0;
    }
    const std::vector<ManifestRecordPlace> places = ManifestRecordPlaces(input);
    std::vector<std::optional<std::uint64_t>> crcPlaces;
    for (std::size_t i = 0; i < manifest.records.size(); ++i) {
        std::optional<std::uint64_t> crcAt;
        if (i < places.size() && places[i].crcAt) {
            crcAt = manifest.records[i].nStart + (*places[i].crcAt - places[i].place.nOffset);
        }
        crcPlaces.push_back(crcAt);
    }
    return crcPlaces;
}

// The stretches before nEnd that no span covers, in order: the fill, which must be 0xFF.
std::vector<Span> Uncovered(std::vector<Span> spans, std::uint64_t nEnd)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.nStart < b.nStart; });
    std::vector<Span> gaps;
    std::uint64_t nCovered = 0;
    for (const Span& span : spans) {
        if (span.nStart > nCovered) {
            gaps.push_back({nCovered, std::min(span.nStart, nEnd)});
        }
        // A span inside an earlier, longer one must not pull the covered end back, or covered
        // bytes would count as fill.
        nCovered = std::max(nCovered, span.nEnd);
    }
    gaps.push_back({nCovered, nEnd});
    // Gaps past nEnd come out empty or reversed and go here. Spans 0 to 100 and 120 to 130 with
    // nEnd 128 leave 100 to 120, while the closing gap from 130 to 128 is dropped.
    std::erase_if(gaps, [](const Span& gap) { return gap.nStart >= gap.nEnd; });
    return gaps;
}

// The image and its checksum, without the padding after them: what a manifest's hashes cover.
class CLeadingBytes : public IByteSource {
public:
    CLeadingBytes(const IByteSource& file, std::uint64_t nLength) : m_file(file), m_nLength(std::min(nLength, file.Length())) {}
    std::uint64_t Length() const override { return m_nLength; }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override
    {
        if (nPos >= m_nLength) {
            return 0;
        }
        return m_file.ReadAt(nPos, pBuffer, static_cast<std::size_t>(std::min<std::uint64_t>(nCount, m_nLength - nPos)));
    }

private:
    const IByteSource& m_file;
    std::uint64_t m_nLength;
};

// The bytes of the padding from nFrom on that are not 0xFF: how many, and the first.
ManifestMismatch PaddingMismatch(const IByteSource& file, std::uint64_t nFrom)
{
    ManifestMismatch padding{{}, 0, {}, {}, 0, {PartKind::Padding, 0, std::nullopt}};
    std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
    for (std::uint64_t nPos = nFrom; nPos < file.Length();) {
        const std::size_t nGot =
            file.ReadAt(nPos, chunk.data(), static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), file.Length() - nPos)));
        if (nGot == 0) {
            break;
        }
        for (std::size_t i = 0; i < nGot; ++i) {
            if (chunk[i] != 0xFF) {
                padding.nAddress = padding.nFillBytes == 0 ? nPos + i : padding.nAddress;
                ++padding.nFillBytes;
            }
        }
        nPos += nGot;
    }
    return padding;
}

ManifestCheckResult CheckImageAgainstManifest(const IByteSource& image, const BuildManifest& manifest, const char* pszRowFormat)
{
    ManifestCheckResult result;
    std::vector<Span> rowSpans;
    for (const ManifestRow& row : manifest.rows) {
        rowSpans.push_back({row.entry.dwOffset, std::uint64_t{row.entry.dwOffset} + row.entry.dwSize});
    }
    std::vector<Span> recordSpans;
    for (const ManifestRecord& record : manifest.records) {
        recordSpans.push_back({record.nStart, record.nStart + record.nSize});
    }
    // A row is checked by its hash only where the image holds its file's bytes unchanged.
    std::vector<bool> checkRow(rowSpans.size(), true);
    for (std::size_t i = 0; i < rowSpans.size(); ++i) {
        for (std::size_t k = 0; k < rowSpans.size(); ++k) {
            checkRow[i] = checkRow[i] && (k == i || rowSpans[k].nStart == rowSpans[k].nEnd || !rowSpans[i].Meets(rowSpans[k]));
        }
        for (const Span& record : recordSpans) {
            checkRow[i] = checkRow[i] && !rowSpans[i].Meets(record);
        }
        if (!checkRow[i]) {
            result.uncheckedRows.push_back(manifest.rows[i].nRow);
        }
    }

    RenderDigests digests;
    digests.files.resize(rowSpans.size());
    const std::vector<std::optional<std::uint64_t>> crcPlaces = RecordCrcPlaces(manifest);
    for (const std::optional<std::uint64_t>& crcAt : crcPlaces) {
        digests.captures.push_back({crcAt.value_or(0), std::vector<std::uint8_t>(crcAt ? 4 : 0)});
    }
    ManifestMismatch fill;
    const std::uint64_t nLength = image.Length();
    const std::uint64_t nImageEnd = std::min(nLength, manifest.image.nLength);
    std::vector<Span> covered = rowSpans;
    covered.insert(covered.end(), recordSpans.begin(), recordSpans.end());
    const std::vector<Span> fillSpans = Uncovered(std::move(covered), nImageEnd);
    // Two chunks take turns: the digest threads hash one while the next is read and its fill checked.
    const std::size_t nChunkBytes = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, std::max<std::uint64_t>(nLength, 1)));
    std::vector<std::uint8_t> chunks(nChunkBytes * 2);
    CDigestWorker imageDigest;
    CDigestWorker rowDigests;
    for (std::uint64_t nPos = 0, nTurn = 0; nPos < nLength; ++nTurn) {
        std::uint8_t* pChunk = chunks.data() + (nTurn % 2) * nChunkBytes;
        const auto nWant = static_cast<std::size_t>(std::min<std::uint64_t>(nChunkBytes, nLength - nPos));
        const std::size_t nGot = image.ReadAt(nPos, pChunk, nWant);
        if (nGot == 0) {
            break;
        }
        digests.Capture(nPos, pChunk, nGot);
        imageDigest.Add(digests.image, pChunk, nGot);
        for (std::size_t i = 0; i < rowSpans.size(); ++i) {
            const std::uint64_t nFrom = std::max(nPos, rowSpans[i].nStart);
            const std::uint64_t nTo = std::min(nPos + nGot, rowSpans[i].nEnd);
            if (checkRow[i] && nFrom < nTo) {
                rowDigests.Add(digests.files[i], pChunk + (nFrom - nPos), static_cast<std::size_t>(nTo - nFrom));
            }
        }
        imageDigest.Post();
        rowDigests.Post();
        // Only the fill is looked at byte by byte; the rows and records are in the hashes.
        for (const Span& gap : fillSpans) {
            const std::uint64_t nTo = std::min(nPos + nGot, gap.nEnd);
            for (std::uint64_t nAddress = std::max(nPos, gap.nStart); nAddress < nTo; ++nAddress) {
                if (pChunk[static_cast<std::size_t>(nAddress - nPos)] != 0xFF) {
                    fill.nAddress = fill.nFillBytes == 0 ? nAddress : fill.nAddress;
                    ++fill.nFillBytes;
                }
            }
        }
        nPos += nGot;
    }
    imageDigest.Wait();
    rowDigests.Wait();
    result.nFoundLength = digests.image.nLength;
    result.strFoundSha256 = HexText(digests.image.sha256.Final());
    result.bImageSame = result.nFoundLength == manifest.image.nLengthWithChecksum && result.strFoundSha256 == manifest.image.strSha256;

    for (std::size_t i = 0; i < rowSpans.size(); ++i) {
        const bool bShort = rowSpans[i].nEnd > nLength;
        if (checkRow[i] && (bShort || HexText(digests.files[i].sha256.Final()) != manifest.rows[i].strSha256)) {
            result.mismatches.push_back({FormatText(pszRowFormat, manifest.rows[i].nRow), rowSpans[i].nStart, {}, {}, 0,
                                         PartId::Row(manifest.rows[i].nRow)});
        }
    }
    for (std::size_t i = 0; i < manifest.records.size(); ++i) {
        const ManifestRecord& record = manifest.records[i];
        if (!record.crc || !crcPlaces[i]) {
            continue;
        }
        std::uint32_t dwFound = 0;
        std::memcpy(&dwFound, digests.captures[i].bytes.data(), sizeof dwFound);
        const bool bShort = *crcPlaces[i] + 4 > nLength;
        if (bShort || dwFound != *record.crc) {
            result.mismatches.push_back({record.strName, record.nStart, record.crc,
                                         bShort ? std::nullopt : std::optional<std::uint32_t>(dwFound), 0,
                                         PartId::Record(record.part)});
        }
    }
    // A copy whose bytes changed but not its stored CRC: its CRC no longer holds, as inspect finds.
    const InspectResult inspected = InspectImage(image, manifest.settings);
    for (std::size_t i = 0; i < manifest.records.size(); ++i) {
        const ManifestRecord& record = manifest.records[i];
        const bool bListed = std::any_of(result.mismatches.begin(), result.mismatches.end(),
                                         [&](const ManifestMismatch& mismatch) { return mismatch.strName == record.strName; });
        // The copy inspect decoded where the manifest puts the record.
        const auto copy = std::find_if(inspected.records.begin(), inspected.records.end(), [&](const InspectRecord& found) {
            return found.nOffset == record.nStart && found.nLength == record.nSize;
        });
        const bool bCrcFails = copy != inspected.records.end() &&
                               std::any_of(inspected.checks.begin(), inspected.checks.end(), [&](const InspectCheck& check) {
                                   return check.subject == copy->part && check.kind == CheckKind::Crc && !check.bPassed;
                               });
        if (record.crc && !bListed && bCrcFails) {
            std::uint32_t dwFound = 0;
            std::memcpy(&dwFound, digests.captures[i].bytes.data(), sizeof dwFound);
            result.mismatches.push_back({record.strName, record.nStart, record.crc, dwFound, 0, PartId::Record(record.part)});
        }
    }
    if (fill.nFillBytes != 0) {
        result.mismatches.push_back(fill);
    }
    std::stable_sort(result.mismatches.begin(), result.mismatches.end(),
                     [](const ManifestMismatch& a, const ManifestMismatch& b) { return a.nAddress < b.nAddress; });
    return result;
}

}  // namespace

bool ManifestCheckResult::Same() const
{
    return bImageSame && nFileLength == nExpectedLength &&
           std::none_of(mismatches.begin(), mismatches.end(),
                        [](const ManifestMismatch& mismatch) { return mismatch.id.kind == PartKind::Padding; });
}

ManifestCheckResult CheckAgainstManifest(const IByteSource& file, const BuildManifest& manifest, const char* pszRowFormat)
{
    // A padded file: the hashes hold for what comes before the padding, which must be all 0xFF.
    const std::optional<std::uint64_t> padTo = manifest.form.padTo;
    const CLeadingBytes image(file, manifest.image.nLengthWithChecksum);
    ManifestCheckResult result = CheckImageAgainstManifest(padTo ? image : file, manifest, pszRowFormat);
    result.nFileLength = file.Length();
    result.nExpectedLength = padTo.value_or(manifest.image.nLengthWithChecksum);
    if (padTo) {
        if (const ManifestMismatch padding = PaddingMismatch(file, manifest.image.nLengthWithChecksum); padding.nFillBytes != 0) {
            result.mismatches.push_back(padding);
        }
    }
    return result;
}

}  // namespace corva
