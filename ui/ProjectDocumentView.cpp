#include "ui/ProjectDocumentView.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/dialog/DialogTemplate.h"
#include "core/files/OutputFile.h"
#include "core/project/ProjectFile.h"
#include "core/project/ProjectFromWindow.h"
#include "ui/CorvaDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/Places.h"
#include "ui/QtText.h"

namespace corva {

namespace {

// No folder remembered yet: the dialog's own choice, the working folder.
void SetStartFolder(QFileDialog& dlg, const QString& strFolder)
{
    if (!strFolder.isEmpty()) {
        dlg.setDirectory(strFolder);
    }
}

}  // namespace

// The places are held by reference and must outlive this object.
CProjectDocumentView::CProjectDocumentView(QWidget& window, CPlaces& places, Hooks hooks)
    : QObject(&window), m_window(window), m_places(places), m_hooks(std::move(hooks))
{
}

void CProjectDocumentView::AddToMenu(QMenu& file)
{
    QAction* pNew = file.addAction(ToQt(texts::kMenuNewProject));
    pNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(pNew, &QAction::triggered, this, [this] { New(); });
    QAction* pOpen = file.addAction(ToQt(texts::kMenuOpenProject));
    pOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(pOpen, &QAction::triggered, this, [this] {
        QFileDialog dlg(&m_window);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilter(ToQt(texts::kProjectFileFilter));
        SetStartFolder(dlg, m_places.Folder(CPlaces::Kind::Project));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            // Native separators here and in SaveAs give a file one spelling: the recent list finds
            // duplicates by exact text, so C:/a/b.json and C:\a\b.json would be two entries.
            Open(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()).toStdString());
        }
    });
    QAction* pSave = file.addAction(ToQt(texts::kMenuSaveProject));
    pSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(pSave, &QAction::triggered, this, [this] { Save(); });
    QAction* pSaveAs = file.addAction(ToQt(texts::kMenuSaveProjectAs));
    pSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(pSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
    m_pRecentMenu = file.addMenu(ToQt(texts::kMenuRecentProjects));
    // Called once the submenu exists, since without it the update returns at once.
    UpdateRecentMenu();
}

// Snapshots and the choices written to a file both take their output from here, so the two agree
// on it.
std::string CProjectDocumentView::ProjectOutput() const
{
    return m_doc.Output(m_hooks.dialog().GetDlgItemText(IDC_EDIT_OUTPUT_PATH));
}

BuildChoices CProjectDocumentView::Snapshot() const
{
    CCorvaDlg& dlg = m_hooks.dialog();
    return WindowSnapshot(dlg.Logic(), dlg, ProjectOutput());
}

void CProjectDocumentView::SettleFresh()
{
    m_doc.Settle(std::nullopt, Snapshot());
}

BuildChoices CProjectDocumentView::Current() const
{
    // An offset typed without Enter is a change too: 输出 would build it.
    BuildChoices snapshot = Snapshot();
    CCorvaDlg& dlg = m_hooks.dialog();
    for (const auto& [nRow, dwOffset] : TypedOffsets(dlg.Logic(), dlg)) {
        snapshot.offsets[nRow] = dwOffset;
    }
    return snapshot;
}

void CProjectDocumentView::Track()
{
    m_doc.Track(Current());
}

QString CProjectDocumentView::Caption() const
{
    return CaptionOf(m_doc.Path(), m_doc.IsModified());
}

QString CProjectDocumentView::CaptionOf(const std::optional<std::string>& path, bool bModified)
{
    const char* pszCaption = CorvaDialogTemplate().pszCaption;
    const char* pszMark = bModified ? texts::kModifiedMark : "";
    if (path) {
        const std::string strName = QFileInfo(ToQt(*path)).completeBaseName().toStdString();
        return ToQt(FormatText(texts::kFmtProjectCaption, strName.c_str(), pszMark, pszCaption));
    }
    if (bModified) {
        return ToQt(FormatText(texts::kFmtProjectCaption, texts::kUntitledProject, pszMark, pszCaption));
    }
    return ToQt(pszCaption);
}

void CProjectDocumentView::Message(const std::string& strText)
{
    ShowPlainMessage(&m_window, m_window.windowTitle(), MessageText(strText));
}

bool CProjectDocumentView::MaySetAside()
{
    if (!m_doc.IsModified()) {
        return true;
    }
    const QMessageBox::StandardButton answer =
        AskQuestion(&m_window, QMessageBox::Question, m_window.windowTitle(), ToQt(texts::kMsgUnsavedChanges),
                    {{QMessageBox::Save, texts::kButtonSave},
                     {QMessageBox::Discard, texts::kButtonDiscard},
                     {QMessageBox::Cancel, texts::kButtonCancel}},
                    QMessageBox::Save, QMessageBox::Cancel);
    // Save's own result is passed on, so a cancelled file dialog or a failed write counts as not
    // set aside and the caller keeps the work. Closing the box counts as Cancel.
    if (answer == QMessageBox::Save) {
        return Save();
    }
    return answer == QMessageBox::Discard;
}

bool CProjectDocumentView::New()
{
    if (!MaySetAside()) {
        return false;
    }
    // The order matters: the snapshot must be of the dialog after its reset, and the refresh comes
    // last because the caption is read from the settled document.
    m_hooks.resetDialog();
    m_doc.Settle(std::nullopt, Snapshot());
    m_hooks.refresh();
    return true;
}

bool CProjectDocumentView::Open(const std::string& strPath, bool bAsked)
{
    return OpenFile(strPath, bAsked) == OpenOutcome::Opened;
}

CProjectDocumentView::OpenOutcome CProjectDocumentView::OpenFile(const std::string& strPath, bool bAsked)
{
    if (!bAsked && !MaySetAside()) {
        return OpenOutcome::Cancelled;
    }
    // Every box the open shows, the replay's too, is about the project being opened; a refused
    // one leaves the window as it was, its caption too.
    const QString strCaptionBefore = m_window.windowTitle();
    m_window.setWindowTitle(CaptionOf(strPath, false));
    BuildChoices choices;
    try {
        choices = ChoicesFromProject(LoadProjectFile(strPath));
    } catch (const CInputError& error) {
        Message(FormatText(texts::kFmtProjectOpenFailed, strPath.c_str(), error.Message(Language::Chinese).c_str()));
        m_window.setWindowTitle(strCaptionBefore);
        return OpenOutcome::Refused;
    } catch (const std::exception& error) {
        // Whatever else a file can provoke must not end the window and its unsaved work either.
        Message(FormatText(texts::kFmtProjectOpenFailed, strPath.c_str(), error.what()));
        m_window.setWindowTitle(strCaptionBefore);
        return OpenOutcome::Refused;
    }

    m_hooks.resetDialog();
    CCorvaDlg& dlg = m_hooks.dialog();
    m_bReplaying = true;
    dlg.SkipPauses(true);
    const BuildReport report = CBuildDriver(dlg, dlg.Logic()).Run(choices, ReplayEnd::BeforeOutput);
    dlg.SkipPauses(false);
    dlg.ClearFileDialogAnswers();
    // The output field says where 输出 will write, as it does after a build.
    if (!choices.strOutput.empty()) {
        dlg.SetDlgItemText(IDC_EDIT_OUTPUT_PATH, QDir::toNativeSeparators(ToQt(choices.strOutput)).toStdString());
    }
    m_bReplaying = false;

    dlg.Logic().SetProjectFile(strPath);
    dlg.SetProposedOutput(choices.strOutput);
    m_places.AddRecentProject(ToQt(strPath));
    m_places.RememberFolder(CPlaces::Kind::Project, QFileInfo(ToQt(strPath)).absolutePath());
    UpdateRecentMenu();
    // The window as the project sets it up is the saved state, however the file spelt it, also
    // when the replay stopped: the user has changed nothing yet, and closing must not offer to
    // write the rest of the project away. Its output is the project's while the window has built
    // none.
    const std::string strShown = dlg.GetDlgItemText(IDC_EDIT_OUTPUT_PATH);
    m_doc.Settle(strPath, WindowSnapshot(dlg.Logic(), dlg, strShown.empty() ? choices.strOutput : strShown));
    if (report.outcome != BuildOutcome::Ready) {
        const std::string strStop = m_doc.ReplayStopped(report, ProjectRowCount(choices));
        if (QWidget* pControl = dlg.Control(StepControlId(report.lastStep, report.nRow))) {
            pControl->setFocus(Qt::OtherFocusReason);
        }
        Message(strStop);
    } else if (QWidget* pNext = dlg.Control(NextStepControl(dlg.Logic(), dlg))) {
        // Not left in the last field the replay typed into, where typing would change it.
        pNext->setFocus(Qt::OtherFocusReason);
    }
    m_hooks.refresh();
    return OpenOutcome::Opened;
}

// A project without a path has no file to go to yet, so the user is asked for one.
bool CProjectDocumentView::Save()
{
    return m_doc.Path() ? SaveTo(*m_doc.Path()) : SaveAs();
}

bool CProjectDocumentView::SaveAs()
{
    QFileDialog dlg(&m_window);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(ToQt(texts::kProjectFileFilter));
    // A name typed without a suffix gets this one: board becomes board.json.
    dlg.setDefaultSuffix(QStringLiteral("json"));
    SetStartFolder(dlg, m_places.Folder(CPlaces::Kind::Project));
    dlg.selectFile(m_doc.Path() ? QFileInfo(ToQt(*m_doc.Path())).fileName() : ToQt(texts::kProjectDefaultName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return false;
    }
    return SaveTo(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()).toStdString());
}

bool CProjectDocumentView::SaveTo(const std::string& strPath)
{
    // A project that did not open whole is written over with what the window holds only when
    // the user says so; Enter keeps the file.
    if (const std::optional<std::string> question = m_doc.OverwriteQuestion(strPath, ProjectRowCount(Snapshot()));
        question && AskQuestion(&m_window, QMessageBox::Warning, m_window.windowTitle(), MessageText(*question),
                                {{QMessageBox::Save, texts::kButtonSave}, {QMessageBox::Cancel, texts::kButtonCancel}},
                                QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Save) {
        return false;
    }
    CCorvaDlg& dlg = m_hooks.dialog();
    // The one replay: which offsets the project needs.
    const BuildChoices choices = ChoicesFromWindow(dlg.Logic(), dlg, ProjectOutput());
    const BuildChoices snapshot = Snapshot();
    // Marked read-only by its user: replaced only when the user says so, as an image is.
    if (IsReadOnlyOutput(strPath) && !dlg.AskYesNo(FormatText(texts::kFmtAskReplaceReadOnlyProject, strPath.c_str()))) {
        return false;
    }
    try {
        if (!SaveProjectFile(strPath, choices)) {
            Message(FormatText(texts::kFmtProjectSaveFailed, strPath.c_str()));
            return false;
        }
    } catch (const CInputError& error) {
        Message(FormatText(texts::kFmtProjectSaveRefused, strPath.c_str(), error.Message(Language::Chinese).c_str()));
        return false;
    }
    dlg.Logic().SetProjectFile(strPath);
    dlg.SetProposedOutput(choices.strOutput);
    m_doc.Settle(strPath, snapshot);
    Settled(strPath);
    return true;
}

// Runs after the document is settled, so that the refresh shows the caption of the saved project.
void CProjectDocumentView::Settled(const std::string& strPath)
{
    m_places.AddRecentProject(ToQt(strPath));
    m_places.RememberFolder(CPlaces::Kind::Project, QFileInfo(ToQt(strPath)).absolutePath());
    UpdateRecentMenu();
    m_hooks.refresh();
}

void CProjectDocumentView::UpdateRecentMenu()
{
    if (!m_pRecentMenu) {
        return;
    }
    m_pRecentMenu->clear();
    const QStringList recent = m_places.RecentProjects();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString& strPath = recent[i];
        // A project that no longer opens (moved, deleted, broken) leaves the list once the user
        // has been told why.
        QString strShown = strPath;
        strShown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first eight are reached by their number, as the menu's access key.
        constexpr qsizetype kNumbered = 8;
        if (i < kNumbered) {
            strShown = QStringLiteral("&%1 ").arg(i + 1) + strShown;
        }
        connect(m_pRecentMenu->addAction(strShown), &QAction::triggered, this, [this, strPath] {
            if (OpenFile(strPath.toStdString(), false) == OpenOutcome::Refused) {
                m_places.RemoveRecentProject(strPath);
                UpdateRecentMenu();
            }
        });
    }
    m_pRecentMenu->setEnabled(!recent.isEmpty());
}

}  // namespace corva
