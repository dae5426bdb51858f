#include "ui/Workbench.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogTemplate.h"
#include "core/project/FileDrop.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/base/InputError.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/files/OutputFile.h"
#include "core/base/NumberText.h"
#include "core/files/PlatformFile.h"
#include "core/base/ShownText.h"
#include "core/project/ProjectFile.h"
#include "core/project/ProjectFromWindow.h"
#include "core/base/Texts.h"
#include "ui/AppIcon.h"
#include "ui/CorvaDlg.h"
#include "ui/DialogKeys.h"
#include "ui/FieldHints.h"
#include "ui/LayoutMapStrip.h"

namespace corva {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressWidth = 160;

QString ToQt(const std::string& str)
{
    return QString::fromStdString(str);
}

// A message's text, whose file names may hold bytes that are not UTF-8.
QString MessageText(const std::string& str)
{
    return ToQt(ShownText(str, ControlChars::Kept));
}

QString ToQt(const char* psz)
{
    return QString::fromUtf8(psz);
}

// The rows a project's choices fill, the fastboot file's included.
int RowCount(const BuildChoices& choices)
{
    return static_cast<int>(choices.files.size()) + (choices.fastboot ? 1 : 0);
}

// Whether two paths name one file; false when either names none.
bool SameFile(const std::string& strFirst, const std::string& strSecond)
{
    const std::optional<platform::SFileIdentity> first = platform::PathIdentity(PathFromUtf8(strFirst));
    return first && first == platform::PathIdentity(PathFromUtf8(strSecond));
}

std::vector<std::string> LocalFiles(const QMimeData* pMime)
{
    std::vector<std::string> files;
    if (!pMime || !pMime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : pMime->urls()) {
        if (url.isLocalFile()) {
            files.push_back(url.toLocalFile().toStdString());
        }
    }
    return files;
}

// No folder remembered yet: the dialog's own choice, the working folder.
void SetStartFolder(QFileDialog& dlg, const QString& strFolder)
{
    if (!strFolder.isEmpty()) {
        dlg.setDirectory(strFolder);
    }
}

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

CWorkbench::CWorkbench(const QString& strSettingsFile, QWidget* pParent) : QDialog(pParent), m_places(strSettingsFile)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    setAcceptDrops(true);

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    m_pLayout->setSizeConstraint(QLayout::SetFixedSize);
    CreateMenus();
    m_pLayout->setMenuBar(m_pMenuBar);

    m_pMap = new CLayoutMapStrip(this);
    connect(m_pMap, &CLayoutMapStrip::rowClicked, this, &CWorkbench::OnMapRowClicked);
    m_pLayout->addWidget(m_pMap);

    auto* pStatusRow = new QWidget(this);
    auto* pStatusLayout = new QHBoxLayout(pStatusRow);
    pStatusLayout->setContentsMargins(6, 0, 6, 4);
    m_pStatus = new QLabel(pStatusRow);
    m_pStatus->setTextFormat(Qt::PlainText);
    m_pStatus->setWordWrap(true);
    m_pProgress = new QProgressBar(pStatusRow);
    m_pProgress->setRange(0, kProgressSteps);
    m_pProgress->setFixedWidth(kProgressWidth);
    // The bar keeps its place while hidden, so showing it mid-build needs no new layout.
    QSizePolicy policy = m_pProgress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_pProgress->setSizePolicy(policy);
    m_pProgress->hide();
    pStatusLayout->addWidget(m_pStatus, 1);
    pStatusLayout->addWidget(m_pProgress);
    m_pLayout->addWidget(pStatusRow);

    ResetDialog();
    m_saved = CurrentChoices();
    OnDialogEvent();
    UpdateRecentMenu();
    const QByteArray geometry = m_places.WindowGeometry();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
}

CWorkbench::~CWorkbench() = default;

void CWorkbench::CreateMenus()
{
    m_pMenuBar = new QMenuBar(this);
    QMenu* pFile = m_pMenuBar->addMenu(ToQt(texts::kMenuFile));
    QAction* pOpen = pFile->addAction(ToQt(texts::kMenuOpenProject));
    pOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(pOpen, &QAction::triggered, this, [this] {
        QFileDialog dlg(this);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilter(ToQt(texts::kProjectFileFilter));
        SetStartFolder(dlg, m_places.Folder(CPlaces::Kind::Project));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            OpenProject(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()).toStdString());
        }
    });
    QAction* pSave = pFile->addAction(ToQt(texts::kMenuSaveProject));
    pSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(pSave, &QAction::triggered, this, [this] { SaveProject(); });
    QAction* pSaveAs = pFile->addAction(ToQt(texts::kMenuSaveProjectAs));
    pSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(pSaveAs, &QAction::triggered, this, [this] { SaveProjectAs(); });
    m_pRecentMenu = pFile->addMenu(ToQt(texts::kMenuRecentProjects));
    pFile->addSeparator();
    connect(pFile->addAction(ToQt(texts::kMenuExit)), &QAction::triggered, this, &QWidget::close);

    QMenu* pHelp = m_pMenuBar->addMenu(ToQt(texts::kMenuHelp));
    connect(pHelp->addAction(ToQt(texts::kMenuAbout)), &QAction::triggered, this, &CWorkbench::ShowAbout);
}

void CWorkbench::ResetDialog()
{
    if (m_pDlg) {
        // Deleted later: the reset may run inside an event of one of its controls.
        m_pDlg->disconnect(this);
        m_pLayout->removeWidget(m_pDlg);
        m_pDlg->hide();
        m_pDlg->deleteLater();
    }
    m_pDlg = new CCorvaDlg(this);
    m_pDlg->setWindowFlags(Qt::Widget);
    m_pLayout->insertWidget(0, m_pDlg);
    if (isVisible()) {
        m_pDlg->show();
    }
    connect(m_pDlg, &CCorvaDlg::eventHandled, this, &CWorkbench::OnDialogEvent);
    connect(m_pDlg, &CCorvaDlg::progress, this, &CWorkbench::OnProgress);
    m_pDlg->SetFileDialogPlaces(
        {[this](FileDialogKind kind) {
             return m_places.Folder(kind == FileDialogKind::Open ? CPlaces::Kind::RowFile : CPlaces::Kind::Output);
         },
         [this](FileDialogKind kind, const QString& strFolder) {
             m_places.RememberFolder(kind == FileDialogKind::Open ? CPlaces::Kind::RowFile : CPlaces::Kind::Output,
                                     strFolder);
         }});
    ApplyFieldHints(*m_pDlg);
    for (QWidget* pWidget : m_pDlg->TemplateWidgets()) {
        pWidget->installEventFilter(this);
        if (DropRowOf(*m_pDlg, pWidget) >= 0) {
            pWidget->setAcceptDrops(true);
        }
    }
}

QString CWorkbench::StatusText() const
{
    return m_pStatus->text();
}

BuildChoices CWorkbench::CurrentChoices() const
{
    return ChoicesFromWindow(m_pDlg->Logic(), *m_pDlg, ProjectOutput());
}

std::string CWorkbench::ProjectOutput() const
{
    // The image built last, else the one the project names.
    const std::string strBuilt = m_pDlg->GetDlgItemText(IDC_EDIT_OUTPUT_PATH);
    return strBuilt.empty() ? m_saved.strOutput : strBuilt;
}

void CWorkbench::OnDialogEvent()
{
    if (m_bReplaying) {
        return;
    }
    m_pProgress->hide();
    const LayoutMapView view = MakeLayoutMapView(m_pDlg->Logic());
    QStringList lines;
    if (!m_strReplayStop.empty()) {
        lines << ToQt(m_strReplayStop);
    }
    if (!m_places.UnreadFile().isEmpty()) {
        lines << MessageText(FormatText(texts::kFmtSettingsUnreadable, m_places.UnreadFile().toStdString().c_str()));
    }
    for (const std::string& strNote : view.notes) {
        lines << ToQt(strNote);
    }
    m_pStatus->setText(lines.join(QLatin1Char('\n')));
    m_pMap->SetView(view);
    m_bModified = CurrentChoices() != m_saved;
    UpdateCaption();
}

void CWorkbench::OnProgress(std::uint64_t nDone, std::uint64_t nTotal)
{
    const int nValue = nTotal == 0 ? kProgressSteps : static_cast<int>(nDone * kProgressSteps / nTotal);
    if (m_pProgress->isHidden()) {
        m_pProgress->setValue(0);
        m_pProgress->show();
    }
    if (nValue != m_pProgress->value()) {
        m_pProgress->setValue(nValue);
        // Painted now: the build handles no events until it ends.
        m_pProgress->repaint();
    }
}

void CWorkbench::OnMapRowClicked(int nRow)
{
    if (QWidget* pField = m_pDlg->Control(kRowOffsetIds[static_cast<std::size_t>(nRow - 1)])) {
        pField->setFocus(Qt::MouseFocusReason);
    }
}

void CWorkbench::Message(const std::string& strText)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), MessageText(strText), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool CWorkbench::MaySetProjectAside()
{
    if (!m_bModified) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, windowTitle(), ToQt(texts::kMsgUnsavedChanges),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Save)->setText(ToQt(texts::kButtonSave));
    box.button(QMessageBox::Discard)->setText(ToQt(texts::kButtonDiscard));
    box.button(QMessageBox::Cancel)->setText(ToQt(texts::kButtonCancel));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Save)) {
        return SaveProject();
    }
    return box.clickedButton() == box.button(QMessageBox::Discard);
}

bool CWorkbench::OpenProject(const std::string& strPath)
{
    if (!MaySetProjectAside()) {
        return false;
    }
    BuildChoices choices;
    try {
        choices = ChoicesFromProject(LoadProjectFile(strPath));
    } catch (const std::exception& error) {
        // Bad input above all; whatever else a file can provoke must not end the window and
        // its unsaved work either.
        Message(FormatText(texts::kFmtProjectOpenFailed, strPath.c_str(), error.what()));
        return false;
    }

    ResetDialog();
    m_bReplaying = true;
    const BuildReport report = CBuildDriver(*m_pDlg, m_pDlg->Logic()).Run(choices, ReplayEnd::BeforeOutput);
    m_pDlg->ClearFileDialogAnswers();
    m_bReplaying = false;

    m_strProject = strPath;
    m_pDlg->Logic().SetProjectFile(strPath);
    m_pDlg->SetProposedOutput(choices.strOutput);
    m_places.AddRecentProject(ToQt(strPath));
    m_places.RememberFolder(CPlaces::Kind::Project, QFileInfo(ToQt(strPath)).absolutePath());
    UpdateRecentMenu();
    // The window as the project sets it up is the saved state, however the file spelt it, also
    // when the replay stopped: the user has changed nothing yet, and closing must not offer to
    // write the rest of the project away. Its output is the project's, which CurrentChoices()
    // reads from m_saved.
    m_saved = choices;
    m_saved = CurrentChoices();
    m_strReplayStop.clear();
    m_nIncompleteProjectRows = 0;
    if (report.outcome != BuildOutcome::Ready) {
        ShowReplayStop(report, RowCount(choices));
    }
    OnDialogEvent();
    return true;
}

void CWorkbench::ShowReplayStop(const BuildReport& report, int nProjectRows)
{
    const std::string strStep = ReplayStepText(report.lastStep, report.nRow);
    m_strReplayStop = FormatText(report.outcome == BuildOutcome::Refused ? texts::kFmtReplayRefused : texts::kFmtReplayStopped,
                                 strStep.c_str());
    if (QWidget* pControl = m_pDlg->Control(StepControlId(report.lastStep, report.nRow))) {
        pControl->setFocus(Qt::OtherFocusReason);
    }
    Message(m_strReplayStop);
    m_nIncompleteProjectRows = nProjectRows;
    m_strReplayStop += '\n' + FormatText(texts::kFmtProjectIncomplete, nProjectRows, RowCount(m_saved));
}

bool CWorkbench::MayOverwriteIncompleteProject(const std::string& strPath)
{
    if (m_nIncompleteProjectRows == 0 || !m_strProject || !SameFile(strPath, *m_strProject)) {
        return true;
    }
    const std::string strText =
        FormatText(texts::kFmtSaveIncompleteProject, strPath.c_str(), m_nIncompleteProjectRows, RowCount(CurrentChoices()));
    QMessageBox box(QMessageBox::Warning, windowTitle(), MessageText(strText), QMessageBox::Save | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Save)->setText(ToQt(texts::kButtonSave));
    box.button(QMessageBox::Cancel)->setText(ToQt(texts::kButtonCancel));
    // Enter keeps the file.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Save);
}

bool CWorkbench::SaveProject()
{
    return m_strProject ? SaveTo(*m_strProject) : SaveProjectAs();
}

bool CWorkbench::SaveProjectAs()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(ToQt(texts::kProjectFileFilter));
    dlg.setDefaultSuffix(QStringLiteral("json"));
    SetStartFolder(dlg, m_places.Folder(CPlaces::Kind::Project));
    dlg.selectFile(m_strProject ? QFileInfo(ToQt(*m_strProject)).fileName() : ToQt(texts::kProjectDefaultName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return false;
    }
    return SaveTo(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()).toStdString());
}

bool CWorkbench::SaveTo(const std::string& strPath)
{
    if (!MayOverwriteIncompleteProject(strPath)) {
        return false;
    }
    const BuildChoices choices = CurrentChoices();
    // Marked read-only by its user: replaced only when the user says so, as an image is.
    if (IsReadOnlyOutput(strPath) && !m_pDlg->AskYesNo(FormatText(texts::kFmtAskReplaceReadOnlyProject, strPath.c_str()))) {
        return false;
    }
    try {
        if (!SaveProjectFile(strPath, choices)) {
            Message(FormatText(texts::kFmtProjectSaveFailed, strPath.c_str()));
            return false;
        }
    } catch (const CInputError& error) {
        Message(FormatText(texts::kFmtProjectSaveRefused, strPath.c_str(), error.what()));
        return false;
    }
    ProjectSettled(strPath, choices);
    return true;
}

void CWorkbench::ProjectSettled(const std::string& strPath, const BuildChoices& saved)
{
    m_strProject = strPath;
    m_pDlg->Logic().SetProjectFile(strPath);
    m_saved = saved;
    m_strReplayStop.clear();
    m_nIncompleteProjectRows = 0;
    m_pDlg->SetProposedOutput(saved.strOutput);
    m_places.AddRecentProject(ToQt(strPath));
    m_places.RememberFolder(CPlaces::Kind::Project, QFileInfo(ToQt(strPath)).absolutePath());
    UpdateRecentMenu();
    OnDialogEvent();
}

void CWorkbench::OpenFiles(const std::vector<std::string>& files)
{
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
        if (!OpenProject(*itProject) || m_nIncompleteProjectRows != 0) {
            notLoaded.insert(notLoaded.begin(), rows.begin(), rows.end());
            rows.clear();
        }
        nFirstRow = LoadedRows();
    }
    const auto nLoaded = static_cast<std::size_t>(DropFilesOnWindow(*m_pDlg, m_pDlg->Logic(), rows, nFirstRow));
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

void CWorkbench::OpenArguments(const std::vector<std::string>& arguments)
{
    std::vector<std::string> files;
    for (const std::string& strArgument : arguments) {
        try {
            files.push_back(FullPathFromWorkingFolder(strArgument, strArgument));
        } catch (const CInputError&) {
            Message(FormatText(texts::kFmtNoWorkingFolder, strArgument.c_str()));
        }
    }
    if (!files.empty()) {
        OpenFiles(files);
    }
}

int CWorkbench::LoadedRows() const
{
    int nLoaded = 0;
    while (nLoaded < m_pDlg->Logic().State().FileCount() &&
           !m_pDlg->GetDlgItemText(kRowPathIds[static_cast<std::size_t>(nLoaded)]).empty()) {
        ++nLoaded;
    }
    return nLoaded;
}

void CWorkbench::DropOnRow(int nRow, const std::vector<std::string>& files)
{
    if (files.size() == 1 && !IsProjectFileName(files.front())) {
        DropFileOnRow(*m_pDlg, nRow, files.front());
    } else {
        OpenFiles(files);
    }
}

void CWorkbench::UpdateCaption()
{
    const char* pszCaption = CorvaDialogTemplate().pszCaption;
    const char* pszMark = m_bModified ? texts::kModifiedMark : "";
    if (m_strProject) {
        const std::string strName = QFileInfo(ToQt(*m_strProject)).completeBaseName().toStdString();
        setWindowTitle(ToQt(FormatText(texts::kFmtProjectCaption, strName.c_str(), pszMark, pszCaption)));
    } else if (m_bModified) {
        setWindowTitle(ToQt(FormatText(texts::kFmtProjectCaption, texts::kUntitledProject, pszMark, pszCaption)));
    } else {
        setWindowTitle(ToQt(pszCaption));
    }
}

void CWorkbench::UpdateRecentMenu()
{
    m_pRecentMenu->clear();
    const QStringList recent = m_places.RecentProjects();
    for (const QString& strPath : recent) {
        connect(m_pRecentMenu->addAction(strPath), &QAction::triggered, this,
                [this, strPath] { OpenProject(strPath.toStdString()); });
    }
    m_pRecentMenu->setEnabled(!recent.isEmpty());
}

void CWorkbench::ShowAbout()
{
    const std::string strText = FormatText(texts::kFmtAbout, CorvaDialogTemplate().pszCaption, CORVA_VERSION, qVersion());
    QMessageBox box(QMessageBox::NoIcon, ToQt(texts::kMenuAbout), ToQt(strText), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool CWorkbench::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QDialog::eventFilter(pWatched, pEvent);
    }
    auto* pDrop = static_cast<QDropEvent*>(pEvent);
    const std::vector<std::string> files = LocalFiles(pDrop->mimeData());
    if (files.empty()) {
        return QDialog::eventFilter(pWatched, pEvent);
    }
    pDrop->acceptProposedAction();
    if (type == QEvent::Drop) {
        const int nRow = DropRowOf(*m_pDlg, pWatched);
        // Handled after the drop has ended, so that the messages a load shows do not hold up
        // the dragging program.
        QMetaObject::invokeMethod(
            this, [this, nRow, files] { nRow >= 0 ? DropOnRow(nRow, files) : OpenFiles(files); }, Qt::QueuedConnection);
    }
    return true;
}

void CWorkbench::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!LocalFiles(pEvent->mimeData()).empty()) {
        pEvent->acceptProposedAction();
    }
}

void CWorkbench::dropEvent(QDropEvent* pEvent)
{
    const std::vector<std::string> files = LocalFiles(pEvent->mimeData());
    if (files.empty()) {
        return;
    }
    pEvent->acceptProposedAction();
    QMetaObject::invokeMethod(this, [this, files] { OpenFiles(files); }, Qt::QueuedConnection);
}

void CWorkbench::closeEvent(QCloseEvent* pEvent)
{
    if (!MaySetProjectAside()) {
        pEvent->ignore();
        return;
    }
    m_places.SetWindowGeometry(saveGeometry());
    QDialog::closeEvent(pEvent);
}

void CWorkbench::keyPressEvent(QKeyEvent* pEvent)
{
    if (!SwallowDialogKeys(pEvent)) {
        QDialog::keyPressEvent(pEvent);
    }
}

}  // namespace corva
