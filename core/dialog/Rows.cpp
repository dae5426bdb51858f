#include <array>

#include "core/base/MessageTexts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/CorvaLogic.h"

namespace corva {

namespace {

// Enable states that a platform or packing-mode selection gives the controls it governs.
struct PackModeRule {
    PackMode mode;
    bool bSysInfo;   // 1054 and 1061
    bool bFastboot;  // 1062
};

struct PlatformRule {
    ChipPlatform platform;
    bool bSysInfo;
    bool bFastboot;
    bool bPackModeCombo;     // 1063
    bool bThenPackModeRule;  // the packing-mode rule refines the fields afterwards
};

// Searched by value, so the order of the entries is free. Only R260 hands over to the packing-mode
// rule.
constexpr std::array<PlatformRule, 3> kPlatformRules = {{
    {ChipPlatform::R200, true, false, false, false},
    {ChipPlatform::R220, false, false, false, false},
    {ChipPlatform::R260, true, true, true, true},
}};

constexpr std::array<PackModeRule, 3> kPackModeRules = {{
    {PackMode::Normal, true, true},
    {PackMode::McuOnly, false, true},
    {PackMode::CpuOnly, true, false},
}};

// A selection index outside the table (none selected) finds no rule and changes nothing.
const PlatformRule* FindPlatformRule(ChipPlatform platform)
{
    for (const PlatformRule& rule : kPlatformRules) {
        if (rule.platform == platform) {
            return &rule;
        }
    }
    return nullptr;
}

const PackModeRule* FindPackModeRule(PackMode mode)
{
    for (const PackModeRule& rule : kPackModeRules) {
        if (rule.mode == mode) {
            return &rule;
        }
    }
    return nullptr;
}

void EnableSysInfoAndFastboot(IWindowServices& wnd, bool bSysInfo, bool bFastboot)
{
    wnd.EnableWindow(IDC_EDIT_SYSINFO_ADDR, bSysInfo);
    wnd.EnableWindow(IDC_EDIT_SYSINFO_GAP, bSysInfo);
    wnd.EnableWindow(IDC_BTN_FASTBOOT, bFastboot);
}

}  // namespace

// Answers from the tables alone, without touching the window. R260 with McuOnly gives false, while
// R200 gives true in any mode, since its rule ignores the mode. With no platform selected the
// answer is true.
bool SysInfoFieldsEnabled(ChipPlatform platform, PackMode mode)
{
    const PlatformRule* pPlatform = FindPlatformRule(platform);
    if (!pPlatform) {
        return true;
    }
    const PackModeRule* pMode = pPlatform->bThenPackModeRule ? FindPackModeRule(mode) : nullptr;
    return pMode ? pMode->bSysInfo : pPlatform->bSysInfo;
}

void CCorvaLogic::ShowRows()
{
    // Runs over all possible rows, not just those in use, so that a row just deleted is hidden.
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
    if (m_st.m_hdr.nFileCount > kMaxRows) {
        m_st.m_hdr.nFileCount = kMaxRows;
        m_wnd.MessageBox(MessageKind::Error, MakeMessage(texts::kRowLimit));
        return;
    }
    ShowRows();
}

void CCorvaLogic::OnDeleteRow()
{
    const int i = m_st.FileCount() - 1;
    const auto n = static_cast<std::size_t>(i);
    // The offset has to return to 0: RecalcOffsets would take a leftover value as the place of a
    // file loaded here later.
    m_st.Entry(i) = FileEntry{};
    m_st.m_strPath[n].clear();
    m_wnd.SetDlgItemText(m_st.m_nOffsetId[n], "");
    m_wnd.SetDlgItemText(m_st.m_nSizeId[n], "");
    m_wnd.SetDlgItemText(m_st.m_nPathId[n], "");
    m_st.m_hdr.nFileCount -= 1;

    if (m_st.m_hdr.nFileCount == 0) {
        // The last row is emptied but stays, and the settings locked by loading it open again.
        m_st.m_hdr.nFileCount = 1;
        for (int nId : {IDC_COMBO_PLATFORM, IDC_COMBO_PACKMODE, IDC_EDIT_SYSINFO_ADDR, IDC_EDIT_SYSINFO_GAP,
                        kRowOffsetIds[0]}) {
            m_wnd.EnableWindow(nId, true);
        }
        // The loop has enabled the SYSINFO fields even for McuOnly; the packing-mode rule disables
        // them again there.
        OnChangePackMode();
        return;
    }

    // With one row left the fastboot file is gone, so its button returns, except in CpuOnly, and
    // the second row accepts ordinary files again.
    if (m_st.m_hdr.nFileCount == 1 && CurrentPlatform() == ChipPlatform::R260) {
        m_wnd.EnableWindow(IDC_BTN_FASTBOOT, CurrentPackMode() != PackMode::CpuOnly);
        m_wnd.EnableWindow(kRowOpenIds[1], true);
        m_st.m_bFastboot = 0;
    }
    m_st.m_nRefreshRow = -1;
    RecalcOffsets(0);
    ShowRows();
}

void CCorvaLogic::OnChangePlatform()
{
    const PlatformRule* pRule = FindPlatformRule(CurrentPlatform());
    if (!pRule) {
        return;
    }
    EnableSysInfoAndFastboot(m_wnd, pRule->bSysInfo, pRule->bFastboot);
    m_wnd.EnableWindow(IDC_COMBO_PACKMODE, pRule->bPackModeCombo);
    // Must come after the platform's states: for R260 with CpuOnly they enable the fastboot button
    // and this call disables it.
    if (pRule->bThenPackModeRule) {
        OnChangePackMode();
    }
}

void CCorvaLogic::OnChangePackMode()
{
    if (const PackModeRule* pRule = FindPackModeRule(CurrentPackMode())) {
        EnableSysInfoAndFastboot(m_wnd, pRule->bSysInfo, pRule->bFastboot);
    }
}

}  // namespace corva
