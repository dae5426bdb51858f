#pragma once

#include <optional>
#include <string>

#include "core/base/Message.h"
#include "core/files/OutputFile.h"

namespace corva::cli {

// How the errors of a file written beside an image name it.
struct BesideFileTexts {
    const MessageFormat& unusable;    // the option, the path, the reason
    const MessageFormat& readOnly;    // the option, the path
    const MessageFormat& notWritten;  // the path, the reason
};

// A file written beside an image (a manifest, an SBOM): its target is opened before anything is
// written, as the image's own is, and the image's lock is held until it is in place, so that the
// file on disk always describes the image beside it.
class CBesideTarget {
public:
    // Takes the lock of strImage (none when it is empty: an image on a stream, or a lock another
    // target holds), then opens strPath. A target that cannot be written, or a read-only one, ends
    // the command with the reason; force says whether --force was given, nothing when the command
    // has no --force.
    CBesideTarget(const std::string& strImage, const char* pszOption, const std::string& strPath,
                  std::optional<bool> force, const BesideFileTexts& texts);

    // Writes the text in place; the error line when it could not be written.
    std::optional<Message> Commit(const std::string& strText);

private:
    COutputLock m_lock;
    CReplacingOutputFile m_file;
    std::string m_strPath;
    const BesideFileTexts& m_texts;
};

}  // namespace corva::cli
