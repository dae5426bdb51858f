#include "cli/ManifestTarget.h"

#include <stdexcept>

#include "cli/CliTexts.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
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
        throw std::runtime_error(force ? FormatText(texts::kFmtCliManifestReadOnly, pszOption, ShownText(strPath).c_str())
                                       : FormatText(texts::kFmtCliManifestTargetUnusable, pszOption,
                                                    ShownText(strPath).c_str(), texts::kReasonOutputReadOnly));
    }
    if (!m_file.Create(strPath)) {
        throw std::runtime_error(FormatText(texts::kFmtCliManifestTargetUnusable, pszOption, ShownText(strPath).c_str(),
                                            m_file.Failure().strReason.c_str()));
    }
}

std::optional<std::string> CManifestTarget::Commit(const BuildManifest& manifest)
{
    const std::string strText = ManifestText(manifest);
    if (m_file.Write(strText.data(), strText.size()) && m_file.Commit()) {
        return std::nullopt;
    }
    return FormatText(texts::kFmtCliManifestNotWritten, ShownText(m_strPath).c_str(), m_file.Failure().strReason.c_str());
}

}  // namespace corva::cli
