#include "core/project/Replay.h"

namespace corva {

CReplay::CReplay(const BuildChoices& choices, const FileStandIns* pStandIns)
{
    m_wnd.SetFileStandIns(pStandIns);
    m_report = CBuildDriver(m_wnd, m_logic).Run(choices, ReplayEnd::BeforeOutput);
}

Message CReplay::Failure() const
{
    for (auto it = m_report.messages.rbegin(); it != m_report.messages.rend(); ++it) {
        if (it->kind == MessageKind::Error) {
            return it->message;
        }
    }
    return ReplayStepMessage(m_report.lastStep, m_report.nRow);
}

}  // namespace corva
