#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/CorvaLogic.h"
#include "core/dialog/ImageWrite.h"
#include "core/files/FileIo.h"
#include "core/files/OutputFile.h"
#include "core/image/ImageWriter.h"
#include "core/image/Manifest.h"
#include "core/image/OutputForm.h"
#include "core/image/Platforms.h"

namespace corva {

namespace {

constexpr int kR260NormalMinRows = 5;
constexpr unsigned long long kMaxImageLength = 0xFFFFFFFFULL;

std::string RenderFailureText(const RenderResult& result)
{
    switch (result.error) {
    case RenderError::FileTooShort:
        return FormatText(texts::kFmtRowFileShort, result.strPath.c_str(), result.nExpected);
    case RenderError::ReadFailed:
        return FormatText(texts::kFmtReadFailed, result.strPath.c_str());
    case RenderError::NoMemory:
        return texts::kMsgImageNoMemory;
    case RenderError::OutputCreate:
        return result.strReason.empty()
                   ? FormatText(texts::kFmtOutputCreateFailed, result.strPath.c_str())
                   : FormatText(texts::kFmtOutputCreateFailedBecause, result.strPath.c_str(), result.strReason.c_str());
    case RenderError::Cancelled:
        return texts::kMsgOutputCancelled;
    case RenderError::OutputWrite:
    case RenderError::None:
        break;
    }
    // Space is the one cause a user can act on without the system's words.
    return result.bNoSpace || result.strReason.empty()
               ? FormatText(texts::kFmtOutputWriteFailed, result.strPath.c_str())
               : FormatText(texts::kFmtOutputWriteFailedBecause, result.strPath.c_str(), result.strReason.c_str());
}

// One run of the output button. Every step that ends the build shows its message and returns
// false. The image is only described to the writer until the last step renders it, so nothing is
// written before every check has passed.
class COutputBuild {
public:
    COutputBuild(IWindowServices& wnd, MergeState& st, const std::optional<std::string>& strProjectFile,
                 const OutputForm& form, BuildManifest* pManifest, const CImageWriter::Sink* pSink)
        : m_wnd(wnd), m_st(st), m_strProjectFile(strProjectFile), m_form(form), m_pManifest(pManifest), m_pSink(pSink)
    {
    }

    void Run();
    bool FormRefused() const { return m_bFormRefused; }

private:
    bool ReadOffsets();
    bool CheckBounds(const CImageWriter& writer);
    bool AddRowFiles(BuildPlan& plan, CImageWriter& writer);
    bool LayRecords(RecordStage stage, BuildPlan& plan, CImageWriter& writer);
    void Render(BuildPlan& plan, CImageWriter& writer, const std::string& strOutput);
    bool IsInputFile(const std::string& strOutput, const BuildPlan& plan) const;
    bool Fail(const std::string& strText)
    {
        m_wnd.MessageBox(MessageKind::Error, strText);
        return false;
    }
    bool IsPathShown(int nRow) const { return IsRowPathShown(m_wnd, nRow); }
    int LastRow() const { return m_st.FileCount() - 1; }

    IWindowServices& m_wnd;
    MergeState& m_st;
    const std::optional<std::string>& m_strProjectFile;
    const OutputForm& m_form;
    bool m_bFormRefused = false;
    BuildManifest* m_pManifest;
    const CImageWriter::Sink* m_pSink;
    ChipPlatform m_platform = ChipPlatform::R200;
    PackMode m_mode = PackMode::Normal;
};

void COutputBuild::Run()
{
    if (!ReadOffsets()) {
        return;
    }
    m_st.m_hdr.dwImageLen = m_st.RowEnd(LastRow());
    if (!IsAcceptedAlignment(m_st.m_nAlign)) {
        Fail(texts::kMsgAlignInvalidOutput);
        return;
    }
    m_platform = static_cast<ChipPlatform>(m_wnd.GetCurSel(IDC_COMBO_PLATFORM));
    m_mode = static_cast<PackMode>(m_wnd.GetCurSel(IDC_COMBO_PACKMODE));
    if (m_platform == ChipPlatform::R260 && m_st.FileCount() < kR260NormalMinRows && m_mode == PackMode::Normal) {
        Fail(texts::kMsgR260NeedsFiles);
        return;
    }
    if (!IsPathShown(LastRow())) {
        Fail(texts::kMsgBlankRow);
        return;
    }

    CImageWriter writer(m_st.m_hdr.dwImageLen);
    if (!CheckBounds(writer)) {
        return;
    }
    BuildPlan plan{m_st.Settings(m_platform, m_mode), m_st.PlanRows(), writer.ImageLength(), m_st};
    if (!LayRecords(RecordStage::BeforeRows, plan, writer) || !AddRowFiles(plan, writer)) {
        return;
    }

    if (m_pSink) {
        if (LayRecords(RecordStage::AfterRows, plan, writer)) {
            // The raw bytes and their padding, as a raw file holds them, for comparing with one.
            writer.SetOutputForm({ImageFormat::Binary, m_form.padTo, 0});
            Render(plan, writer, {});
        }
        return;
    }
    const auto answer = m_wnd.FileDialog({FileDialogKind::Save, texts::kDefaultNameOutput});
    if (!answer) {
        return;
    }
    m_wnd.SetDlgItemText(IDC_EDIT_OUTPUT_PATH, answer->strPathName);
    if (IsInputFile(answer->strPathName, plan)) {
        Fail(FormatText(texts::kFmtOutputIsInput, answer->strPathName.c_str()));
        return;
    }
    // Marked read-only by its user: replaced only when the user says so, as an editor would.
    if (IsReadOnlyOutput(answer->strPathName) &&
        !m_wnd.AskYesNo(FormatText(texts::kFmtAskReplaceReadOnlyOutput, answer->strPathName.c_str()))) {
        Fail(FormatText(texts::kFmtOutputCreateFailedBecause, answer->strPathName.c_str(), texts::kReasonOutputReadOnly));
        return;
    }
    if (!LayRecords(RecordStage::AfterRows, plan, writer)) {
        return;
    }
    // Only now is it known whether a checksum follows the image.
    if (const auto refusal = OutputFormRefusal(m_form, writer.FileLength())) {
        m_bFormRefused = true;
        Fail(*refusal);
        return;
    }
    writer.SetOutputForm(m_form);
    Render(plan, writer, answer->strPathName);
}

// To the chosen file, or to the sink that stands for it.
void COutputBuild::Render(BuildPlan& plan, CImageWriter& writer, const std::string& strOutput)
{
    RenderDigests digests;
    std::vector<ManifestRecordPlace> recordPlaces;
    if (m_pManifest) {
        // The places as the map shows them, from what this build found: no file is read again.
        recordPlaces = ManifestRecordPlaces({plan.rows, plan.settings, m_st.m_nAlign, plan.burnImageCopyInRow1});
        CaptureRecordCrcs(recordPlaces, digests);
        writer.SetDigests(&digests);
    }
    RenderResult result;
    if (m_pSink) {
        result = writer.RenderToSink(*m_pSink);
    } else {
        // The window decides where the write runs; the steps before and after stay here, in order.
        CImageWrite write(writer, strOutput);
        m_wnd.RunImageWrite(write);
        result = write.TakeResult();
    }
    if (result.bImageCrcValid) {
        m_st.m_hdr.dwImageCrc = result.dwImageCrc;
    }
    if (!result.Ok()) {
        Fail(RenderFailureText(result));
        return;
    }
    if (m_pManifest) {
        *m_pManifest = MakeBuildManifest(plan.settings, m_st.m_nAlign, plan.rows, recordPlaces, writer.ImageLength(), digests);
    }
    m_wnd.MessageBox(MessageKind::Done, texts::kMsgOutputDone);
}

bool COutputBuild::ReadOffsets()
{
    const std::uint32_t nAlign = m_st.m_nAlign;
    if (nAlign == 0) {
        return Fail(texts::kMsgAlignInvalidOutput);
    }
    for (int i = 0; i <= LastRow(); ++i) {
        const std::uint32_t v = ParseHexText(m_wnd.GetDlgItemText(kRowOffsetIds[static_cast<std::size_t>(i)]));
        const std::uint32_t r = v % nAlign;
        if (r != 0) {
            return Fail(FormatText(texts::kFmtRowOffsetNotAligned, i + 1, static_cast<int>(nAlign), v + nAlign - r,
                                   v + 2 * nAlign - r));
        }
        m_st.Entry(i).dwOffset = v;
    }
    return true;
}

// The image length comes from the last row alone, so rows typed out of order, a last row whose
// end wraps past 4 GiB, or SYSINFO settings beyond the rows can put bytes outside the image.
// Such a layout is refused before anything is read. Blank rows are refused when the copying
// reaches them, and the BurnImage copy is checked once its place is known.
bool COutputBuild::CheckBounds(const CImageWriter& writer)
{
    // The image length is a 32-bit word: a last row ending past it would leave a wrapped length
    // that blames whichever row no longer fits.
    const FileEntry& last = m_st.Entry(LastRow());
    const auto nLastEnd = static_cast<unsigned long long>(last.dwOffset) + last.dwSize;
    if (nLastEnd > kMaxImageLength) {
        return Fail(FormatText(texts::kFmtRowPastImageLimit, LastRow() + 1, last.dwOffset, last.dwSize, nLastEnd,
                               kMaxImageLength));
    }
    const auto nImageLength = static_cast<unsigned>(writer.ImageLength());
    for (int i = 0; i <= LastRow(); ++i) {
        const FileEntry& entry = m_st.Entry(i);
        if (IsPathShown(i) && !writer.Contains(entry.dwOffset, entry.dwSize)) {
            const auto nEnd = static_cast<unsigned long long>(entry.dwOffset) + entry.dwSize;
            return Fail(FormatText(texts::kFmtRowOutsideImage, i + 1, entry.dwOffset, entry.dwSize, nEnd, nImageLength));
        }
    }
    for (const RecordPlace& place : PlatformRecordPlaces(m_st.Settings(m_platform, m_mode))) {
        if (!writer.Contains(place.nOffset, place.nSize)) {
            return Fail(RecordOutsideImageText(place, writer.ImageLength()));
        }
    }
    return true;
}

// Each row file is opened and checked here and stays open for the whole build: its bytes are read
// when the image is rendered, and its record words when they are laid, all from the same open
// file, so a file that changes later is still caught by the count it yields.
bool COutputBuild::AddRowFiles(BuildPlan& plan, CImageWriter& writer)
{
    for (int i = 0; i <= LastRow(); ++i) {
        if (!IsPathShown(i)) {
            return Fail(texts::kMsgBlankRow);
        }
        PlanRow& row = plan.rows[static_cast<std::size_t>(i)];
        auto file = std::make_shared<CInputFile>();
        if (!file->Open(row.strPath)) {
            return Fail(FormatText(PathExists(row.strPath) ? texts::kFmtReadFailed : texts::kFmtRowFileOpenFailed,
                                   row.strPath.c_str()));
        }
        if (file->GetLength() < row.entry.dwSize) {
            return Fail(FormatText(texts::kFmtRowFileShort, row.strPath.c_str(), row.entry.dwSize));
        }
        writer.CopyFile(row.entry.dwOffset, file, row.strPath, row.entry.dwSize);
        row.file = std::move(file);
        if (i == 0 && !LayRecords(RecordStage::AfterFirstRow, plan, writer)) {
            return false;
        }
        m_wnd.Sleep(kRowCopyPauseMs);
    }
    return true;
}

// The same file under another name, or through a link, is still the same file: compared by what
// the system says it is. The image would otherwise be read from the file it is replacing, or
// replace the project that holds the build's settings.
bool COutputBuild::IsInputFile(const std::string& strOutput, const BuildPlan& plan) const
{
    const auto output = platform::PathIdentity(PathFromUtf8(strOutput));
    return output && (std::any_of(plan.rows.begin(), plan.rows.end(),
                                  [&](const PlanRow& row) { return row.file && row.file->Identity() == output; }) ||
                      (m_strProjectFile && platform::PathIdentity(PathFromUtf8(*m_strProjectFile)) == output));
}

bool COutputBuild::LayRecords(RecordStage stage, BuildPlan& plan, CImageWriter& writer)
{
    for (const IRecordType* pRecord : PlatformRecords(m_platform)) {
        if (pRecord->Stage() != stage) {
            continue;
        }
        if (const FailureText failure = pRecord->Lay(plan, writer)) {
            return Fail(*failure);
        }
    }
    return true;
}

}  // namespace

void CCorvaLogic::OnOutput()
{
    // Nothing throws out of a handler: an allocation that fails ends the build with its message.
    m_bOutputFormRefused = false;
    try {
        COutputBuild build(m_wnd, m_st, m_strProjectFile, m_outputForm, m_pManifest, m_pOutputSink);
        build.Run();
        m_bOutputFormRefused = build.FormRefused();
    } catch (const std::bad_alloc&) {
        m_wnd.MessageBox(MessageKind::Error, texts::kMsgImageNoMemory);
    }
}

}  // namespace corva
