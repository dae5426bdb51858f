#include "core/project/ProjectFromWindow.h"

#include <array>

#include "core/dialog/ControlIds.h"
#include "core/dialog/HeadlessDialog.h"

namespace corva {

namespace {

struct Replayed {
    BuildReport report;
    std::array<std::uint32_t, kMaxRows> adwOffsets{};
};

Replayed Replay(const BuildChoices& choices)
{
    CHeadlessDialog dialog;
    Replayed replayed;
    replayed.report = CBuildDriver(dialog.Window(), dialog.Logic()).Run(choices, ReplayEnd::BeforeOutput);
    for (int i = 0; i < kMaxRows; ++i) {
        replayed.adwOffsets[static_cast<std::size_t>(i)] = dialog.Logic().State().Entry(i).dwOffset;
    }
    return replayed;
}

template <typename Enum>
Enum FromSelection(int nIndex, Enum fallback)
{
    return nIndex >= 0 && nIndex <= 2 ? static_cast<Enum>(nIndex) : fallback;
}

}  // namespace

BuildChoices WindowSnapshot(const CCorvaLogic& logic, const IWindowServices& wnd, const std::string& strOutput)
{
    const MergeState& st = logic.State();
    BuildChoices choices;
    choices.platform = FromSelection(wnd.GetCurSel(IDC_COMBO_PLATFORM), ChipPlatform::R200);
    // Outside R260 the mode combo is disabled and the mode decides nothing.
    if (choices.platform == ChipPlatform::R260) {
        choices.mode = FromSelection(wnd.GetCurSel(IDC_COMBO_PACKMODE), PackMode::Normal);
    }
    choices.nAlign = static_cast<int>(st.m_nAlign);
    // An empty SYSINFO field is a choice of its own: loading row 1 on R260 asks for both. Fields
    // the platform and mode disable decide nothing, whatever they hold.
    if (SysInfoFieldsEnabled(choices.platform, choices.mode)) {
        if (!wnd.GetDlgItemText(IDC_EDIT_SYSINFO_ADDR).empty()) {
            choices.sysInfoAddr = st.m_nSysInfoAddr;
        }
        if (!wnd.GetDlgItemText(IDC_EDIT_SYSINFO_GAP).empty()) {
            choices.sysInfoGap = st.m_nSysInfoGap;
        }
    }
    for (int nLoaded = 0; nLoaded < st.FileCount(); ++nLoaded) {
        const auto n = static_cast<std::size_t>(nLoaded);
        if (wnd.GetDlgItemText(kRowPathIds[n]).empty()) {
            break;
        }
        if (nLoaded == 1 && st.m_bFastboot == 1) {
            choices.fastboot = st.m_strPath[n];
        } else {
            choices.files.push_back(st.m_strPath[n]);
        }
        choices.offsets[nLoaded + 1] = st.Entry(nLoaded).dwOffset;
    }
    choices.strOutput = strOutput;
    return choices;
}

BuildChoices ChoicesFromWindow(const CCorvaLogic& logic, const IWindowServices& wnd, const std::string& strOutput)
{
    const MergeState& st = logic.State();
    BuildChoices choices = WindowSnapshot(logic, wnd, strOutput);
    const int nLoaded = static_cast<int>(choices.offsets.size());
    choices.offsets.clear();

    // The offsets the window holds may come from any history of edits; the replay takes the
    // settings, the files and then the offsets in row order. So the rows that a replay places
    // elsewhere are found one at a time, each fixing the rows after it.
    for (int nTry = 0; nTry <= kMaxRows + 1; ++nTry) {
        const Replayed replayed = Replay(choices);
        const BuildStep lastStep = replayed.report.lastStep;
        if (replayed.report.outcome == BuildOutcome::Refused &&
            (lastStep == BuildStep::SysInfoAddr || lastStep == BuildStep::SysInfoGap)) {
            // The platform and mode disable the fields; their texts decide nothing then.
            choices.sysInfoAddr.reset();
            choices.sysInfoGap.reset();
            continue;
        }
        if (replayed.report.outcome != BuildOutcome::Ready) {
            break;
        }
        int nDiffering = 0;
        while (nDiffering < nLoaded &&
               replayed.adwOffsets[static_cast<std::size_t>(nDiffering)] == st.Entry(nDiffering).dwOffset) {
            ++nDiffering;
        }
        if (nDiffering == nLoaded || choices.offsets.count(nDiffering + 1) != 0) {
            break;
        }
        choices.offsets[nDiffering + 1] = st.Entry(nDiffering).dwOffset;
    }
    return choices;
}

}  // namespace corva
