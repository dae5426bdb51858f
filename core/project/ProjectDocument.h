#pragma once

#include <optional>
#include <string>

#include "core/project/BuildDriver.h"

namespace corva {

// The rows a project's choices fill, the fastboot file's included.
int ProjectRowCount(const BuildChoices& choices);

// The project a window works on: the file it was opened from or saved to, what the window held
// then, and whether it holds something else now. The window hands in its snapshot after each
// event (WindowSnapshot), so the modified mark costs no replay; only saving replays.
class CProjectDocument {
public:
    const std::optional<std::string>& Path() const { return m_strPath; }
    bool IsModified() const { return m_bModified; }
    // The image the project builds: the one the window built last, else the one it was saved with.
    std::string Output(const std::string& strBuilt) const;

    // The window as just opened or saved, with its snapshot, is the saved state.
    void Settle(std::optional<std::string> strPath, const BuildChoices& snapshot);
    // After an event: whether the window holds something else than was saved.
    void Track(const BuildChoices& snapshot) { m_bModified = snapshot != m_saved; }

    // The replay of the project stopped short of its nProjectRows rows: returns the message that
    // says where; the status line keeps it with how much of the project the window holds.
    std::string ReplayStopped(const BuildReport& report, int nProjectRows);
    // The status line's note about the open project; empty when it opened whole.
    const std::string& StatusNote() const { return m_strNote; }
    // The rows the open project holds while the window could not take them all; 0 otherwise.
    int IncompleteRows() const { return m_nIncompleteRows; }
    // The question to ask before strPath is written with nWindowRows rows, when it names the
    // project that did not open whole; nothing when no question is needed.
    std::optional<std::string> OverwriteQuestion(const std::string& strPath, int nWindowRows) const;

private:
    std::optional<std::string> m_strPath;
    BuildChoices m_saved;
    std::string m_strNote;
    int m_nIncompleteRows = 0;
    bool m_bModified = false;
};

}  // namespace corva
