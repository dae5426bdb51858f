#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "core/files/OutputFile.h"
#include "core/image/Manifest.h"

namespace corva::cli {

// The erase map of a build: opened before anything is written, so that a place it cannot go ends
// the command before the image is replaced, and written once the image is in place.
class CEraseMapTarget {
public:
    // A target that cannot be written ends the command with the reason.
    explicit CEraseMapTarget(const std::string& strPath);

    // The error line when it could not be written.
    std::optional<Message> Commit(const BuildManifest& manifest);

private:
    CReplacingOutputFile m_file;
    std::string m_strPath;
};

// The line that says how much of the image a file that leaves erased blocks out carries.
void PrintCarriedBytes(std::FILE* pStream, const FileBlocks& blocks);

}  // namespace corva::cli
