/*
 * Turns the error code of a manifest read into a usage error that names the option and the path,
 * so a caller gets either a manifest or an exception.
 */
#include "cli/ManifestOption.h"

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/project/ManifestJson.h"

namespace corva::cli {

BuildManifest LoadManifestOption(const std::string& strPath)
{
    ManifestFile file = ReadManifestFile(strPath);
    switch (file.error) {
    case ManifestFileError::Unreadable:
        throw CUsageError(FormatText(texts::kFmtCliNoSuchFile, kOptManifest, ShownText(strPath).c_str()));
    case ManifestFileError::NotManifest:
        throw CUsageError(FormatText(texts::kFmtCliVerifyBadManifest, kOptManifest, ShownText(strPath).c_str()));
    case ManifestFileError::None:
        break;
    }
    // A member of a local struct is not moved implicitly on return; without std::move the manifest
    // would be copied.
    return std::move(file.manifest);
}

}  // namespace corva::cli
