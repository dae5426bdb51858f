#include "core/image/ImageBuild.h"

#include <memory>

#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/files/FileIo.h"
#include "core/image/DecodedFile.h"
#include "core/image/Platforms.h"

namespace corva {

namespace {

constexpr unsigned long long kMaxImageLength = 0xFFFFFFFFULL;

}  // namespace

Message RenderFailureText(const RenderResult& result)
{
    const bool bNoReason = result.reason.strChinese.empty();
    switch (result.error) {
    case RenderError::FileTooShort:
        return MakeMessage(texts::kRowFileShort, result.strPath, result.nExpected);
    case RenderError::ReadFailed:
        return MakeMessage(texts::kReadFailed, result.strPath);
    case RenderError::NoMemory:
        return MakeMessage(texts::kImageNoMemory);
    case RenderError::OutputCreate:
        return bNoReason ? MakeMessage(texts::kOutputCreateFailed, result.strPath)
                         : MakeMessage(texts::kOutputCreateFailedBecause, result.strPath, result.reason);
    case RenderError::Cancelled:
        return MakeMessage(texts::kOutputCancelled);
    case RenderError::OutputWrite:
    case RenderError::None:
        break;
    }
    // Space is the one cause a user can act on without the system's words.
    return result.bNoSpace || bNoReason ? MakeMessage(texts::kOutputWriteFailed, result.strPath)
                                        : MakeMessage(texts::kOutputWriteFailedBecause, result.strPath, result.reason);
}

// The image length comes from the last row alone, so rows typed out of order, a last row whose
// end wraps past 4 GiB, or SYSINFO settings beyond the rows can put bytes outside the image.
// Such a layout is refused before anything is read. Blank rows are refused when the copying
// reaches them, and the BurnImage copy is checked once its place is known.
FailureText CImageBuild::CheckPlan() const
{
    const std::vector<PlanRow>& rows = m_plan.rows;
    for (const IRecordType* pRecord : PlatformRecords(m_plan.settings.platform)) {
        if (FailureText failure = pRecord->CheckRowCount(m_plan.settings, rows.size())) {
            return failure;
        }
    }
    if (rows.empty() || rows.back().bBlank) {
        return MakeMessage(texts::kBlankRow);
    }
    // The image length is a 32-bit word: a last row ending past it would leave a wrapped length
    // that blames whichever row no longer fits.
    const FileEntry& last = rows.back().entry;
    const auto nLastEnd = static_cast<unsigned long long>(last.dwOffset) + last.dwSize;
    if (nLastEnd > kMaxImageLength) {
        return MakeMessage(texts::kRowPastImageLimit, static_cast<int>(rows.size()), last.dwOffset, last.dwSize, nLastEnd,
                           kMaxImageLength);
    }
    const auto nImageLength = static_cast<unsigned>(m_writer.ImageLength());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FileEntry& entry = rows[i].entry;
        if (!rows[i].bBlank && !m_writer.Contains(entry.dwOffset, entry.dwSize)) {
            const auto nEnd = static_cast<unsigned long long>(entry.dwOffset) + entry.dwSize;
            return MakeMessage(texts::kRowOutsideImage, static_cast<int>(i) + 1, entry.dwOffset, entry.dwSize, nEnd,
                               nImageLength);
        }
    }
    for (const RecordPlace& place : PlatformRecordPlaces(m_plan.settings)) {
        if (!m_writer.Contains(place.nOffset, place.nSize)) {
            return RecordOutsideImageText(place, m_writer.ImageLength());
        }
    }
    return std::nullopt;
}

// Each row file is opened and checked here and stays open for the whole build: its bytes are read
// when the image is rendered, and its record words when they are laid, all from the same open
// file, so a file that changes later is still caught by the count it yields.
FailureText CImageBuild::OpenRows(const std::function<void()>& afterRow)
{
    if (FailureText failure = LayRecords(RecordStage::BeforeRows)) {
        return failure;
    }
    for (std::size_t i = 0; i < m_plan.rows.size(); ++i) {
        PlanRow& row = m_plan.rows[i];
        if (row.bBlank) {
            return MakeMessage(texts::kBlankRow);
        }
        auto file = std::make_shared<CInputFile>();
        if (!(m_plan.openRowFile ? m_plan.openRowFile(row.strPath, *file) : file->Open(row.strPath))) {
            return MakeMessage(PathExists(row.strPath) ? texts::kReadFailed : texts::kRowFileOpenFailed, row.strPath);
        }
        if (std::optional<Message> failure = DecodeRowFile(row.strPath, *file, &row.strSourceSha256)) {
            return failure;
        }
        if (file->GetLength() < row.entry.dwSize) {
            return MakeMessage(texts::kRowFileShort, row.strPath, row.entry.dwSize);
        }
        m_writer.CopyFile(row.entry.dwOffset, file, row.strPath, row.entry.dwSize);
        row.file = std::move(file);
        if (i == 0) {
            if (FailureText failure = LayRecords(RecordStage::AfterFirstRow)) {
                return failure;
            }
        }
        if (afterRow) {
            afterRow();
        }
    }
    return std::nullopt;
}

FailureText CImageBuild::LayAfterRows()
{
    return LayRecords(RecordStage::AfterRows);
}

FailureText CImageBuild::BuildInto(const CImageWriter::Sink& sink, std::optional<std::uint64_t> padTo, bool bManifest)
{
    FailureText failure = CheckPlan();
    failure = failure ? failure : OpenRows();
    failure = failure ? failure : LayAfterRows();
    if (failure) {
        return failure;
    }
    if (bManifest) {
        CaptureManifest();
    }
    m_writer.SetOutputForm({ImageFormat::Binary, padTo, 0});
    if (const RenderResult result = m_writer.RenderToSink(sink); !result.Ok()) {
        return RenderFailureText(result);
    }
    return std::nullopt;
}

void CImageBuild::CaptureManifest()
{
    // The places as the map shows them, from what this build found: no file is read again.
    m_recordPlaces =
        ManifestRecordPlaces({m_plan.rows, m_plan.settings, m_plan.nAlign, m_plan.burnImageCopyInRow1});
    CaptureRecordCrcs(m_recordPlaces, m_digests);
    m_writer.SetDigests(&m_digests);
}

BuildManifest CImageBuild::Manifest() const
{
    return MakeBuildManifest(m_plan.settings, m_plan.nAlign, m_plan.rows, m_recordPlaces, m_writer.ImageLength(), m_digests);
}

FailureText CImageBuild::LayRecords(RecordStage stage)
{
    for (const IRecordType* pRecord : PlatformRecords(m_plan.settings.platform)) {
        if (pRecord->Stage() != stage) {
            continue;
        }
        if (FailureText failure = pRecord->Lay(m_plan, m_writer)) {
            return failure;
        }
    }
    return std::nullopt;
}

}  // namespace corva
