#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/HeadlessDialog.h"
#include "core/dialog/HeadlessWindow.h"
#include "core/files/FileIo.h"

#include "core/base/Message.h"

namespace corva::test {

// A fresh folder under the system's temporary directory, removed with the object.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& strName) const;

private:
    std::filesystem::path m_path;
};

// Deterministic bytes for fixture files: byte i of a file made with seed s.
std::vector<std::uint8_t> PatternBytes(std::size_t nSize, std::uint32_t nSeed);
// Writes bytes to a file and returns its path.
std::string WriteFile(const std::string& strPath, const std::vector<std::uint8_t>& bytes);
// A file of nSize pattern bytes whose first word (little-endian) is dwFirstWord when it has room.
std::string MakeFile(const std::string& strPath, std::size_t nSize, std::uint32_t dwFirstWord, std::uint32_t nSeed = 1);
std::vector<std::uint8_t> ReadAll(const std::string& strPath);
// The window's texts of messages, in order.
std::vector<std::string> ChineseTexts(const std::vector<Message>& messages);
// The names in a folder, as UTF-8.
std::set<std::string> FolderNames(const std::filesystem::path& folder);
// Everything under a folder, by path from it: a file's bytes, a link's target, or a folder's mark;
// links are not followed. Two snapshots are equal only when nothing was made, removed or changed.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t nPos);
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t nPos, std::uint32_t dwWord);

// While it lives, writes past nBytes of a file fail as on a full disk.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(std::uint64_t nBytes);
    ~CFileSizeLimit();
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
};

// The logic in its headless window, initialised as the dialog opens, with the steps tests repeat.
struct CDialogHarness {
    CHeadlessDialog dialog;
    CHeadlessWindow& wnd = dialog.Window();
    CCorvaLogic& logic = dialog.Logic();

    MergeState& St() { return logic.State(); }
    std::string Text(int nId) const { return wnd.GetDlgItemText(nId); }
    // Opens a file into a row through the row's open button and the file dialog.
    bool Open(int nRow, const std::string& strPath);
    // Imports a fastboot file through its button.
    bool ImportFastboot(const std::string& strPath);
    // Selects platform and mode and types the SYSINFO fields (empty text: left alone).
    void Configure(ChipPlatform platform, PackMode mode, const std::string& strAddr = "", const std::string& strGap = "");
    // Adds a row and opens a file into it.
    bool AddAndOpen(const std::string& strPath);
};

}  // namespace corva::test
