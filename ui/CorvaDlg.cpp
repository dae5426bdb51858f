#include "ui/CorvaDlg.h"

#include <memory>
#include <string_view>
#include <utility>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/OutputWriteJob.h"
#include "core/files/FileIo.h"
#include "ui/AppIcon.h"
#include "ui/DialogFont.h"
#include "ui/DialogKeys.h"
#include "ui/ListEdit.h"
#include "ui/MessageBoxes.h"
#include "ui/QtText.h"

namespace corva {

namespace {

// Often enough for a bar that moves smoothly; each report crosses from the writing thread.
constexpr int kWriteProgressMs = 100;

QFont TemplateFont()
{
    return DialogFont(CorvaDialogTemplate().pszFont, CorvaDialogTemplate().nFontPoints);
}

Qt::Alignment LabelAlignment(unsigned nStyle)
{
    if (nStyle & kAlignRight) {
        return Qt::AlignRight | Qt::AlignTop;
    }
    if (nStyle & kAlignCenter) {
        return Qt::AlignHCenter | Qt::AlignTop;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// The file-dialog filter is written as "description|patterns||"; Qt takes the patterns from
// parentheses in the description, so they are added there when the description lacks them.
QString QtNameFilter(std::string_view strFilter)
{
    const std::size_t nBar = strFilter.find('|');
    const std::string_view strDescription = strFilter.substr(0, nBar);
    std::string_view strPatterns = nBar == std::string_view::npos ? std::string_view() : strFilter.substr(nBar + 1);
    strPatterns = strPatterns.substr(0, strPatterns.find('|'));
    QString strQt = QString::fromUtf8(strDescription.data(), static_cast<qsizetype>(strDescription.size()));
    const QString strQtPatterns = QString::fromUtf8(strPatterns.data(), static_cast<qsizetype>(strPatterns.size()));
    if (!strQt.contains(QLatin1Char('(') + strQtPatterns + QLatin1Char(')'))) {
        strQt += QStringLiteral(" (") + strQtPatterns + QLatin1Char(')');
    }
    return strQt;
}

// What a user does to a widget, as opposed to what the window does to it (paint, resize, timers).
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

}  // namespace

CCorvaDlg::CCorvaDlg(QWidget* pParent)
    : QDialog(pParent),
      m_units(QFontMetrics(TemplateFont())),
      m_logic(*this)
{
    const DialogTemplate& dlg = CorvaDialogTemplate();
    setFont(TemplateFont());
    setWindowTitle(QString::fromUtf8(dlg.pszCaption));
    // A caption with a close box only: no minimise, maximise or context-help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(m_units.MapSize(dlg.cx, dlg.cy));
    setWindowIcon(AppIcon());

    for (const ControlTemplate& ctl : dlg.controls) {
        QWidget* pWidget = CreateControl(ctl);
        m_widgets.push_back(pWidget);
        if (ctl.nId != IDC_STATIC) {
            m_controls[ctl.nId] = pWidget;
            ConnectControl(ctl.nId, pWidget);
        }
    }
    m_logic.OnInitDialog();
}

CCorvaDlg::~CCorvaDlg()
{
    for (const std::unique_ptr<QThread>& pThread : m_background) {
        pThread->wait();
    }
    // The logic goes before the base class deletes the widgets; nothing may reach it after this.
    for (QObject* pChild : children()) {
        pChild->disconnect(this);
    }
}

QWidget* CCorvaDlg::CreateControl(const ControlTemplate& ctl)
{
    const QString strText = QString::fromUtf8(ctl.pszText);
    QRect rect = m_units.MapRect(ctl.x, ctl.y, ctl.cx, ctl.cy);
    QWidget* pWidget = nullptr;
    switch (ctl.kind) {
    case ControlKind::PushButton: {
        auto* pButton = new QPushButton(strText, this);
        // Enter never presses a button: there is no default button.
        pButton->setAutoDefault(false);
        pButton->setDefault(false);
        pWidget = pButton;
        break;
    }
    case ControlKind::Label: {
        auto* pLabel = new QLabel(strText, this);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setAlignment(LabelAlignment(ctl.nStyle));
        // A box two lines high wraps its text, as the template's labels do; a text too long for a
        // one-line box runs on to its edge there, rather than onto a second line it has no room for.
        pLabel->setWordWrap(ctl.cy >= 2 * kDialogUnitsPerLine);
        pWidget = pLabel;
        break;
    }
    case ControlKind::Edit: {
        auto* pEdit = IsKeyReportingField(ctl.nId) ? new CListEdit(ctl.nId, *this, this) : new QLineEdit(this);
        pEdit->setText(strText);
        pEdit->setReadOnly((ctl.nStyle & kReadOnly) != 0);
        if (ctl.nStyle & kAlignCenter) {
            pEdit->setAlignment(Qt::AlignCenter);
        }
        pWidget = pEdit;
        break;
    }
    case ControlKind::ComboBox: {
        // Not editable: an editable box would take texts that are no item, and the logic
        // reads the selection index only.
        auto* pCombo = new QComboBox(this);
        // The template's height includes the dropped-down list; the closed box is one line.
        rect.setHeight(pCombo->sizeHint().height());
        pWidget = pCombo;
        break;
    }
    }
    pWidget->setGeometry(rect);
    pWidget->setEnabled(!IsDisabledAtStart(ctl.nId));
    return pWidget;
}

void CCorvaDlg::ConnectControl(int nId, QWidget* pWidget)
{
    if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) {
        connect(pButton, &QPushButton::clicked, this, [this, nId] { Handle([this, nId] { m_logic.OnCommand(nId); }); });
    } else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
        connect(pEdit, &QLineEdit::textChanged, this, [this, nId] { Handle([this, nId] { m_logic.OnEditChange(nId); }); });
    } else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
        // activated, not currentIndexChanged: only the user's choice is a selection change; the
        // items and the selection that the initialisation sets must not run the handlers.
        connect(pCombo, &QComboBox::activated, this, [this, nId] { Handle([this, nId] { m_logic.OnSelChange(nId); }); });
    }
}

void CCorvaDlg::Handle(const std::function<void()>& handler)
{
    // The output's handler is still running while its write goes on: nothing else may change the
    // state it reads. Events that come meanwhile are handled after the write, as they would be by
    // a window that handled no events during it.
    if (m_pWrite) {
        m_deferred.push_back(handler);
        return;
    }
    // A handler that sets a field's text runs the field's handler inside it; the window around
    // hears once, when the outermost one is done.
    ++m_nHandlerDepth;
    handler();
    if (--m_nHandlerDepth == 0) {
        emit eventHandled();
    }
}

QString CCorvaDlg::BoxTitle() const
{
    // Placed in a window, its caption names the project the boxes are about.
    return window()->windowTitle();
}

QWidget* CCorvaDlg::Control(int nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

std::string CCorvaDlg::GetDlgItemText(int nId) const
{
    QWidget* pWidget = Control(nId);
    QString strText;
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
        strText = pEdit->text();
    } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
        strText = pLabel->text();
    } else if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) {
        strText = pButton->text();
    } else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
        strText = pCombo->currentText();
    }
    return strText.toStdString();
}

void CCorvaDlg::SetDlgItemText(int nId, const std::string& strText)
{
    QWidget* pWidget = Control(nId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
        pEdit->setText(ToQt(strText));
    } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
        pLabel->setText(ToQt(strText));
    } else if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) {
        pButton->setText(ToQt(strText));
    }
}

int CCorvaDlg::GetDlgItemInt(int nId) const
{
    return ParseDecimalText(GetDlgItemText(nId));
}

void CCorvaDlg::SetDlgItemInt(int nId, int nValue)
{
    SetDlgItemText(nId, std::to_string(nValue));
}

void CCorvaDlg::ShowWindow(int nId, bool bShow)
{
    if (QWidget* pWidget = Control(nId)) {
        pWidget->setVisible(bShow);
    }
}

void CCorvaDlg::EnableWindow(int nId, bool bEnable)
{
    if (QWidget* pWidget = Control(nId)) {
        pWidget->setEnabled(bEnable);
    }
}

bool CCorvaDlg::IsWindowEnabled(int nId) const
{
    QWidget* pWidget = Control(nId);
    return pWidget && pWidget->isEnabledTo(this);
}

bool CCorvaDlg::IsWindowVisible(int nId) const
{
    // The control's own state, also while the dialog itself is not shown yet.
    QWidget* pWidget = Control(nId);
    return pWidget && pWidget->isVisibleTo(this);
}

void CCorvaDlg::AddComboItem(int nId, const std::string& strText)
{
    if (auto* pCombo = qobject_cast<QComboBox*>(Control(nId))) {
        pCombo->addItem(ToQt(strText));
    }
}

void CCorvaDlg::SetCurSel(int nId, int nIndex)
{
    if (auto* pCombo = qobject_cast<QComboBox*>(Control(nId))) {
        pCombo->setCurrentIndex(nIndex >= 0 && nIndex < pCombo->count() ? nIndex : -1);
    }
}

int CCorvaDlg::GetCurSel(int nId) const
{
    auto* pCombo = qobject_cast<QComboBox*>(Control(nId));
    return pCombo ? pCombo->currentIndex() : -1;
}

void CCorvaDlg::MessageBox(MessageKind kind, const Message& message)
{
    const std::string& strText = message.strChinese;
    m_messages.push_back(strText);
    m_shownMessages.push_back(message);
    m_messageKinds.push_back(kind);
    // Every kind looks the same: the text and one OK button. File names go into messages; they
    // must never be read as markup, and a name's bytes that are not UTF-8 are shown as such.
    ShowPlainMessage(this, BoxTitle(), MessageText(strText));
}

bool CCorvaDlg::AskYesNo(const std::string& strQuestion)
{
    return AskQuestion(this, QMessageBox::Question, BoxTitle(), MessageText(strQuestion),
                       {{QMessageBox::Yes, texts::kButtonYes}, {QMessageBox::No, texts::kButtonNo}}, QMessageBox::No,
                       QMessageBox::No) == QMessageBox::Yes;
}

std::optional<FileDialogResult> CCorvaDlg::FileDialog(const FileDialogRequest& request)
{
    // A replay answers in the user's place, with the file the user chose back then.
    if (!m_fileAnswers.empty()) {
        const std::optional<std::string> answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        if (!answer) {
            return std::nullopt;
        }
        return FileDialogResult{*answer, FileNameOf(*answer)};
    }
    QFileDialog dlg(this);
    // A row may also be given as a HEX, S-record or ELF file; the raw files stay the first choice.
    QStringList filters = {QtNameFilter(kFileDialogFilter)};
    if (request.kind == FileDialogKind::Open) {
        filters.append(QtNameFilter(texts::kRecordFilesDialogFilter));
    }
    dlg.setNameFilters(filters);
    dlg.setDefaultSuffix(QString::fromUtf8(kFileDialogDefaultExt));
    if (const QString strFolder = m_places.startFolder ? m_places.startFolder(request.kind) : QString(); !strFolder.isEmpty()) {
        dlg.setDirectory(strFolder);
    }
    QString strProposed = ToQt(request.strDefaultName);
    if (request.kind == FileDialogKind::Save) {
        // QFileDialog asks before it replaces an existing file.
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        if (!m_strProposedOutput.empty()) {
            const QFileInfo output(ToQt(m_strProposedOutput));
            strProposed = output.fileName();
            // A full path in a folder that is gone would be taken as a name inside the start
            // folder: the name goes to the project's folder then, which exists.
            if (output.absoluteDir().exists()) {
                dlg.setDirectory(output.absolutePath());
            } else if (const auto& project = m_logic.ProjectFile()) {
                dlg.setDirectory(QFileInfo(ToQt(*project)).absolutePath());
            }
        }
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    dlg.selectFile(strProposed);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString strChosen = dlg.selectedFiles().constFirst();
    if (m_places.chosen) {
        m_places.chosen(request.kind, QFileInfo(strChosen).absolutePath());
    }
    const QString strPath = QDir::toNativeSeparators(strChosen);
    return FileDialogResult{strPath.toStdString(), QFileInfo(strChosen).fileName().toStdString()};
}

void CCorvaDlg::SetTimer(int nTimerId, unsigned nMs)
{
    QTimer*& pTimer = m_timers[nTimerId];
    if (!pTimer) {
        pTimer = new QTimer(this);
        pTimer->setTimerType(Qt::PreciseTimer);
        connect(pTimer, &QTimer::timeout, this, [this, nTimerId, pTimer] {
            // Due during a write: it fires once after it, as a timer that was never served does.
            if (m_pWrite) {
                pTimer->stop();
            }
            Handle([this, nTimerId] { m_logic.OnTimer(nTimerId); });
        });
    }
    pTimer->start(static_cast<int>(nMs));  // restarts a pending timer
}

void CCorvaDlg::KillTimer(int nTimerId)
{
    if (const auto it = m_timers.find(nTimerId); it != m_timers.end()) {
        it->second->stop();
    }
}

void CCorvaDlg::Sleep(unsigned nMs)
{
    if (m_bSkipPauses) {
        return;
    }
    // The texts set just before the pause must be on screen during it; no event is handled.
    repaint();
    QThread::msleep(nMs);
}

void CCorvaDlg::PostEditKey(int nId, int nKey)
{
    QMetaObject::invokeMethod(
        this, [this, nId, nKey] { Handle([this, nId, nKey] { m_logic.OnEditKey(nId, nKey); }); }, Qt::QueuedConnection);
}

void CCorvaDlg::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    QThread* pThread = QThread::create(std::move(work));
    m_background.emplace_back(pThread);
    // Queued to the window's thread; Handle redraws the map and the status line after it.
    connect(pThread, &QThread::finished, this, [this, pThread, done = std::move(done)] {
        // The thread's end takes this call with it: done must be out of it first.
        const std::function<void()> handler = done;
        pThread->wait();
        std::erase_if(m_background, [pThread](const std::unique_ptr<QThread>& p) { return p.get() == pThread; });
        Handle(handler);
    });
    pThread->start();
}

void CCorvaDlg::RunOutputWriteJob(COutputWriteJob& write)
{
    m_pWrite = &write;
    qApp->installEventFilter(this);
    emit writeStarted();

    QEventLoop loop;
    const std::unique_ptr<QThread> pThread(QThread::create([&write] { write.Run(); }));
    connect(pThread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    std::uint64_t nShown = 0;
    const auto report = [&] {
        if (const std::uint64_t nDone = write.Done(); nDone != nShown) {
            nShown = nDone;
            emit progress(nDone, write.ImageLength());
        }
    };
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, report);
    poll.start(kWriteProgressMs);
    pThread->start();
    loop.exec();
    // The application may end every loop, quitting, while the write still runs: it is stopped
    // there, and its file removed, before anything it uses goes away.
    if (!pThread->isFinished()) {
        write.Cancel();
    }
    pThread->wait();
    poll.stop();
    report();

    qApp->removeEventFilter(this);
    m_pWrite = nullptr;
    emit writeEnded();
    for (std::function<void()>& handler : std::exchange(m_deferred, {})) {
        QMetaObject::invokeMethod(
            this, [this, handler = std::move(handler)] { Handle(handler); }, Qt::QueuedConnection);
    }
}

void CCorvaDlg::CancelOutputWrite()
{
    if (m_pWrite) {
        m_pWrite->Cancel();
    }
}

std::uint64_t CCorvaDlg::WrittenSoFar() const
{
    return m_pWrite ? m_pWrite->Done() : 0;
}

void CCorvaDlg::PauseOutputWrite()
{
    if (m_pWrite) {
        m_pWrite->Pause();
    }
}

void CCorvaDlg::ResumeOutputWrite()
{
    if (m_pWrite) {
        m_pWrite->Resume();
    }
}

bool CCorvaDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Only while a write runs is this the application's filter: the dialog's own widgets take no input.
    if (m_pWrite && pWatched->isWidgetType() && IsUserInput(pEvent->type())) {
        auto* pWidget = static_cast<QWidget*>(pWatched);
        if (pWidget == this || isAncestorOf(pWidget)) {
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

QWidget* CCorvaDlg::ActionTarget(int nId) const
{
    QWidget* pWidget = Control(nId);
    return pWidget && pWidget->isVisibleTo(this) && pWidget->isEnabledTo(this) ? pWidget : nullptr;
}

bool CCorvaDlg::Click(int nId)
{
    auto* pButton = qobject_cast<QPushButton*>(ActionTarget(nId));
    if (!pButton) {
        return false;
    }
    pButton->click();
    return true;
}

bool CCorvaDlg::Select(int nId, int nIndex)
{
    auto* pCombo = qobject_cast<QComboBox*>(ActionTarget(nId));
    if (!pCombo || nIndex < 0 || nIndex >= pCombo->count()) {
        return false;
    }
    pCombo->setCurrentIndex(nIndex);
    emit pCombo->activated(nIndex);
    return true;
}

// A key as the keyboard gives it, so the field reports it as it reports the user's keys; the
// reports it posts are handled before the next key, as between two key strokes.
void CCorvaDlg::SendKey(QWidget* pField, int nQtKey, const QString& strText)
{
    QKeyEvent press(QEvent::KeyPress, nQtKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pField, &press);
    QKeyEvent release(QEvent::KeyRelease, nQtKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pField, &release);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool CCorvaDlg::Retype(int nId, const std::string& strText)
{
    auto* pEdit = qobject_cast<QLineEdit*>(ActionTarget(nId));
    if (!pEdit || pEdit->isReadOnly()) {
        return false;
    }
    pEdit->setFocus();
    if (!pEdit->text().isEmpty()) {
        pEdit->selectAll();
        SendKey(pEdit, Qt::Key_Delete, QString());
    }
    for (const QChar ch : ToQt(strText)) {
        // Qt names a letter's key by its capital.
        SendKey(pEdit, ch.toUpper().unicode(), QString(ch));
    }
    return true;
}

bool CCorvaDlg::PressEnter(int nId)
{
    auto* pEdit = qobject_cast<QLineEdit*>(ActionTarget(nId));
    if (!pEdit) {
        return false;
    }
    pEdit->setFocus();
    SendKey(pEdit, Qt::Key_Return, QStringLiteral("\r"));
    return true;
}

void CCorvaDlg::QueueFileDialogAnswer(std::optional<std::string> strPath)
{
    m_fileAnswers.push_back(std::move(strPath));
}

void CCorvaDlg::keyPressEvent(QKeyEvent* pEvent)
{
    if (!SwallowDialogKeys(pEvent)) {
        QDialog::keyPressEvent(pEvent);
    }
}

}  // namespace corva
