#pragma once

#include <filesystem>
#include <string>

#include "core/FileIo.h"

namespace corva {

// A full path as a file dialog would return it: relative paths are taken from base.
inline std::string FullPath(const std::string& strPath, const std::filesystem::path& base)
{
    const std::filesystem::path path = PathFromUtf8(strPath);
    return Utf8FromPath((path.is_absolute() ? path : base / path).lexically_normal());
}

}  // namespace corva
