#pragma once

#include <filesystem>
#include <string>

namespace corva::cli {

// Paths travel through the core as UTF-8 strings; these convert at the file-system boundary so
// that blanks and non-ASCII names survive on every platform.
inline std::filesystem::path PathFromUtf8(const std::string& strPath)
{
    return std::filesystem::path(std::u8string(strPath.begin(), strPath.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string str = path.u8string();
    return std::string(str.begin(), str.end());
}

// A full path as a file dialog would return it: relative paths are taken from strBase.
inline std::string FullPath(const std::string& strPath, const std::filesystem::path& base)
{
    const std::filesystem::path path = PathFromUtf8(strPath);
    return Utf8FromPath((path.is_absolute() ? path : base / path).lexically_normal());
}

}  // namespace corva::cli
