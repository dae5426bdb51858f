#include "ui/Workbench.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QVBoxLayout>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogTemplate.h"
#include "ui/AppIcon.h"
#include "ui/CorvaDlg.h"
#include "ui/DialogKeys.h"
#include "ui/FieldHints.h"
#include "ui/FileDrops.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapStatusLine.h"
#include "ui/MessageBoxes.h"
#include "ui/ProjectDocumentView.h"
#include "ui/QtText.h"

namespace corva {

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

    const auto dialog = [this]() -> CCorvaDlg& { return *m_pDlg; };
    m_pProject = new CProjectDocumentView(*this, m_places, {dialog, [this] { ResetDialog(); }, [this] { OnDialogEvent(); }});
    m_pDrops = new CFileDrops(*this, *m_pProject, dialog);
    CreateMenus();
    m_pLayout->setMenuBar(m_pMenuBar);

    m_pMapStatus = new CMapStatusLine(*this, *m_pLayout);
    connect(&m_pMapStatus->MapStrip(), &CLayoutMapStrip::rowClicked, this, &CWorkbench::OnMapRowClicked);

    ResetDialog();
    m_pProject->SettleFresh();
    OnDialogEvent();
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
    m_pProject->AddToMenu(*pFile);
    pFile->addSeparator();
    connect(pFile->addAction(ToQt(texts::kMenuExit)), &QAction::triggered, this, &QWidget::close);

    QMenu* pHelp = m_pMenuBar->addMenu(ToQt(texts::kMenuHelp));
    connect(pHelp->addAction(ToQt(texts::kMenuAbout)), &QAction::triggered, this, &CWorkbench::ShowAbout);

    // F10 opens the menu bar, as on Windows (Alt does through Qt's menu bar itself).
    auto* pMenuKey = new QAction(this);
    pMenuKey->setShortcut(QKeySequence(Qt::Key_F10));
    pMenuKey->setShortcutContext(Qt::WindowShortcut);
    addAction(pMenuKey);
    connect(pMenuKey, &QAction::triggered, this, [this, pFile] { m_pMenuBar->setActiveAction(pFile->menuAction()); });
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
    connect(m_pDlg, &CCorvaDlg::progress, m_pMapStatus, &CMapStatusLine::ShowProgress);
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
}

CLayoutMapStrip& CWorkbench::MapStrip()
{
    return m_pMapStatus->MapStrip();
}

QString CWorkbench::StatusText() const
{
    return m_pMapStatus->StatusText();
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

void CWorkbench::OpenArguments(const std::vector<std::string>& arguments)
{
    m_pDrops->OpenArguments(arguments);
}

void CWorkbench::OnDialogEvent()
{
    if (m_pProject->IsReplaying()) {
        return;
    }
    QStringList leading;
    if (const std::string& strNote = m_pProject->Document().StatusNote(); !strNote.empty()) {
        leading << ToQt(strNote);
    }
    if (!m_places.UnreadFile().isEmpty()) {
        leading << MessageText(FormatText(texts::kFmtSettingsUnreadable, m_places.UnreadFile().toStdString().c_str()));
    }
    if (!m_places.UnwritableFile().isEmpty()) {
        leading << MessageText(FormatText(texts::kFmtSettingsUnwritable, m_places.UnwritableFile().toStdString().c_str()));
    }
    m_pMapStatus->Refresh(m_pDlg->Logic(), leading);
    m_pProject->Track();
    setWindowTitle(m_pProject->Caption());
}

void CWorkbench::OnMapRowClicked(int nRow)
{
    if (QWidget* pField = m_pDlg->Control(kRowOffsetIds[static_cast<std::size_t>(nRow - 1)])) {
        pField->setFocus(Qt::MouseFocusReason);
        // Selected whole, so that typing replaces the offset.
        if (auto* pEdit = qobject_cast<QLineEdit*>(pField)) {
            pEdit->selectAll();
        }
    }
}

void CWorkbench::ShowAbout()
{
    const std::string strText = FormatText(texts::kFmtAbout, CorvaDialogTemplate().pszCaption, CORVA_VERSION, qVersion());
    ShowPlainMessage(this, ToQt(texts::kAboutTitle), ToQt(strText));
}

void CWorkbench::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!CFileDrops::LocalFiles(pEvent->mimeData()).empty()) {
        pEvent->acceptProposedAction();
    }
}

void CWorkbench::dropEvent(QDropEvent* pEvent)
{
    const std::vector<std::string> files = CFileDrops::LocalFiles(pEvent->mimeData());
    if (files.empty()) {
        return;
    }
    pEvent->acceptProposedAction();
    m_pDrops->DropLater(-1, files);
}

void CWorkbench::closeEvent(QCloseEvent* pEvent)
{
    if (!m_pProject->MaySetAside()) {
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
