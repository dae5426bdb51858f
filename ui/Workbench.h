#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "core/project/BuildDriver.h"
#include "ui/Places.h"

class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QVBoxLayout;

namespace corva {

class CCorvaDlg;
class CLayoutMapStrip;

// The window the user works in: the template dialog as it is, with a menu bar above it (projects,
// about), the layout map and a status line below it, drops of files, and places kept between
// runs. It creates and wires these; the decisions stay in the core.
class CWorkbench : public QDialog {
    Q_OBJECT

public:
    explicit CWorkbench(const QString& strSettingsFile = QString(), QWidget* pParent = nullptr);
    ~CWorkbench() override;

    CCorvaDlg& Dialog() { return *m_pDlg; }
    CLayoutMapStrip& MapStrip() { return *m_pMap; }
    QMenuBar& MenuBar() { return *m_pMenuBar; }
    QString StatusText() const;
    bool IsModified() const { return m_bModified; }
    const std::optional<std::string>& ProjectPath() const { return m_strProject; }

    // Asks about unsaved changes first; false when the user cancelled or the project was refused.
    bool OpenProject(const std::string& strPath);
    // Saves to the open project, or asks for a file; false when nothing was saved.
    bool SaveProject();
    bool SaveProjectAs();
    // Files named on the command line or dropped on the window: a project opens, other files
    // fill the rows from row 1, or after the project's rows when a project comes with them.
    // Files that could not be loaded are named in a message.
    void OpenFiles(const std::vector<std::string>& files);
    // The window's command-line arguments: paths made full against the working folder.
    void OpenArguments(const std::vector<std::string>& arguments);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void CreateMenus();
    // A fresh dialog in its start state, wired to the map, the drops and the places.
    void ResetDialog();
    void OnDialogEvent();
    void OnProgress(std::uint64_t nDone, std::uint64_t nTotal);
    void OnMapRowClicked(int nRow);
    // Asks whether to save unsaved changes; false when the user cancelled.
    bool MaySetProjectAside();
    bool SaveTo(const std::string& strPath);
    BuildChoices CurrentChoices() const;
    std::string ProjectOutput() const;
    void ProjectSettled(const std::string& strPath, const BuildChoices& saved);
    void ShowReplayStop(const BuildReport& report, int nProjectRows);
    // Asks before a project that did not open completely is written over with what the window
    // holds; true when it may be.
    bool MayOverwriteIncompleteProject(const std::string& strPath);
    int LoadedRows() const;
    void UpdateCaption();
    void UpdateRecentMenu();
    void ShowAbout();
    void Message(const std::string& strText);
    void DropOnRow(int nRow, const std::vector<std::string>& files);

    CPlaces m_places;
    QVBoxLayout* m_pLayout = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    CCorvaDlg* m_pDlg = nullptr;
    CLayoutMapStrip* m_pMap = nullptr;
    QLabel* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    std::optional<std::string> m_strProject;
    BuildChoices m_saved;
    std::string m_strReplayStop;
    // The rows the open project holds while the window could not take them all; 0 otherwise.
    int m_nIncompleteProjectRows = 0;
    bool m_bReplaying = false;
    bool m_bModified = false;
};

}  // namespace corva
