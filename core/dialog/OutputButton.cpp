#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/CorvaLogic.h"
#include "core/dialog/OutputWriteJob.h"
#include "core/files/FileIo.h"
#include "core/files/OutputFile.h"
#include "core/image/ImageBuild.h"
#include "core/image/ImageWriter.h"
#include "core/image/Manifest.h"
#include "core/image/OutputForm.h"
#include "core/image/Platforms.h"

namespace corva {

namespace {

// One run of the output button. Every step that ends the build shows its message and returns
// false. The image is only described to the writer until the last step renders it, so nothing is
// written before every check has passed.
class COutputBuild {
public:
    COutputBuild(IWindowServices& wnd, const std::optional<std::string>& strProjectFile, const OutputForm& form,
                 BuildManifest* pManifest)
        : m_wnd(wnd), m_strProjectFile(strProjectFile), m_form(form), m_pManifest(pManifest)
    {
    }

    void Run(BuildPlan plan);
    bool FormRefused() const { return m_bFormRefused; }

private:
    void Render(CImageBuild& build, const std::string& strOutput);
    bool IsInputFile(const std::string& strOutput, const BuildPlan& plan) const;
    bool Fail(const Message& message)
    {
        m_wnd.MessageBox(MessageKind::Error, message);
        return false;
    }
    // Shows the failure that ends the build; true when there is none.
    bool Passed(const FailureText& failure) { return !failure || Fail(*failure); }

    IWindowServices& m_wnd;
    const std::optional<std::string>& m_strProjectFile;
    const OutputForm& m_form;
    bool m_bFormRefused = false;
    BuildManifest* m_pManifest;
};

void COutputBuild::Run(BuildPlan plan)
{
    CImageBuild build(std::move(plan));
    if (!Passed(build.CheckPlan()) || !Passed(build.OpenRows([this] { m_wnd.Sleep(kRowCopyPauseMs); }))) {
        return;
    }

    const auto answer = m_wnd.FileDialog({FileDialogKind::Save, texts::kDefaultNameOutput});
    if (!answer) {
        return;
    }
    m_wnd.SetDlgItemText(IDC_EDIT_OUTPUT_PATH, answer->strPathName);
    if (IsInputFile(answer->strPathName, build.Plan())) {
        Fail(MakeMessage(texts::kOutputIsInput, answer->strPathName));
        return;
    }
    // Marked read-only by its user: replaced only when the user says so, as an editor would.
    if (IsReadOnlyOutput(answer->strPathName) &&
        !m_wnd.AskYesNo(FormatText(texts::kFmtAskReplaceReadOnlyOutput, answer->strPathName.c_str()))) {
        Fail(MakeMessage(texts::kOutputCreateFailedBecause, answer->strPathName, texts::kReasonReadOnly));
        return;
    }
    if (!Passed(build.LayAfterRows())) {
        return;
    }
    // Only now is it known whether a checksum follows the image.
    if (const auto refusal = OutputFormRefusal(m_form, build.Writer().FileLength())) {
        m_bFormRefused = true;
        Fail(*refusal);
        return;
    }
    build.Writer().SetOutputForm(m_form);
    Render(build, answer->strPathName);
}

// To the chosen file.
void COutputBuild::Render(CImageBuild& build, const std::string& strOutput)
{
    if (m_pManifest) {
        build.CaptureManifest();
    }
    // The window decides where the write runs; the steps before and after stay here, in order.
    COutputWriteJob write(build.Writer(), strOutput);
    m_wnd.RunOutputWriteJob(write);
    const RenderResult result = write.TakeResult();
    if (result.bImageCrcValid) {
        build.Plan().words.m_hdr.dwImageCrc = result.dwImageCrc;
    }
    if (!result.Ok()) {
        Fail(RenderFailureText(result));
        return;
    }
    if (m_pManifest) {
        *m_pManifest = build.Manifest();
    }
    // A cancel that came after the last chunk found the image already in place: said so.
    m_wnd.MessageBox(MessageKind::Done,
                     MakeMessage(write.IsCancelRequested() ? texts::kOutputDoneBeforeCancel : texts::kOutputDone));
}

// The same file under another name, or through a link, is still the same file: compared by what
// the system says it is. The image would otherwise be read from the file it is replacing, or
// replace the project that holds the build's settings.
bool COutputBuild::IsInputFile(const std::string& strOutput, const BuildPlan& plan) const
{
    const auto output = os::PathIdentity(PathFromUtf8(strOutput));
    return output && (std::any_of(plan.rows.begin(), plan.rows.end(),
                                  [&](const PlanRow& row) { return row.file && row.file->Identity() == output; }) ||
                      (m_strProjectFile && os::PathIdentity(PathFromUtf8(*m_strProjectFile)) == output));
}

}  // namespace

bool CCorvaLogic::ReadOffsetFields()
{
    const std::uint32_t nAlign = m_st.m_nAlign;
    if (nAlign == 0) {
        m_wnd.MessageBox(MessageKind::Error, MakeMessage(texts::kAlignInvalidOutput, std::to_string(nAlign)));
        return false;
    }
    for (int i = 0; i < m_st.FileCount(); ++i) {
        const std::uint32_t v = ParseHexText(m_wnd.GetDlgItemText(kRowOffsetIds[static_cast<std::size_t>(i)]));
        const std::uint32_t r = v % nAlign;
        if (r != 0) {
            const MessageFormat& format = texts::kRowOffsetNotAligned;
            const std::uint32_t dwNext = v + nAlign - r;
            m_wnd.MessageBox(MessageKind::Error,
                             MessageOf(format, FormatText(format.pszEnglish, i + 1, v, static_cast<int>(nAlign), dwNext, dwNext + nAlign),
                                       FormatText(format.pszChinese, i + 1, static_cast<int>(nAlign), dwNext, dwNext + nAlign)));
            return false;
        }
        m_st.Entry(i).dwOffset = v;
    }
    return true;
}

// The build as the fields give it: the platform and mode chosen, the rows with the offsets read
// back, a row whose path field is empty as blank, and the record words the window carries.
std::optional<BuildPlan> CCorvaLogic::PlanOfFields()
{
    if (!ReadOffsetFields()) {
        return std::nullopt;
    }
    m_st.m_hdr.dwImageLen = m_st.RowEnd(m_st.FileCount() - 1);
    if (!IsAcceptedAlignment(m_st.m_nAlign)) {
        m_wnd.MessageBox(MessageKind::Error, MakeMessage(texts::kAlignInvalidOutput, std::to_string(m_st.m_nAlign)));
        return std::nullopt;
    }
    BuildPlan plan{m_st.Settings(CurrentPlatform(), CurrentPackMode()), m_st.PlanRows(), m_st.m_hdr.dwImageLen, m_st};
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        plan.rows[i].bBlank = !IsPathShown(static_cast<int>(i));
    }
    plan.nAlign = m_st.m_nAlign;
    plan.openRowFile = [&wnd = m_wnd](const std::string& strPath, CInputFile& file) { return wnd.OpenChosenFile(strPath, file); };
    return plan;
}

void CCorvaLogic::OnOutput()
{
    // Nothing throws out of a handler: an allocation that fails ends the build with its message.
    m_bOutputFormRefused = false;
    try {
        std::optional<BuildPlan> plan = PlanOfFields();
        if (!plan) {
            return;
        }
        COutputBuild build(m_wnd, m_strProjectFile, m_outputForm, m_pManifest);
        build.Run(std::move(*plan));
        m_bOutputFormRefused = build.FormRefused();
    } catch (const std::bad_alloc&) {
        m_wnd.MessageBox(MessageKind::Error, MakeMessage(texts::kImageNoMemory));
    }
}

}  // namespace corva
