#include "core/project/ProjectDocument.h"

#include <utility>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/files/OsFile.h"

namespace corva {

namespace {

// Whether two paths name one file; false when either names none.
bool SameFile(const std::string& strFirst, const std::string& strSecond)
{
    const std::optional<os::SFileIdentity> first = os::PathIdentity(PathFromUtf8(strFirst));
    return first && first == os::PathIdentity(PathFromUtf8(strSecond));
}

}  // namespace

int ProjectRowCount(const BuildChoices& choices)
{
    // Three files plus a fastboot file give 4.
    return static_cast<int>(choices.files.size()) + (choices.fastboot ? 1 : 0);
}

std::string CProjectDocument::Output(const std::string& strBuilt) const
{
    return strBuilt.empty() ? m_saved.strOutput : strBuilt;
}

void CProjectDocument::Settle(std::optional<std::string> strPath, const BuildChoices& snapshot)
{
    m_strPath = std::move(strPath);
    m_saved = snapshot;
    m_strNote.clear();
    m_nIncompleteRows = 0;
    m_bModified = false;
}

std::string CProjectDocument::ReplayStopped(const BuildReport& report, int nProjectRows)
{
    const std::string strStep = ReplayStepText(report.lastStep, report.nRow);
    const std::string strStop =
        FormatText(report.outcome == BuildOutcome::Refused ? texts::kFmtReplayRefused : texts::kFmtReplayStopped, strStep.c_str());
    m_nIncompleteRows = nProjectRows;
    m_strNote = strStop + '\n' + FormatText(texts::kFmtProjectIncomplete, nProjectRows, ProjectRowCount(m_saved));
    return strStop;
}

std::optional<std::string> CProjectDocument::OverwriteQuestion(const std::string& strPath, int nWindowRows) const
{
    // The count is tested first, so a project that opened whole costs no identity lookup.
    if (m_nIncompleteRows == 0 || !m_strPath || !SameFile(strPath, *m_strPath)) {
        return std::nullopt;
    }
    return FormatText(texts::kFmtSaveIncompleteProject, strPath.c_str(), m_nIncompleteRows, nWindowRows);
}

}  // namespace corva
