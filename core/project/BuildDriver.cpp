#include "core/project/BuildDriver.h"

#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/dialog/ControlIds.h"
#include "core/image/Platforms.h"

namespace corva {

void ChooseSysInfoSettings(const RecordSettings& settings, BuildChoices& choices)
{
    const bool bRequired = PlatformSysInfoUse(settings) == SysInfoUse::Required;
    if (settings.nSysInfoAddr != 0 || bRequired) {
        choices.sysInfoAddr = settings.nSysInfoAddr;
    }
    if (settings.nSysInfoGap != 0 || bRequired) {
        choices.sysInfoGap = settings.nSysInfoGap;
    }
}

int StepControlId(BuildStep step, int nRow)
{
    // Row 3 gives index 2; a row outside the range, such as the 0 of steps without a row, falls
    // back to index 0 so the tables are not overrun.
    const auto nIndex = static_cast<std::size_t>(nRow >= 1 && nRow <= kMaxRows ? nRow - 1 : 0);
    switch (step) {
    case BuildStep::Platform:
        return IDC_COMBO_PLATFORM;
    case BuildStep::PackMode:
        return IDC_COMBO_PACKMODE;
    case BuildStep::SysInfoAddr:
        return IDC_EDIT_SYSINFO_ADDR;
    case BuildStep::SysInfoGap:
        return IDC_EDIT_SYSINFO_GAP;
    case BuildStep::Align:
        return IDC_EDIT_ALIGN;
    case BuildStep::OpenRow:
        return kRowOpenIds[nIndex];
    case BuildStep::ImportFastboot:
        return IDC_BTN_FASTBOOT;
    case BuildStep::AddRow:
        return IDC_BTN_ADD;
    case BuildStep::Offset:
        return kRowOffsetIds[nIndex];
    case BuildStep::Output:
        break;
    }
    return IDC_BTN_OUTPUT;
}

std::string ReplayStepText(BuildStep step, int nRow)
{
    // The texts are indexed by the enum's value, so they must keep the order of BuildStep; at()
    // throws for a step past their end.
    return FormatText(texts::kReplaySteps.at(static_cast<std::size_t>(step)), nRow);
}

Message ReplayStepMessage(BuildStep step, int nRow)
{
    const std::string strEnglish = FormatText(texts::kReplayStepsEnglish.at(static_cast<std::size_t>(step)), nRow);
    return MessageOf(texts::kStepNotTaken, FormatText(texts::kStepNotTaken.pszEnglish, strEnglish.c_str()),
                     ReplayStepText(step, nRow));
}

BuildReport CBuildDriver::Run(const BuildChoices& choices, ReplayEnd end)
{
    BuildReport report;
    // Boxes shown before this run are skipped, so an old error cannot fail it.
    m_nSeenMessages = m_wnd.Messages().size();

    if (!Step(BuildStep::Platform, 0, m_wnd.Select(IDC_COMBO_PLATFORM, static_cast<int>(choices.platform)), report)) {
        return report;
    }
    // A user leaves a combo alone that already shows the wanted mode; it is disabled outside R260.
    if (m_wnd.GetCurSel(IDC_COMBO_PACKMODE) != static_cast<int>(choices.mode) &&
        !Step(BuildStep::PackMode, 0, m_wnd.Select(IDC_COMBO_PACKMODE, static_cast<int>(choices.mode)), report)) {
        return report;
    }
    // An unset address or interval takes no step and leaves the edit's present text in force.
    if (choices.sysInfoAddr &&
        !Step(BuildStep::SysInfoAddr, 0, m_wnd.Retype(IDC_EDIT_SYSINFO_ADDR, FormatHexText(*choices.sysInfoAddr)), report)) {
        return report;
    }
    if (choices.sysInfoGap &&
        !Step(BuildStep::SysInfoGap, 0, m_wnd.Retype(IDC_EDIT_SYSINFO_GAP, FormatHexText(*choices.sysInfoGap)), report)) {
        return report;
    }
    if (!Step(BuildStep::Align, 0,
              m_wnd.Retype(IDC_EDIT_ALIGN, std::to_string(choices.nAlign)) && m_wnd.PressEnter(IDC_EDIT_ALIGN), report)) {
        return report;
    }

    for (std::size_t nFile = 0; nFile < choices.files.size(); ++nFile) {
        if (nFile > 0 && !Step(BuildStep::AddRow, m_logic.State().FileCount() + 1, m_wnd.Click(IDC_BTN_ADD), report)) {
            return report;
        }
        // Add puts the new row last. With a fastboot file in row 2, the second file finds a count
        // of 3 and opens index 2, which is row 3.
        const int nRow = nFile == 0 ? 0 : m_logic.State().FileCount() - 1;
        // The answer has to be queued before the click, because the click is what asks for a file.
        m_wnd.QueueFileDialogAnswer(choices.files[nFile]);
        if (!Step(BuildStep::OpenRow, nRow + 1, m_wnd.Click(kRowOpenIds[static_cast<std::size_t>(nRow)]), report)) {
            return report;
        }
        // Imported right after file 1 and before any Add, so that it gets row 2 and the later
        // files follow it.
        if (nFile == 0 && choices.fastboot) {
            m_wnd.QueueFileDialogAnswer(*choices.fastboot);
            if (!Step(BuildStep::ImportFastboot, 2, m_wnd.Click(IDC_BTN_FASTBOOT), report)) {
                return report;
            }
        }
    }

    for (const auto& [nRowNumber, dwOffset] : choices.offsets) {
        // A row number out of range counts as a refused step, and the short-circuit keeps id 0
        // from reaching the window.
        const bool bInRange = nRowNumber >= 1 && nRowNumber <= kMaxRows;
        const int nId = bInRange ? kRowOffsetIds[static_cast<std::size_t>(nRowNumber - 1)] : 0;
        if (!Step(BuildStep::Offset, nRowNumber,
                  bInRange && m_wnd.Retype(nId, FormatHexText(dwOffset)) && m_wnd.PressEnter(nId), report)) {
            return report;
        }
    }

    if (end == ReplayEnd::BeforeOutput) {
        report.outcome = BuildOutcome::Ready;
        return report;
    }
    m_wnd.QueueFileDialogAnswer(choices.strOutput);
    // The result is not needed: Step sets the outcome for the output step either way.
    Step(BuildStep::Output, 0, m_wnd.Click(IDC_BTN_OUTPUT), report);
    return report;
}

bool CBuildDriver::Step(BuildStep step, int nRow, bool bTaken, BuildReport& report)
{
    report.lastStep = step;
    report.nRow = nRow;
    if (!bTaken) {
        report.outcome = BuildOutcome::Refused;
        return false;
    }
    bool bEnded = false;
    bool bWritten = false;
    const std::vector<Message>& messages = m_wnd.ShownMessages();
    const std::vector<MessageKind>& kinds = m_wnd.MessageKinds();
    for (; m_nSeenMessages < messages.size(); ++m_nSeenMessages) {
        const MessageKind kind = kinds[m_nSeenMessages];
        report.messages.push_back({messages[m_nSeenMessages], kind});
        bWritten = bWritten || kind == MessageKind::Done;
        bEnded = bEnded || kind == MessageKind::Error;
    }
    if (step == BuildStep::Output) {
        // A build that ends without any box wrote nothing either.
        report.outcome = bWritten && !bEnded ? BuildOutcome::Written : BuildOutcome::Failed;
        return false;
    }
    if (bEnded) {
        report.outcome = BuildOutcome::Failed;
        return false;
    }
    return true;
}

}  // namespace corva
