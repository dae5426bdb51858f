#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// What tests need of the operating system beyond core/files/OsFile.h: one implementation per
// operating system, chosen by the build.
namespace corva::test {

// Makes a named pipe at the path; false where named pipes do not live in folders (Windows).
bool MakeNamedPipe(const std::string& strPath);
bool NamedPipesLiveInFolders();
// Opens the named pipe for writing, without waiting, and closes it again: a reader waiting in
// open() for a writer goes on and finds the pipe empty. False when no reader was waiting.
bool ReleasePipeReader(const std::string& strPath);

// The longest file name, in bytes, that the folder takes.
std::size_t LongestFileName(const std::filesystem::path& folder);

}  // namespace corva::test
