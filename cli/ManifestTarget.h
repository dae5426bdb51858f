#pragma once

#include <optional>
#include <string>

#include "core/files/OutputFile.h"
#include "core/image/Manifest.h"

namespace corva::cli {

// A manifest written beside an image: its target is opened before anything is written, as the
// image's own is, and the image's lock is held until both are in place, so that a manifest on disk
// always describes the image beside it.
class CManifestTarget {
public:
    // Takes the lock of strImage (none when it is empty: an image on a stream), then opens strPath
    // for the manifest. A target that cannot be
    // written, or a read-only one, ends the command with the reason; force says whether --force
    // was given, nothing when the command has no --force.
    CManifestTarget(const std::string& strImage, const char* pszOption, const std::string& strPath,
                    std::optional<bool> force);

    // Writes the manifest in place; the error line when it could not be written.
    std::optional<Message> Commit(const BuildManifest& manifest);

private:
    COutputLock m_lock;
    CReplacingOutputFile m_file;
    std::string m_strPath;
};

}  // namespace corva::cli
