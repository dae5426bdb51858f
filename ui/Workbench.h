#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "core/project/BuildDriver.h"
#include "core/project/WindowOptions.h"
#include "ui/Places.h"

class QMenuBar;
class QScrollArea;
class QStatusBar;
class QVBoxLayout;

namespace corva {

class CCorvaDlg;
class CFileDrops;
class CLayoutMapStrip;
class CMapLegend;
class CMapStatusLine;
class CProjectDocumentView;
class CWrittenImage;

// The window's size for contents of the natural size on a screen with room for so much: cut to
// the room, and widened by a vertical scroll bar where only its height was cut.
QSize FittedWindowSize(const QSize& natural, const QSize& room, int nScrollBarExtent);

// The window the user works in: the template dialog as it is, with a menu bar above it (projects,
// about), the layout map and its legend below it and a status bar at the bottom, drops of files,
// and places kept between runs. It creates and wires these; the decisions stay in the core. The
// window grows: the template keeps its size and place, the map takes the room that is left. A
// screen too small for it gets a window of the screen's size whose contents scroll between the
// menu bar and the status bar, which stay in sight.
class CWorkbench : public QDialog {
    Q_OBJECT

public:
    explicit CWorkbench(const QString& strSettingsFile = QString(), QWidget* pParent = nullptr);
    ~CWorkbench() override;

    CCorvaDlg& Dialog() { return *m_pDlg; }
    CLayoutMapStrip& MapStrip();
    CMapLegend& MapLegend() { return *m_pLegend; }
    QMenuBar& MenuBar() { return *m_pMenuBar; }
    QScrollArea& ScrollArea() { return *m_pScroll; }
    QStatusBar& StatusBar() { return *m_pStatusBar; }
    QString StatusText() const;
    // The status line's parts: the live warnings, and the last build's line.
    const CMapStatusLine& MapStatus() const { return *m_pMapStatus; }
    // Bytes written and speed while the output's image is written; empty otherwise.
    QString ProgressText() const;
    bool IsModified() const;
    const std::optional<std::string>& ProjectPath() const;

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
    void OpenArguments(const std::vector<std::string>& arguments, const WindowOptions& options = {});
    // The image the output button wrote last, with its manifest.
    const CWrittenImage& WrittenImage() const { return *m_pWritten; }
    // Asks for a file and writes the manifest of the image written last.
    bool ExportManifest();
    // The image check dialog, modal.
    void ShowImageCheck();
    // The import dialog, modal; the project it wrote is opened, after the unsaved question.
    void ImportImage();
    // The comparison of two images, modal.
    void CompareImages();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void CreateMenus();
    // The menu bar, the contents with the map at the height it asks for, and the status bar.
    QSize NaturalSize() const;
    // The window as large as it wants to be, or as its screen's free area, whichever is smaller.
    void FitToScreen();
    // A fresh dialog in its start state, wired to the map, the drops and the places.
    void ResetDialog();
    // After each event the dialog handled: the map, the status line and the caption from what
    // the window holds now; nothing is read from a file and nothing is replayed.
    void OnDialogEvent();
    void OnMapRowClicked(int nRow);
    void ShowAbout();
    // While the output's image is written, the menu entries that would change or replace the
    // dialog's contents are disabled, and drops refused.
    void OnWriteStarted();
    void OnWriteEnded();
    void CloseIfAsked();

    CPlaces m_places;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;   // what scrolls: the dialog, the map and its legend
    QVBoxLayout* m_pLayout = nullptr;  // the content's
    CMapLegend* m_pLegend = nullptr;
    // The size the window starts with (its contents' or the one it was closed at) until it shows.
    QSize m_wanted;
    QSize m_fittedFrame;  // the frame's share of the window's size at the last fit
    QMenuBar* m_pMenuBar = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    bool m_bWatchesScreen = false;
    // Stay enabled during a write: they change nothing, or ask first.
    QList<QAction*> m_keptDuringWrite;
    QList<QAction*> m_disabledForWrite;
    bool m_bCloseAfterWrite = false;
    CCorvaDlg* m_pDlg = nullptr;
    CProjectDocumentView* m_pProject = nullptr;
    CFileDrops* m_pDrops = nullptr;
    CMapStatusLine* m_pMapStatus = nullptr;
    CWrittenImage* m_pWritten = nullptr;
    // What the last import made, until another project or a new one takes the window.
    QString m_strImported;
    // The window as the last image was built from it, until another project or a new one takes
    // the window: the build's line is dimmed once the window differs.
    std::optional<BuildChoices> m_built;
};

}  // namespace corva
