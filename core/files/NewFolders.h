#pragma once

#include <filesystem>
#include <vector>

namespace corva {

// The folders of a path that a command makes, removed again when it ends with nothing in them:
// a command that fails leaves no folder it made behind, and never removes one it did not make.
class CNewFolders {
public:
    // Makes the folder and those above it that are missing; Made() says whether it now is one.
    explicit CNewFolders(const std::filesystem::path& folder);
    CNewFolders(const CNewFolders&) = delete;
    CNewFolders& operator=(const CNewFolders&) = delete;
    ~CNewFolders();

    bool Made() const { return m_bMade; }

private:
    std::vector<std::filesystem::path> m_made;  // the deepest last
    bool m_bMade = false;
};

}  // namespace corva
