#pragma once

#include <filesystem>

#include "core/files/OsFile.h"

namespace corva {

// One command at a time writes a folder: the lock is a file of a fixed name in the folder, made
// only when the name is free and locked as the output file's temporary file is, so that the same
// clean-up removes one that an ended command left behind, and never one a live command holds.
class CFolderLock {
public:
    CFolderLock() = default;
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;
    ~CFolderLock() { Release(); }

    enum class ETake { kTaken, kHeld, kFailed };
    // kHeld while another command holds the folder; kFailed when no file can be made there.
    ETake Take(const std::filesystem::path& folder);
    // The same with a lock file of another name, for a lock of one file in the folder.
    ETake Take(const std::filesystem::path& folder, const std::filesystem::path& name);
    // The file is removed before it is closed, so no other command can take it for a leftover first.
    void Release();

    // The lock file's name in the folder; a row file never takes it.
    static const char* Name();

private:
    os::CFolder m_folder;
    os::CFileHandle m_file;
    std::filesystem::path m_name;
    // Released before the folder above is closed.
    os::CInterruptGuard m_guard;
};

}  // namespace corva
