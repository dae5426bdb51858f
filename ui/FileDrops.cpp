#include "ui/FileDrops.h"

#include <algorithm>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/files/FullPath.h"
#include "core/project/BuildDriver.h"
#include "core/project/FileDrop.h"
#include "ui/CorvaDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/ProjectDocumentView.h"
#include "ui/QtText.h"

namespace corva {

namespace {

// The row (0-based) whose path field or open button a widget is; -1 for any other.
int DropRowOf(const CCorvaDlg& dlg, const QObject* pWidget)
{
    for (int i = 0; i < kMaxRows; ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (pWidget == dlg.Control(kRowPathIds[n]) || pWidget == dlg.Control(kRowOpenIds[n])) {
            return i;
        }
    }
    return -1;
}

}  // namespace

CFileDrops::CFileDrops(QWidget& window, CProjectDocumentView& project, std::function<CCorvaDlg&()> dialog)
    : QObject(&window), m_window(window), m_project(project), m_dialog(std::move(dialog))
{
}

void CFileDrops::Watch(CCorvaDlg& dlg)
{
    // Qt's line edits take drops by themselves and would treat a dragged file as text, so the
    // filter goes on the other template widgets too, not just on the rows' fields and buttons.
    for (QWidget* pWidget : dlg.TemplateWidgets()) {
        pWidget->installEventFilter(this);
        if (DropRowOf(dlg, pWidget) >= 0) {
            pWidget->setAcceptDrops(true);
        }
    }
}

std::vector<std::string> CFileDrops::LocalFiles(const QMimeData* pMime)
{
    std::vector<std::string> files;
    if (!pMime || !pMime->hasUrls()) {
        return files;
    }
    // A drag can mix files with web links; the links are skipped, and a drag of links alone gives
    // an empty list.
    for (const QUrl& url : pMime->urls()) {
        if (url.isLocalFile()) {
            files.push_back(url.toLocalFile().toStdString());
        }
    }
    return files;
}

void CFileDrops::DropLater(int nRow, const std::vector<std::string>& files)
{
    // The lambda holds its own copy of the list, since the caller's is gone when the queued call
    // runs. With this object as context, Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, nRow, files] { nRow >= 0 ? DropOnRow(nRow, files) : OpenFiles(files); }, Qt::QueuedConnection);
}

bool CFileDrops::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(pWatched, pEvent);
    }
    // Qt derives the drag-enter and drag-move events from QDropEvent, so one cast serves the three
    // types.
    auto* pDrop = static_cast<QDropEvent*>(pEvent);
    const std::vector<std::string> files = LocalFiles(pDrop->mimeData());
    if (files.empty()) {
        return QObject::eventFilter(pWatched, pEvent);
    }
    // Enter and move must be accepted as well, or Qt would not deliver the drop. A drag without
    // local files has already gone on to the widget, so dragging text still works.
    pDrop->acceptProposedAction();
    if (type == QEvent::Drop) {
        DropLater(DropRowOf(m_dialog(), pWatched), files);
    }
    return true;
}

void CFileDrops::Message(const std::string& strText)
{
    ShowPlainMessage(&m_window, m_window.windowTitle(), MessageText(strText));
}

void CFileDrops::OpenFiles(const std::vector<std::string>& files)
{
    // The first project in the list is the one opened. For a file, project P, another file and
    // project Q, P is opened, the two files go to rows and Q to notLoaded. Without a project,
    // itProject is the end and the loop skips nothing.
    const auto itProject = std::find_if(files.begin(), files.end(), IsProjectFileName);
    std::vector<std::string> rows;
    std::vector<std::string> notLoaded;
    for (auto it = files.begin(); it != files.end(); ++it) {
        // One project at a time: a second one is named, not opened.
        if (it != itProject) {
            (IsProjectFileName(*it) ? notLoaded : rows).push_back(*it);
        }
    }
    int nFirstRow = 0;
    if (itProject != files.end()) {
        // The files go after the project's rows; a project the window could not take whole
        // leaves no place that is surely theirs.
        if (!m_project.Open(*itProject) || m_project.Document().IncompleteRows() != 0) {
            notLoaded.insert(notLoaded.begin(), rows.begin(), rows.end());
            rows.clear();
        }
        nFirstRow = LoadedRows();
    }
    // Asked for after the project has been opened, so the rows go to the dialog that is current
    // then.
    CCorvaDlg& dlg = m_dialog();
    const auto nLoaded = static_cast<std::size_t>(DropFilesOnWindow(dlg, dlg.Logic(), rows, nFirstRow));
    // The count is taken as the number of leading files that loaded: with 5 files and a count of
    // 3, the last two are put ahead of the projects already listed.
    notLoaded.insert(notLoaded.begin(), rows.begin() + static_cast<std::ptrdiff_t>(nLoaded), rows.end());
    if (notLoaded.empty()) {
        return;
    }
    std::string strList;
    for (const std::string& strFile : notLoaded) {
        strList += (strList.empty() ? "" : "\n") + strFile;
    }
    Message(FormatText(texts::kFmtFilesNotLoaded, strList.c_str()));
}

void CFileDrops::OpenArguments(const std::vector<std::string>& arguments, const WindowOptions& options)
{
    std::vector<std::string> files;
    for (const std::string& strArgument : arguments) {
        // A path that cannot be made full costs just that argument; the others still load.
        try {
            files.push_back(FullPathFromWorkingFolder(strArgument, strArgument));
        } catch (const CInputError&) {
            Message(FormatText(texts::kFmtNoWorkingFolder, strArgument.c_str()));
        }
    }
    if (options.Any()) {
        OpenWithOptions(files, options);
    } else if (!files.empty()) {
        OpenFiles(files);
    }
}

void CFileDrops::OpenWithOptions(const std::vector<std::string>& files, const WindowOptions& options)
{
    BuildChoices choices;
    try {
        choices = ChoicesFromOptions(options);
    } catch (const CInputError& error) {
        Message(FormatText(texts::kFmtOptionsRefused, error.Message(Language::Chinese).c_str()));
        return;
    }
    if (files.empty()) {
        Message(texts::kMsgOptionsWithoutFiles);
        return;
    }
    // A project brings its own settings.
    if (std::any_of(files.begin(), files.end(), IsProjectFileName)) {
        Message(texts::kMsgOptionsWithProject);
        return;
    }
    choices.files = files;
    CCorvaDlg& dlg = m_dialog();
    const BuildReport report = CBuildDriver(dlg, dlg.Logic()).Run(choices, ReplayEnd::BeforeOutput);
    // An answer the replay did not use must not answer the user's next file dialog.
    dlg.ClearFileDialogAnswers();
    const auto nLoaded = static_cast<std::size_t>(report.outcome == BuildOutcome::Ready ? files.size() : LoadedRows());
    if (nLoaded >= files.size()) {
        // Not left in the last field the options typed into, where typing would change it.
        if (QWidget* pNext = dlg.Control(NextStepControl(dlg.Logic(), dlg))) {
            pNext->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    std::string strList;
    for (std::size_t i = nLoaded; i < files.size(); ++i) {
        strList.append(strList.empty() ? "" : "\n").append(files[i]);
    }
    Message(FormatText(texts::kFmtFilesNotLoaded, strList.c_str()));
}

// Counts filled rows from the top and stops at the first empty path: with rows 1, 2 and 4 filled
// the result is 2. The file count is tested first, so it also bounds the index into kRowPathIds.
int CFileDrops::LoadedRows() const
{
    const CCorvaDlg& dlg = m_dialog();
    int nLoaded = 0;
    while (nLoaded < dlg.Logic().State().FileCount() &&
           !dlg.GetDlgItemText(kRowPathIds[static_cast<std::size_t>(nLoaded)]).empty()) {
        ++nLoaded;
    }
    return nLoaded;
}

void CFileDrops::DropOnRow(int nRow, const std::vector<std::string>& files)
{
    // A project, or more than one file, gives up the row it was dropped on and is handled as a
    // drop on the window.
    if (files.size() == 1 && !IsProjectFileName(files.front())) {
        DropFileOnRow(m_dialog(), nRow, files.front());
    } else {
        OpenFiles(files);
    }
}

}  // namespace corva
