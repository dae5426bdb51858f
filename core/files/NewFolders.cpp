#include "core/files/NewFolders.h"

#include <system_error>

namespace corva {

CNewFolders::CNewFolders(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path part = folder; !part.empty(); part = part.parent_path()) {
        if (std::filesystem::exists(std::filesystem::symlink_status(part, ec)) || part == part.parent_path()) {
            break;
        }
        missing.push_back(part);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Made by another program meanwhile: theirs, not removed.
        if (!std::filesystem::create_directory(*it, ec) || ec) {
            break;
        }
        m_made.push_back(*it);
    }
    m_bMade = std::filesystem::is_directory(folder, ec);
}

CNewFolders::~CNewFolders()
{
    // Only an empty folder is removed: whatever anyone put there stays.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        std::error_code ec;
        if (!std::filesystem::remove(*it, ec)) {
            break;
        }
    }
}

}  // namespace corva
