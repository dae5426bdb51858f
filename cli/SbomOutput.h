#pragma once

#include <optional>
#include <string>

#include "cli/Arguments.h"
#include "core/files/OutputFile.h"
#include "core/image/Manifest.h"
#include "core/project/SbomJson.h"

namespace corva::cli {

// What the SBOM options and SOURCE_DATE_EPOCH ask for; a format or a SOURCE_DATE_EPOCH that is
// none is a usage error.
SbomOptions SbomOptionsOf(const SbomRequest& request, const std::string& strImageName);

// The name an SBOM gives the image at strPath: its file name.
std::string SbomImageName(const std::string& strPath);

// An SBOM written beside an image, opened before the build as the manifest's target is, so that a
// folder it cannot be written to stops the build before an image is written.
class CSbomTarget {
public:
    // Takes the lock of strImage unless it is empty (an image on a stream, or a lock held
    // already); force as CManifestTarget takes it.
    CSbomTarget(const std::string& strImage, const char* pszOption, const std::string& strPath,
                std::optional<bool> force);

    // Writes the SBOM in place; the error line when it could not be written.
    std::optional<Message> Commit(const BuildManifest& manifest, const SbomOptions& options);

private:
    COutputLock m_lock;
    CReplacingOutputFile m_file;
    std::string m_strPath;
};

}  // namespace corva::cli
