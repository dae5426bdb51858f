#include "cli/ManifestTarget.h"

#include "cli/CliTexts.h"
#include "core/project/ManifestJson.h"

namespace corva::cli {

namespace {

constexpr BesideFileTexts kManifestFileTexts = {texts::kFmtCliManifestTargetUnusable, texts::kFmtCliManifestReadOnly,
                                                texts::kFmtCliManifestNotWritten};

}  // namespace

CManifestTarget::CManifestTarget(const std::string& strImage, const char* pszOption, const std::string& strPath,
                                 std::optional<bool> force)
    : m_target(strImage, pszOption, strPath, force, kManifestFileTexts)
{
}

std::optional<Message> CManifestTarget::Commit(const BuildManifest& manifest)
{
    return m_target.Commit(ManifestText(manifest));
}

}  // namespace corva::cli
