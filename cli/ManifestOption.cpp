#include "cli/ManifestOption.h"

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "cli/InputFileCheck.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/project/ManifestJson.h"

namespace corva::cli {

BuildManifest LoadManifestOption(const std::string& strPath, const char* pszOption)
{
    // Missing, or a folder, a pipe or a device: said as for any file to read.
    std::error_code ec;
    if (const MessageFormat* pFormat = NoFileToReadFormat(strPath, ec)) {
        throw CUsageError(MakeMessage(*pFormat, pszOption, ShownText(strPath).c_str()));
    }
    ManifestFile file = ReadManifestFile(strPath);
    switch (file.error) {
    case ManifestFileError::NotManifest:
        throw CUsageError(MakeMessage(texts::kFmtCliVerifyBadManifest, pszOption, ShownText(strPath).c_str()));
    case ManifestFileError::NotJson:
    case ManifestFileError::BadValue:
        throw *file.why;
    case ManifestFileError::None:
        break;
    }
    return std::move(file.manifest);
}

}  // namespace corva::cli
