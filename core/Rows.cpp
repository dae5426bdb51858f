/*
 * Keeps the dialog's file rows and enabled controls in step with the row count and the two combo
 * selections. A selection index is looked up in a small rule table, and the flags of the rule
 * found go straight to EnableWindow. Choosing a platform applies its own rule first and, for R260,
 * the packing-mode rule after it. The row count lives in m_st.m_hdr.nFileCount, so adding and
 * deleting change it before ShowRows turns it into visible controls.
 */
#include <array>

#include "core/ControlIds.h"
#include "core/CorvaLogic.h"
#include "core/Texts.h"

namespace corva {

namespace {

// Enable states set by a platform or packing-mode selection, for the controls they govern.
struct EnableRule {
    // Compared with the combo's selected index, so the enum values used in the tables must follow
    // the order of the combo's items.
    int nSelection;
    bool bSysInfo;     // 1054 and 1061
    bool bFastboot;    // 1062
    bool bPackMode;    // 1063 (platform rule only)
    bool bThenPackModeRule;
};

// R260's flags are only a starting point: with MCU Only the packing-mode rule disables the SYSINFO
// edits again, with CPU Only the fastboot button.
constexpr std::array<EnableRule, 3> kPlatformRules = {{
    {static_cast<int>(ChipPlatform::R200), true, false, false, false},
    {static_cast<int>(ChipPlatform::R220), false, false, false, false},
    {static_cast<int>(ChipPlatform::R260), true, true, true, true},
}};

constexpr std::array<EnableRule, 3> kPackModeRules = {{
    {static_cast<int>(PackMode::Normal), true, true, false, false},
    {static_cast<int>(PackMode::McuOnly), false, true, false, false},
    {static_cast<int>(PackMode::CpuOnly), true, false, false, false},
}};

const EnableRule* FindRule(const std::array<EnableRule, 3>& rules, int nSelection)
{
    for (const EnableRule& rule : rules) {
        if (rule.nSelection == nSelection) {
            return &rule;
        }
    }
    // Both handlers return on null and leave every control as it was.
    return nullptr;
}

}  // namespace

void CCorvaLogic::ShowRows()
{
    // Visits every row up to kMaxRows, not just the used ones, so that rows past the count get
    // hidden: with three files, rows 0 to 2 are shown and the rest hidden.
    for (int i = 0; i < kMaxRows; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const bool bShow = i < m_st.FileCount();
        for (int nId : {m_st.m_nLabelId[n], m_st.m_nOffsetId[n], m_st.m_nSizeId[n], m_st.m_nPathId[n], m_st.m_nOpenId[n]}) {
            m_wnd.ShowWindow(nId, bShow);
        }
    }
}

void CCorvaLogic::OnAddRow()
{
    m_st.m_hdr.nFileCount += 1;
    // At the limit the count is put back to kMaxRows, and ShowRows is skipped because the visible
    // rows have not changed.
    if (m_st.m_hdr.nFileCount > kMaxRows) {
        m_st.m_hdr.nFileCount = kMaxRows;
        m_wnd.MessageBox(texts::kMsgRowLimit);
        return;
    }
    ShowRows();
}

void CCorvaLogic::OnDeleteRow()
{
    // Only the last row can be deleted, so no other row moves. The index is the count less one,
    // which needs a count of at least 1; the reset further down keeps that true after the only row
    // is deleted.
    const int i = m_st.FileCount() - 1;
    const auto n = static_cast<std::size_t>(i);
    // OnAddRow clears nothing, so whatever stayed here would reappear when the row is added again.
    m_st.Entry(i) = FileEntry{};
    m_st.m_strPath[n].clear();
    m_wnd.SetDlgItemText(m_st.m_nOffsetId[n], "");
    m_wnd.SetDlgItemText(m_st.m_nSizeId[n], "");
    m_wnd.SetDlgItemText(m_st.m_nPathId[n], "");
    m_st.m_hdr.nFileCount -= 1;

    if (m_st.m_hdr.nFileCount == 0) {
        m_st.m_hdr.nFileCount = 1;
        for (int nId : {IDC_COMBO_PLATFORM, IDC_COMBO_PACKMODE, IDC_EDIT_SYSINFO_ADDR, IDC_EDIT_SYSINFO_GAP,
                        kRowOffsetIds[0]}) {
            m_wnd.EnableWindow(nId, true);
        }
        // Must follow the loop above, because the packing-mode rule may disable SYSINFO edits that
        // the loop has just enabled.
        OnChangePackMode();
        return;
    }

    if (m_st.m_hdr.nFileCount == 1 && CurrentPlatform() == ChipPlatform::R260) {
        m_wnd.EnableWindow(IDC_BTN_FASTBOOT, CurrentPackMode() != PackMode::CpuOnly);
        m_wnd.EnableWindow(kRowOpenIds[1], true);
        m_st.m_bFastboot = 0;
    }
    m_st.m_nRefreshRow = -1;
    RecalcOffsets(0);
    // The count is already lowered, so this call hides the deleted row.
    ShowRows();
}

void CCorvaLogic::OnChangePlatform()
{
    const EnableRule* pRule = FindRule(kPlatformRules, m_wnd.GetCurSel(IDC_COMBO_PLATFORM));
    if (!pRule) {
        return;
    }
    m_wnd.EnableWindow(IDC_EDIT_SYSINFO_ADDR, pRule->bSysInfo);
    m_wnd.EnableWindow(IDC_EDIT_SYSINFO_GAP, pRule->bSysInfo);
    m_wnd.EnableWindow(IDC_BTN_FASTBOOT, pRule->bFastboot);
    m_wnd.EnableWindow(IDC_COMBO_PACKMODE, pRule->bPackMode);
    if (pRule->bThenPackModeRule) {
        OnChangePackMode();
    }
}

void CCorvaLogic::OnChangePackMode()
{
    const EnableRule* pRule = FindRule(kPackModeRules, m_wnd.GetCurSel(IDC_COMBO_PACKMODE));
    if (!pRule) {
        return;
    }
    m_wnd.EnableWindow(IDC_EDIT_SYSINFO_ADDR, pRule->bSysInfo);
    m_wnd.EnableWindow(IDC_EDIT_SYSINFO_GAP, pRule->bSysInfo);
    m_wnd.EnableWindow(IDC_BTN_FASTBOOT, pRule->bFastboot);
}

}  // namespace corva
