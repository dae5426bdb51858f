#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/CorvaLogic.h"

namespace corva {

void CCorvaLogic::OnEditKey(int nId, int nKey)
{
    if (nId == IDC_EDIT_SYSINFO_ADDR || nId == IDC_EDIT_SYSINFO_GAP) {
        return;
    }
    if (nKey != kKeyEnter) {
        m_wnd.SetDlgItemText(IDC_LABEL_OFFSET, texts::kLabelOffsetEditing);
        return;
    }
    m_wnd.SetDlgItemText(IDC_LABEL_OFFSET, texts::kLabelOffset);

    if (nId == IDC_EDIT_ALIGN) {
        const int nAlign = m_wnd.GetDlgItemInt(IDC_EDIT_ALIGN);
        m_st.m_nAlign = static_cast<std::uint32_t>(nAlign);
        if (!IsAcceptedAlignment(nAlign)) {
            m_wnd.MessageBox(MessageKind::Error, MakeMessage(texts::kAlignInvalidEntry, m_wnd.GetDlgItemText(IDC_EDIT_ALIGN)));
            return;
        }
        RecalcOffsets(0);
        m_wnd.SetDlgItemText(IDC_LABEL_OUTPUT, texts::kLabelAlignSet);
        m_wnd.Sleep(kAlignLabelPauseMs);
        m_wnd.SetDlgItemText(IDC_LABEL_OUTPUT, texts::kLabelOutputFile);
        return;
    }

    const int nRow = RowIndexOf(kRowOffsetIds, nId);
    if (nRow < 0) {
        return;
    }
    const std::uint32_t v = ParseHexText(OffsetText(nRow));
    if (!CommitRowOffset(nRow, v)) {
        ShowOffset(nRow);
        return;
    }
    m_wnd.SetDlgItemText(nId, FormatHexText(v));
    m_st.m_nRefreshRow = nRow;
    m_wnd.SetTimer(IDT_OFFSET_SHIFT, kOffsetShiftMs);
}

void CCorvaLogic::OnChangeAlign()
{
    m_st.m_nAlign = static_cast<std::uint32_t>(m_wnd.GetDlgItemInt(IDC_EDIT_ALIGN));
}

void CCorvaLogic::OnChangeSysInfoAddr()
{
    m_st.m_nSysInfoAddr = ParseHexText(m_wnd.GetDlgItemText(IDC_EDIT_SYSINFO_ADDR));
}

void CCorvaLogic::OnChangeSysInfoGap()
{
    m_st.m_nSysInfoGap = ParseHexText(m_wnd.GetDlgItemText(IDC_EDIT_SYSINFO_GAP));
}

void CCorvaLogic::OnTimer(int nTimerId)
{
    if (nTimerId != IDT_OFFSET_SHIFT && nTimerId != IDT_OFFSET_RESTORE) {
        return;
    }
    // Timers repeat until killed, so each is stopped on arrival to make it fire once.
    m_wnd.KillTimer(nTimerId);
    // The timers compare the refresh row unsigned, so -1 names no row.
    const auto nFirst = static_cast<std::uint32_t>(m_st.m_nRefreshRow);
    if (nFirst > 7) {
        return;
    }
    const bool bShift = nTimerId == IDT_OFFSET_SHIFT;
    // Rows above the edited one are left alone: with row index 2 and five files, indices 2, 3 and
    // 4 are rewritten.
    for (int i = static_cast<int>(nFirst); i < m_st.FileCount(); ++i) {
        if (OffsetText(i).empty()) {
            continue;
        }
        // Both passes format the stored offset, not the field's text, so the shifted display never
        // feeds back into the value.
        const std::uint32_t dwOffset = m_st.Entry(i).dwOffset;
        m_wnd.SetDlgItemText(kRowOffsetIds[static_cast<std::size_t>(i)],
                             bShift ? FormatHexTextShifted(dwOffset) : FormatHexText(dwOffset));
    }
    if (bShift) {
        m_wnd.SetTimer(IDT_OFFSET_RESTORE, kOffsetRestoreMs);
    }
}

}  // namespace corva
