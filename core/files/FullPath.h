#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corva {

// A full UTF-8 path as a file dialog would return it, relative paths taken from base (from its
// plain form, see os::PlainSpelling). A ".." is resolved by the system, which goes through
// any link before it; the rest is kept as given, so a link named last stays a link. A network share
// or \\?\ path on Windows given in full is kept exactly as given, and a last name is taken as the
// system makes it (Windows drops its trailing dots and blanks). An empty path stays empty.
std::string FullPath(const std::string& strPath, const std::filesystem::path& base);

// A UTF-8 path as projects and manifests hold it, which move between systems: "/" between its
// parts where the system reads it so (see os::PortableSpelling).
std::string PortablePath(const std::string& strPath);

// FullPath against the working folder. An absolute path needs none; a relative one when there is
// none is a CInputError that names strWhere.
std::string FullPathFromWorkingFolder(const std::string& strPath, const std::string& strWhere);

// Whether two full paths name one file: the same path, or one file the system knows by both names
// (a link, another case on a system that ignores it). A file not made yet is named by its path alone.
bool NamesSameFile(const std::string& strFirst, const std::string& strSecond);
// Whether a full path names one of the files under any name, as NamesSameFile takes it.
bool NamesAnyOf(const std::string& strPath, const std::vector<std::string>& files);

}  // namespace corva
