#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/image/Manifest.h"

namespace corva {

// What a file that leaves erased blocks out carries, as the manifest and the build's --json say it:
// the block size, the bytes handed to the file (padding included) and the bytes its records hold.
nlohmann::ordered_json SkipErasedJson(const FileBlocks& blocks);

// The erase map of such a file: its format and base, the image's length and SHA-256 as the
// manifest has them, and the runs of blocks to erase only and to erase and program, in the
// programmer's addresses. No time stamps, so the same build gives the same bytes.
std::string EraseMapText(const BuildManifest& manifest);

}  // namespace corva
