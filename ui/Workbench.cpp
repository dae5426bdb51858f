#include "ui/Workbench.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QWindow>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/dialog/DialogTemplate.h"
#include "ui/AppIcon.h"
#include "ui/CorvaDlg.h"
#include "ui/DialogKeys.h"
#include "ui/FieldHints.h"
#include "ui/FileDrops.h"
#include "ui/ImageCheckDialog.h"
#include "ui/ImageCompareDialog.h"
#include "ui/ImageImportDialog.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapStatusLine.h"
#include "ui/MessageBoxes.h"
#include "ui/ProjectDocumentView.h"
#include "ui/QtText.h"
#include "ui/WrittenImage.h"

namespace corva {

CWorkbench::CWorkbench(const QString& strSettingsFile, QWidget* pParent) : QDialog(pParent), m_places(strSettingsFile)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    setAcceptDrops(true);

    // The menu bar scrolls with the dialog, so that the dialog keeps its place below it.
    auto* pWindowLayout = new QVBoxLayout(this);
    pWindowLayout->setContentsMargins(0, 0, 0, 0);
    pWindowLayout->setSpacing(0);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    // No stop of its own in the dialog's tab order.
    m_pScroll->setFocusPolicy(Qt::NoFocus);
    m_pContent = new QWidget(m_pScroll);
    m_pLayout = new QVBoxLayout(m_pContent);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    m_pLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pScroll->setWidget(m_pContent);
    m_pStatusBar = new QStatusBar(this);
    pWindowLayout->addWidget(m_pScroll, 1);
    pWindowLayout->addWidget(m_pStatusBar);

    const auto dialog = [this]() -> CCorvaDlg& { return *m_pDlg; };
    m_pProject = new CProjectDocumentView(*this, m_places, {dialog, [this] { ResetDialog(); }, [this] { OnDialogEvent(); }});
    m_pDrops = new CFileDrops(*this, *m_pProject, dialog);
    m_pWritten = new CWrittenImage(*this, m_places);
    CreateMenus();
    m_pLayout->setMenuBar(m_pMenuBar);

    m_pMapStatus = new CMapStatusLine(*this, *m_pLayout, *m_pStatusBar);
    connect(&m_pMapStatus->MapStrip(), &CLayoutMapStrip::rowClicked, this, &CWorkbench::OnMapRowClicked);
    connect(m_pMapStatus, &CMapStatusLine::cancelClicked, this, [this] { m_pDlg->CancelOutputWrite(); });

    ResetDialog();
    m_pProject->SettleFresh();
    OnDialogEvent();
    const QByteArray geometry = m_places.WindowGeometry();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    FitToScreen();
}

CWorkbench::~CWorkbench() = default;

void CWorkbench::CreateMenus()
{
    m_pMenuBar = new QMenuBar(this);
    QMenu* pFile = m_pMenuBar->addMenu(ToQt(texts::kMenuFile));
    m_pProject->AddToMenu(*pFile);
    pFile->addSeparator();
    m_pWritten->AddToMenu(*pFile);
    connect(pFile->addAction(ToQt(texts::kMenuCheckImage)), &QAction::triggered, this, &CWorkbench::ShowImageCheck);
    connect(pFile->addAction(ToQt(texts::kMenuImportImage)), &QAction::triggered, this, &CWorkbench::ImportImage);
    connect(pFile->addAction(ToQt(texts::kMenuCompareImages)), &QAction::triggered, this, &CWorkbench::CompareImages);
    pFile->addSeparator();
    QAction* pExit = pFile->addAction(ToQt(texts::kMenuExit));
    connect(pExit, &QAction::triggered, this, &QWidget::close);

    QMenu* pHelp = m_pMenuBar->addMenu(ToQt(texts::kMenuHelp));
    QAction* pAbout = pHelp->addAction(ToQt(texts::kMenuAbout));
    connect(pAbout, &QAction::triggered, this, &CWorkbench::ShowAbout);
    m_keptDuringWrite = {pExit, pAbout};

    // F10 opens the menu bar, as on Windows (Alt does through Qt's menu bar itself).
    auto* pMenuKey = new QAction(this);
    pMenuKey->setShortcut(QKeySequence(Qt::Key_F10));
    pMenuKey->setShortcutContext(Qt::WindowShortcut);
    addAction(pMenuKey);
    connect(pMenuKey, &QAction::triggered, this, [this, pFile] { m_pMenuBar->setActiveAction(pFile->menuAction()); });
}

void CWorkbench::FitToScreen()
{
    // Brings the content to its current size hint before it is measured; otherwise the window
    // could be fitted to the previous contents.
    m_pContent->adjustSize();
    const QSize content = m_pContent->size();
    const QSize natural(content.width(), content.height() + m_pStatusBar->sizeHint().height());
    // Without a screen the room equals the natural size, and nothing is cut.
    QSize room = natural;
    if (const QScreen* pScreen = screen()) {
        // The frame's own size is known once the window shows; the free area holds the frame too.
        const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize();
        room = pScreen->availableGeometry().size() - frame;
    }
    setFixedSize(FittedWindowSize(natural, room, m_pScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
}

QSize FittedWindowSize(const QSize& natural, const QSize& room, int nScrollBarExtent)
{
    // With natural 600x900, room 1000x700 and a bar of 16, the bounded size is 600x700; only the
    // height was cut, so the width becomes 616. In a room 610 wide it stops at 610. When the width
    // is cut as well, nothing is added, as a horizontal bar is needed anyway.
    QSize size = natural.boundedTo(room);
    // Cut short only in height, the contents take a vertical scroll bar: room for it beside them,
    // where the screen has it, so that no horizontal one comes too and covers the map.
    if (size.height() < natural.height() && size.width() == natural.width()) {
        size.setWidth(std::min(natural.width() + nScrollBarExtent, room.width()));
    }
    return size;
}

void CWorkbench::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    FitToScreen();
    // Some window systems know the frame only once the window is up: fitted again then.
    QTimer::singleShot(0, this, &CWorkbench::FitToScreen);
    // Moved to another screen, the window fits that one.
    if (QWindow* pWindow = windowHandle(); pWindow && !m_bWatchesScreen) {
        connect(pWindow, &QWindow::screenChanged, this, &CWorkbench::FitToScreen);
        // showEvent runs at each show, and the flag keeps the connection single. With no window
        // handle yet it stays false, and the next show tries again.
        m_bWatchesScreen = true;
    }
}

void CWorkbench::ResetDialog()
{
    m_strImported.clear();
    m_built.reset();
    if (m_pDlg) {
        // Deleted later: the reset may run inside an event of one of its controls.
        m_pDlg->disconnect(this);
        m_pLayout->removeWidget(m_pDlg);
        m_pDlg->hide();
        m_pDlg->deleteLater();
    }
    m_pDlg = new CCorvaDlg(m_pContent);
    m_pDlg->setWindowFlags(Qt::Widget);
    m_pLayout->insertWidget(0, m_pDlg);
    if (isVisible()) {
        m_pDlg->show();
    }
    connect(m_pDlg, &CCorvaDlg::eventHandled, this, &CWorkbench::OnDialogEvent);
    connect(m_pDlg, &CCorvaDlg::progress, m_pMapStatus, &CMapStatusLine::ShowProgress);
    connect(m_pDlg, &CCorvaDlg::writeStarted, this, &CWorkbench::OnWriteStarted);
    connect(m_pDlg, &CCorvaDlg::writeEnded, this, &CWorkbench::OnWriteEnded);
    // Once the build's handler has returned, after its last message.
    connect(m_pDlg, &CCorvaDlg::eventHandled, this, [this] {
        if (m_bCloseAfterWrite) {
            QMetaObject::invokeMethod(this, &CWorkbench::CloseIfAsked, Qt::QueuedConnection);
        }
    });
    m_pDlg->SetFileDialogPlaces(
        {[this](FileDialogKind kind) {
             return m_places.Folder(kind == FileDialogKind::Open ? CPlaces::Kind::RowFile : CPlaces::Kind::Output);
         },
         [this](FileDialogKind kind, const QString& strFolder) {
             m_places.RememberFolder(kind == FileDialogKind::Open ? CPlaces::Kind::RowFile : CPlaces::Kind::Output,
                                     strFolder);
         }});
    ApplyFieldHints(*m_pDlg);
    m_pDrops->Watch(*m_pDlg);
    m_pWritten->Watch(*m_pDlg);
}

CLayoutMapStrip& CWorkbench::MapStrip()
{
    return m_pMapStatus->MapStrip();
}

QString CWorkbench::StatusText() const
{
    return m_pMapStatus->StatusText();
}

QString CWorkbench::ProgressText() const
{
    return m_pMapStatus->ProgressText();
}

bool CWorkbench::IsModified() const
{
    return m_pProject->Document().IsModified();
}

const std::optional<std::string>& CWorkbench::ProjectPath() const
{
    return m_pProject->Document().Path();
}

bool CWorkbench::OpenProject(const std::string& strPath)
{
    return m_pProject->Open(strPath);
}

bool CWorkbench::SaveProject()
{
    return m_pProject->Save();
}

bool CWorkbench::SaveProjectAs()
{
    return m_pProject->SaveAs();
}

void CWorkbench::OpenFiles(const std::vector<std::string>& files)
{
    m_pDrops->OpenFiles(files);
}

void CWorkbench::OpenArguments(const std::vector<std::string>& arguments, const WindowOptions& options)
{
    m_pDrops->OpenArguments(arguments, options);
}

void CWorkbench::OnDialogEvent()
{
    if (m_pProject->IsReplaying()) {
        return;
    }
    const BuildChoices current = m_pProject->Current();
    if (m_pWritten->Take(*m_pDlg, ProjectPath())) {
        m_built = current;
        // The next 输出 proposes the file just written, not the default name again.
        m_pDlg->SetProposedOutput(m_pDlg->GetDlgItemText(IDC_EDIT_OUTPUT_PATH));
    }
    QStringList leading;
    if (!m_strImported.isEmpty()) {
        leading << m_strImported;
    }
    if (const std::string& strNote = m_pProject->Document().StatusNote(); !strNote.empty()) {
        leading << ToQt(strNote);
    }
    if (!m_places.UnreadFile().isEmpty()) {
        leading << MessageText(FormatText(texts::kFmtSettingsUnreadable, m_places.UnreadFile().toStdString().c_str()));
    }
    if (!m_places.UnwritableFile().isEmpty()) {
        leading << MessageText(FormatText(texts::kFmtSettingsUnwritable, m_places.UnwritableFile().toStdString().c_str()));
    }
    m_pMapStatus->Refresh(m_pDlg->Logic(), *m_pDlg, leading);
    if (m_built) {
        m_pMapStatus->ShowBuilt(m_pWritten->StatusLine(), *m_built == current);
    } else {
        m_pMapStatus->ShowBuilt(QString(), false);
    }
    m_pProject->Track();
    setWindowTitle(m_pProject->Caption());
}

bool CWorkbench::ExportManifest()
{
    return m_pWritten->Export();
}

void CWorkbench::ShowImageCheck()
{
    CImageCheckDialog dlg(this, m_places, LayoutMapInputOf(m_pDlg->Logic()).settings);
    dlg.exec();
}

void CWorkbench::CompareImages()
{
    CImageCompareDialog dlg(this, m_places, LayoutMapInputOf(m_pDlg->Logic()).settings);
    dlg.exec();
}

void CWorkbench::ImportImage()
{
    // The import opens the project it writes: the unsaved work is asked about before it writes.
    bool bAsked = false;
    CImageImportDialog dlg(
        this, m_places, LayoutMapInputOf(m_pDlg->Logic()).settings,
        [this, &bAsked] { return bAsked = m_pProject->MaySetAside(); });
    if (dlg.exec() != QDialog::Accepted || !dlg.Report().project) {
        return;
    }
    const ImageImportReport report = dlg.Report();
    if (m_pProject->Open(*report.project, bAsked)) {
        m_strImported = MessageText(report.lines.back());
        OnDialogEvent();
    }
}

void CWorkbench::OnMapRowClicked(int nRow)
{
    // Rows count from 1 and the table from 0: row 3 uses kRowOffsetIds[2]. A row below 1 has no
    // entry.
    if (QWidget* pField = m_pDlg->Control(kRowOffsetIds[static_cast<std::size_t>(nRow - 1)])) {
        pField->setFocus(Qt::MouseFocusReason);
        // Selected whole, so that typing replaces the offset.
        if (auto* pEdit = qobject_cast<QLineEdit*>(pField)) {
            pEdit->selectAll();
        }
    }
}

void CWorkbench::OnWriteStarted()
{
    m_pMapStatus->BeginWrite();
    for (QAction* pMenu : m_pMenuBar->actions()) {
        for (QAction* pAction : pMenu->menu() ? pMenu->menu()->actions() : QList<QAction*>()) {
            // Only entries enabled at this moment are recorded, so one that was already disabled,
            // such as the manifest export before a first image, is not switched on by the end of
            // the write. Disabling an action stops its shortcut too.
            if (pAction->isEnabled() && !pAction->isSeparator() && !m_keptDuringWrite.contains(pAction)) {
                pAction->setEnabled(false);
                m_disabledForWrite << pAction;
            }
        }
    }
}

void CWorkbench::OnWriteEnded()
{
    m_pMapStatus->EndWrite();
    // The list is emptied as it is taken, so each write starts with a fresh one.
    for (QAction* pAction : std::exchange(m_disabledForWrite, {})) {
        pAction->setEnabled(true);
    }
}

void CWorkbench::CloseIfAsked()
{
    // Cleared before closing: if the unsaved question then keeps the window open, later dialog
    // events do not try to close it again. Of several queued calls only the first closes.
    if (std::exchange(m_bCloseAfterWrite, false)) {
        close();
    }
}

void CWorkbench::ShowAbout()
{
    // qVersion() gives the Qt version running, which may differ from the one built against.
    const std::string strText = FormatText(texts::kFmtAbout, CorvaDialogTemplate().pszCaption, CORVA_VERSION, qVersion());
    ShowPlainMessage(this, ToQt(texts::kAboutTitle), ToQt(strText));
}

void CWorkbench::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Left unaccepted, the drag brings no drop event to this window.
    if (!m_pDlg->IsWriting() && !CFileDrops::LocalFiles(pEvent->mimeData()).empty()) {
        pEvent->acceptProposedAction();
    }
}

void CWorkbench::dropEvent(QDropEvent* pEvent)
{
    // A drag that entered before the write started may end during it.
    const std::vector<std::string> files = CFileDrops::LocalFiles(pEvent->mimeData());
    if (files.empty() || m_pDlg->IsWriting()) {
        return;
    }
    pEvent->acceptProposedAction();
    m_pDrops->DropLater(-1, files);
}

void CWorkbench::closeEvent(QCloseEvent* pEvent)
{
    // The output's handler is still on the stack: the window closes once it has returned.
    if (m_pDlg->IsWriting()) {
        pEvent->ignore();
        // Held while the question is open, so that 是 still finds an image to cancel.
        m_pDlg->PauseOutputWrite();
        if (AskQuestion(this, QMessageBox::Question, windowTitle(), ToQt(texts::kMsgAskCancelOutput),
                        {{QMessageBox::Yes, texts::kButtonYes}, {QMessageBox::No, texts::kButtonNo}}, QMessageBox::No,
                        QMessageBox::No) == QMessageBox::Yes) {
            m_bCloseAfterWrite = true;
            m_pDlg->CancelOutputWrite();
        } else {
            m_pDlg->ResumeOutputWrite();
        }
        return;
    }
    if (!m_pProject->MaySetAside()) {
        pEvent->ignore();
        return;
    }
    m_places.SetWindowGeometry(saveGeometry());
    QDialog::closeEvent(pEvent);
}

void CWorkbench::keyPressEvent(QKeyEvent* pEvent)
{
    // QDialog itself would close on Escape and press the default button on Enter; keys swallowed
    // here never get that far.
    if (!SwallowDialogKeys(pEvent)) {
        QDialog::keyPressEvent(pEvent);
    }
}

}  // namespace corva
