#include "core/files/FolderLock.h"

namespace corva {

namespace {

constexpr char kLockName[] = ".corva-folder.lock";

}  // namespace

const char* CFolderLock::Name()
{
    return kLockName;
}

CFolderLock::ETake CFolderLock::Take(const std::filesystem::path& folder)
{
    return Take(folder, kLockName);
}

CFolderLock::ETake CFolderLock::Take(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    Release();
    if (!m_folder.Open(folder)) {
        return ETake::kFailed;
    }
    m_name = name;
    // A lock file of an ended command holds no lock any more: it is removed and made again. Twice
    // at most, since a command that takes the name in between holds it.
    for (int n = 0; n < 2; ++n) {
        switch (os::CreateNewFile(m_folder, name, m_file)) {
        case os::ECreateResult::kCreated:
            if (os::LockFile(m_file) && os::NamesFile(m_folder, name, m_file)) {
                m_guard.Protect(m_folder, name);
                return ETake::kTaken;
            }
            // Taken for a leftover by another command in the moment before the lock: it is theirs.
            m_file.Close();
            return ETake::kHeld;
        case os::ECreateResult::kExists:
            if (!os::RemoveUnusedFile(m_folder, name)) {
                return ETake::kHeld;
            }
            continue;
        case os::ECreateResult::kFailed:
            return ETake::kFailed;
        }
    }
    return ETake::kHeld;
}

void CFolderLock::Release()
{
    if (m_file.IsOpen()) {
        os::RemoveFile(m_folder, m_name);
        m_guard.Release();
        m_file.Close();
    }
}

}  // namespace corva
