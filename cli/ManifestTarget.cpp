#include "cli/ManifestTarget.h"

#include <stdexcept>

#include "cli/CliTexts.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/MessageTexts.h"
#include "core/project/ManifestJson.h"

namespace corva::cli {

CManifestTarget::CManifestTarget(const std::string& strImage, const char* pszOption, const std::string& strPath,
                                 std::optional<bool> force)
    : m_strPath(strPath)
{
    if (!strImage.empty()) {
        m_lock.Take(strImage);
    }
    // Marked read-only by its user, as an image is: replaced only on the same word.
    if (IsReadOnlyOutput(strPath) && !force.value_or(false)) {
        throw CUsageError(force ? MakeMessage(texts::kFmtCliManifestReadOnly, pszOption, ShownText(strPath).c_str())
                                : MakeMessage(texts::kFmtCliManifestTargetUnusable, pszOption, ShownText(strPath).c_str(),
                                              texts::kReasonReadOnly));
    }
    if (!m_file.Create(strPath)) {
        throw CUsageError(MakeMessage(texts::kFmtCliManifestTargetUnusable, pszOption, ShownText(strPath).c_str(),
                                      m_file.Failure().reason));
    }
}

std::optional<Message> CManifestTarget::Commit(const BuildManifest& manifest)
{
    const std::string strText = ManifestText(manifest);
    if (m_file.Write(strText.data(), strText.size()) && m_file.Commit()) {
        return std::nullopt;
    }
    return MakeMessage(texts::kFmtCliManifestNotWritten, ShownText(m_strPath).c_str(), m_file.Failure().reason);
}

}  // namespace corva::cli
