#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "core/project/BuildDriver.h"
#include "core/project/ProjectDocument.h"

class QMenu;
class QWidget;

namespace corva {

class CCorvaDlg;
class CPlaces;

// The window's side of the open project: the File menu's project entries, their file dialogs and
// questions, and the caption. What the project holds and whether the window changed it is the
// core's CProjectDocument, kept up to date after each event from the window's snapshot.
class CProjectDocumentView : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<CCorvaDlg&()> dialog;
        // A fresh dialog in its start state, for a project to be replayed on.
        std::function<void()> resetDialog;
        // Shows the map, the status line and the caption anew.
        std::function<void()> refresh;
    };
    CProjectDocumentView(QWidget& window, CPlaces& places, Hooks hooks);

    const CProjectDocument& Document() const { return m_doc; }
    // True while an opened project is replayed: the window shows its end only.
    bool IsReplaying() const { return m_bReplaying; }

    // New, Open, Save, Save As and the recent projects.
    void AddToMenu(QMenu& file);

    // The window as it starts is the saved state of no project.
    void SettleFresh();
    // After each event the dialog has handled.
    void Track();
    // What the window would save now, offsets typed without Enter included.
    BuildChoices Current() const;
    QString Caption() const;
    // The window's caption with that project open; with no project, an untitled one once modified.
    static QString CaptionOf(const std::optional<std::string>& path, bool bModified);

    // The window in its start state, with no project; asks about unsaved changes first.
    bool New();
    // Asks about unsaved changes first, unless bAsked says that was done; false when the user
    // cancelled or the project was refused.
    bool Open(const std::string& strPath, bool bAsked = false);
    // Saves to the open project, or asks for a file; false when nothing was saved.
    bool Save();
    bool SaveAs();
    // Asks whether to save unsaved changes; false when the user cancelled.
    bool MaySetAside();

private:
    enum class OpenOutcome { Opened, Cancelled, Refused };
    OpenOutcome OpenFile(const std::string& strPath, bool bAsked);
    BuildChoices Snapshot() const;
    std::string ProjectOutput() const;
    bool SaveTo(const std::string& strPath);
    void Settled(const std::string& strPath);
    void UpdateRecentMenu();
    void Message(const std::string& strText);

    QWidget& m_window;
    CPlaces& m_places;
    Hooks m_hooks;
    QMenu* m_pRecentMenu = nullptr;
    CProjectDocument m_doc;
    bool m_bReplaying = false;
};

}  // namespace corva
