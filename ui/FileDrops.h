#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "core/project/WindowOptions.h"

class QMimeData;
class QWidget;

namespace corva {

class CCorvaDlg;
class CProjectDocumentView;

// Files dropped on the window or named on its command line. A row's path field or open button
// takes one file; anywhere else, or several files, a project opens and the other files fill the
// rows, from row 1 or after the project's rows. They load through the same handlers as the open
// buttons (core/project/FileDrop.h).
class CFileDrops : public QObject {
    Q_OBJECT

public:
    CFileDrops(QWidget& window, CProjectDocumentView& project, std::function<CCorvaDlg&()> dialog);

    // Takes drops on the dialog's template widgets, and lets its rows' fields and buttons take them.
    void Watch(CCorvaDlg& dlg);
    // The local files a drag carries; none for anything else.
    static std::vector<std::string> LocalFiles(const QMimeData* pMime);
    // Handled after the drop has ended, so that the messages a load shows do not hold up the
    // dragging program. nRow is 0-based; -1 for the window as a whole.
    void DropLater(int nRow, const std::vector<std::string>& files);

    // Files that could not be loaded are named in a message.
    void OpenFiles(const std::vector<std::string>& files);
    // The window's command-line arguments: paths made full against the working folder. Options set
    // the window up before the files load, through the handlers as a user would.
    void OpenArguments(const std::vector<std::string>& arguments, const WindowOptions& options = {});

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void DropOnRow(int nRow, const std::vector<std::string>& files);
    void OpenWithOptions(const std::vector<std::string>& files, const WindowOptions& options);
    int LoadedRows() const;
    void Message(const std::string& strText);

    QWidget& m_window;
    CProjectDocumentView& m_project;
    std::function<CCorvaDlg&()> m_dialog;
};

}  // namespace corva
