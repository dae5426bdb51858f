// The workbench's menus and keys, and the small things around them: access keys, F10 and Alt,
// a new project, recent projects that no longer open, a settings file that cannot be written,
// the map selecting an offset, the platform's tooltip.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/image/LayoutMap.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

namespace {

// Searches the menu bar's menus at any depth and compares the raw text, with its "&". Returns the
// first match, or null if there is none.
QAction* FindAction(CWorkbench& wb, const QString& strText)
{
    for (QMenu* pMenu : wb.MenuBar().findChildren<QMenu*>()) {
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == strText) {
                return pAction;
            }
        }
    }
    return nullptr;
}

// Found by its title; null if no menu bears it. Callers that trigger an entry use the result
// unchecked.
QMenu* RecentMenu(CWorkbench& wb)
{
    for (QMenu* pMenu : wb.MenuBar().findChildren<QMenu*>()) {
        if (pMenu->title() == QString::fromUtf8(texts::kMenuRecentProjects)) {
            return pMenu;
        }
    }
    return nullptr;
}

// The entries' texts without their numbered access keys ("&1 ").
QStringList RecentTexts(CWorkbench& wb)
{
    QStringList texts;
    if (QMenu* pMenu = RecentMenu(wb)) {
        for (QAction* pAction : pMenu->actions()) {
            texts << pAction->text().remove(QRegularExpression(QStringLiteral("^&[1-8] ")));
        }
    }
    return texts;
}

// The path is queued before the trigger because the file dialog opens and is answered inside
// trigger(). A successful save also puts the project at the top of the recent list.
void SaveAs(CWorkbench& wb, CModalAnswerer& answerer, const QString& strProject)
{
    answerer.QueueFile(strProject);
    FindAction(wb, QString::fromUtf8(texts::kMenuSaveProjectAs))->trigger();
}

}  // namespace

class CWorkbenchMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void everyMenuEntryHasAnAccessKey();
    void f10AndAltOpenTheMenuBar();
    void newProjectAsksFirstAndStartsAfresh();
    void recentProjectThatNoLongerOpensLeavesTheList();
    void recentProjectProposesItsOutput();
    void settingsFileThatCannotBeWrittenIsNamedOnce();
    void mapClickSelectsTheRowsOffset();
    void platformTooltipSaysHowToUnlockIt();
    void typedOffsetShowsInTheMapStatusAndCaption();

private:
    // Replaced before each test; dropping the old QTemporaryDir deletes its folder with everything
    // in it.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // Only a path: init() creates no file there. Two workbenches given the same path share their
    // settings, as two runs of the program would.
    QString m_strSettings;
};

// QTest calls this before each test function, so recent projects and remembered folders from one
// test never reach the next.
void CWorkbenchMenuTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    m_strSettings = m_pDir->filePath(QStringLiteral("settings.ini"));
}

// Every title and entry (the recent paths aside) has its "&" key, and no two in one menu share it.
void CWorkbenchMenuTest::everyMenuEntryHasAnAccessKey()
{
    CWorkbench wb(m_strSettings);
    QMenu* pRecent = RecentMenu(wb);
    QVERIFY(pRecent);
    // The bar's own titles form the first group and each top menu's entries one more. Submenus are
    // not entered, so the recent paths stay out while the title of their menu is still checked.
    QList<QList<QAction*>> menus = {wb.MenuBar().actions()};
    for (QAction* pTop : wb.MenuBar().actions()) {
        menus << pTop->menu()->actions();
    }
    for (const QList<QAction*>& actions : menus) {
        // Started anew for each group, since the same letter may serve in two different menus.
        QList<QKeySequence> keys;
        for (QAction* pAction : actions) {
            if (pAction->isSeparator()) {
                continue;
            }
            // Gives Alt plus the letter after the "&", so "&New" yields Alt+N, and an empty
            // sequence where the text has no such letter.
            const QKeySequence key = QKeySequence::mnemonic(pAction->text());
            QVERIFY2(!key.isEmpty(), qPrintable(pAction->text()));
            QVERIFY2(!keys.contains(key), qPrintable(pAction->text()));
            keys << key;
        }
    }
    QVERIFY(FindAction(wb, QString::fromUtf8(texts::kMenuNewProject)));
    QCOMPARE(FindAction(wb, QString::fromUtf8(texts::kMenuNewProject))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

void CWorkbenchMenuTest::f10AndAltOpenTheMenuBar()
{
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    wb.activateWindow();
    wb.Dialog().Control(kRowOffsetIds[0])->setFocus();

    QTest::keyClick(wb.Dialog().Control(kRowOffsetIds[0]), Qt::Key_F10);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    // The popup has to belong to the menu bar; a context menu of the field would also be an active
    // popup.
    QCOMPARE(QApplication::activePopupWidget()->parent(), &wb.MenuBar());
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    // Clears the mark that F10 left. Otherwise the first menu could still be active, and the Alt
    // check below would pass without Alt doing anything.
    wb.MenuBar().setActiveAction(nullptr);

    // Alt pressed and released alone: the menu bar takes the keys with its first menu marked.
    QWidget* pField = wb.Dialog().Control(kRowOffsetIds[0]);
    pField->setFocus();
    QTest::keyPress(pField, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(pField, Qt::Key_Alt);
    // The menu bar may react only after the event loop has turned, hence the retrying compare.
    QTRY_COMPARE(wb.MenuBar().activeAction(), wb.MenuBar().actions().constFirst());
}

void CWorkbenchMenuTest::newProjectAsksFirstAndStartsAfresh()
{
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    // Taken while the project is still untouched, to be compared with the caption after the reset.
    const QString strCaption = wb.windowTitle();
    answerer.QueueFile(MakeBinFile(*m_pDir, QStringLiteral("a.bin"), 0x100, 0x11223344));
    Click(wb.Dialog(), kRowOpenIds[0]);
    QVERIFY(wb.IsModified());

    QAction* pNew = FindAction(wb, QString::fromUtf8(texts::kMenuNewProject));
    // Cancel goes first, because it must leave the loaded row as it is; Discard then has something
    // to clear.
    answerer.QueueButton(QMessageBox::Cancel);
    pNew->trigger();
    QCOMPARE(answerer.Messages().last(), QString::fromUtf8(texts::kMsgUnsavedChanges));
    QVERIFY(!Text(wb.Dialog(), kRowPathIds[0]).isEmpty());

    answerer.QueueButton(QMessageBox::Discard);
    pNew->trigger();
    QVERIFY(Text(wb.Dialog(), kRowPathIds[0]).isEmpty());
    QVERIFY(!wb.IsModified());
    // No path may be left over, so the new project is not tied to a file.
    QVERIFY(!wb.ProjectPath());
    QCOMPARE(wb.windowTitle(), strCaption);
    // The fresh window works: the platform can be chosen again.
    QVERIFY(wb.Dialog().Control(IDC_COMBO_PLATFORM)->isEnabled());
}

void CWorkbenchMenuTest::recentProjectThatNoLongerOpensLeavesTheList()
{
    const QString strKept = m_pDir->filePath(QStringLiteral("kept.json"));
    const QString strGone = m_pDir->filePath(QStringLiteral("gone.json"));
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    answerer.QueueFile(MakeBinFile(*m_pDir, QStringLiteral("a.bin"), 0x100, 0x11223344));
    Click(wb.Dialog(), kRowOpenIds[0]);
    SaveAs(wb, answerer, strKept);
    SaveAs(wb, answerer, strGone);
    // The last project saved comes first, so the entry triggered below is the one whose file is
    // removed.
    QCOMPARE(RecentTexts(wb), QStringList({QDir::toNativeSeparators(strGone), QDir::toNativeSeparators(strKept)}));
    QVERIFY(QFile::remove(strGone));

    // Forgets what loading and saving recorded, so the count below covers the failed opening
    // alone. The project was just saved, so no question about unsaved changes adds a message.
    answerer.Clear();
    RecentMenu(wb)->actions().constFirst()->trigger();
    QCOMPARE(answerer.Messages().size(), 1);
    QVERIFY(answerer.Messages()[0].contains(QDir::toNativeSeparators(strGone)));
    QCOMPARE(RecentTexts(wb), QStringList({QDir::toNativeSeparators(strKept)}));

    // A project that opens stays.
    RecentMenu(wb)->actions().constFirst()->trigger();
    QCOMPARE(wb.ProjectPath().value_or(""), QDir::toNativeSeparators(strKept).toStdString());
    QCOMPARE(RecentTexts(wb), QStringList({QDir::toNativeSeparators(strKept)}));
}

// Opened from the recent list in a later run, the project's output is what 输出 proposes.
void CWorkbenchMenuTest::recentProjectProposesItsOutput()
{
    QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("out")));
    const QString strOut = m_pDir->filePath(QStringLiteral("out/flash.bin"));
    const QString strProject = m_pDir->filePath(QStringLiteral("p.json"));
    {
        // The braces end the first run: this workbench is destroyed before the second one is built
        // on the same settings file.
        CWorkbench wb(m_strSettings);
        wb.show();
        CModalAnswerer answerer;
        QVERIFY(ChooseItem(wb.Dialog(), IDC_COMBO_PLATFORM, 1));  // R220: three rows build
        // Rows are filled from the first on, because loading a later row while row 1 is empty is
        // refused. The files are 0x1800, 0x1801 and 0x1802 bytes long.
        for (int nRow = 0; nRow < 3; ++nRow) {
            if (nRow > 0) {
                Click(wb.Dialog(), IDC_BTN_ADD);
            }
            answerer.QueueFile(MakeBinFile(*m_pDir, QStringLiteral("r%1.bin").arg(nRow), 0x1800 + nRow, 0x11223344));
            Click(wb.Dialog(), kRowOpenIds[static_cast<std::size_t>(nRow)]);
        }
        answerer.QueueFile(strOut);
        Click(wb.Dialog(), IDC_BTN_OUTPUT);
        // Exactly one message in the whole run: neither the three loads nor the build may have
        // raised another.
        QCOMPARE(answerer.Messages(), QStringList({QString::fromUtf8(texts::kMsgOutputDone)}));
        SaveAs(wb, answerer, strProject);
        QVERIFY(!wb.IsModified());
    }
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    RecentMenu(wb)->actions().constFirst()->trigger();
    QCOMPARE(wb.ProjectPath().value_or(""), QDir::toNativeSeparators(strProject).toStdString());
    // Leaves only the output dialog to be counted. It is cancelled, since only what it proposes
    // matters and nothing needs to be written.
    answerer.Clear();
    answerer.QueueCancel();
    Click(wb.Dialog(), IDC_BTN_OUTPUT);
    QCOMPARE(answerer.AllSeen().size(), 1);
    QCOMPARE(answerer.AllSeen()[0].kind, CModalAnswerer::Kind::SaveFile);
    QCOMPARE(answerer.AllSeen()[0].strDirectory, m_pDir->filePath(QStringLiteral("out")));
    QCOMPARE(answerer.AllSeen()[0].strText, QStringLiteral("flash.bin"));
}

// A settings file in a folder that cannot exist (its parent is a file): the status line says so
// once, and the places still work for this run.
void CWorkbenchMenuTest::settingsFileThatCannotBeWrittenIsNamedOnce()
{
    // A plain file takes the name that the settings path needs as a folder, so creating that
    // folder fails on any platform, whatever the user's rights.
    const QString strBlocker = m_pDir->filePath(QStringLiteral("not-a-folder"));
    QFile blocker(strBlocker);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString strSettings = strBlocker + QStringLiteral("/settings.ini");
    CWorkbench wb(strSettings);
    wb.show();
    CModalAnswerer answerer;
    QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("rows")));
    answerer.QueueFile(MakeBinFile(*m_pDir, QStringLiteral("rows/a.bin"), 0x100, 0x11223344));
    Click(wb.Dialog(), kRowOpenIds[0]);
    const QString strNote = QString::fromStdString(FormatText(texts::kFmtSettingsUnwritable, strSettings.toStdString().c_str()));
    QCOMPARE(wb.StatusText().count(strNote), 1);

    // Add opens no dialog, so this answer waits for the file dialog of row 2.
    answerer.QueueCancel();
    Click(wb.Dialog(), IDC_BTN_ADD);
    Click(wb.Dialog(), kRowOpenIds[1]);
    // The folder of row 1's file is proposed for row 2 although it could not be saved, so it is
    // kept in memory.
    QCOMPARE(answerer.AllSeen().last().strDirectory, m_pDir->filePath(QStringLiteral("rows")));
    QCOMPARE(wb.StatusText().count(strNote), 1);
    // The loaded row makes the project modified, so closing asks about it. close() returns true
    // only if the window accepted the close.
    answerer.QueueButton(QMessageBox::Discard);
    QVERIFY(wb.close());
}

void CWorkbenchMenuTest::mapClickSelectsTheRowsOffset()
{
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    answerer.QueueFile(MakeBinFile(*m_pDir, QStringLiteral("a.bin"), 0x100, 0x11223344));
    Click(wb.Dialog(), kRowOpenIds[0]);
    // The signal is emitted directly, so this covers the workbench's reaction and not how the
    // strip finds the row under the mouse. Its argument counts from 1: row 1 is the field at index
    // 0.
    emit wb.MapStrip().rowClicked(1);
    auto* pOffset = qobject_cast<QLineEdit*>(wb.Dialog().Control(kRowOffsetIds[0]));
    QVERIFY(pOffset);
    // Needed before the comparison, because in an empty field the selected text and the whole text
    // would be equal with nothing selected.
    QVERIFY(!pOffset->text().isEmpty());
    QCOMPARE(pOffset->selectedText(), pOffset->text());
    answerer.QueueButton(QMessageBox::Discard);
    QVERIFY(wb.close());
}

// The window is never shown here, so the tooltip has to be in place once the workbench is
// constructed.
void CWorkbenchMenuTest::platformTooltipSaysHowToUnlockIt()
{
    CWorkbench wb(m_strSettings);
    QCOMPARE(wb.Dialog().Control(IDC_COMBO_PLATFORM)->toolTip(), QString::fromUtf8(texts::kTipPlatform));
}

// An offset typed without Enter: the map draws what 输出 would build, marked as typed, the status
// line names the SYSINFO records it puts over row 3, and the caption's asterisk follows the field.
void CWorkbenchMenuTest::typedOffsetShowsInTheMapStatusAndCaption()
{
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    QVERIFY(ChooseItem(wb.Dialog(), IDC_COMBO_PLATFORM, 0));  // R200
    const QList<int> sizes = {0x1000, 0x1000, 0x2000};
    for (int nRow = 0; nRow < sizes.size(); ++nRow) {
        if (nRow > 0) {
            Click(wb.Dialog(), IDC_BTN_ADD);
        }
        answerer.QueueFile(MakeBinFile(*m_pDir, QStringLiteral("r%1.bin").arg(nRow + 1), sizes[nRow], 0x11223344));
        Click(wb.Dialog(), kRowOpenIds[static_cast<std::size_t>(nRow)]);
    }
    QTest::qWait(1200);  // past the refresh timers
    SaveAs(wb, answerer, m_pDir->filePath(QStringLiteral("p.json")));
    QVERIFY(!wb.IsModified());
    QVERIFY(!wb.windowTitle().contains(QString::fromUtf8(texts::kModifiedMark)));

    auto* pOffset = qobject_cast<QLineEdit*>(wb.Dialog().Control(kRowOffsetIds[2]));
    const QString strEntered = pOffset->text();
    pOffset->setFocus();
    QTest::keyClick(pOffset, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pOffset, QStringLiteral("0x0003B000"));
    const auto typedRow3 = [&wb]() -> const MapBlock* {
        for (const MapBlock& block : wb.MapStrip().View().blocks) {
            if (block.kind == MapBlockKind::Row && block.nRow == 3) {
                return &block;
            }
        }
        return nullptr;
    };
    QVERIFY(typedRow3());
    QCOMPARE(typedRow3()->nStart, 0x3B000u);
    QVERIFY(typedRow3()->bUncommitted);
    QVERIFY2(wb.StatusText().contains(QStringLiteral("文件3 的 0x3C000–0x3C057 将被 SYSINFO 覆盖")), qPrintable(wb.StatusText()));
    QVERIFY(wb.IsModified());
    QVERIFY(wb.windowTitle().contains(QString::fromUtf8(texts::kModifiedMark)));

    // Typed back to what was entered: nothing pending, nothing changed.
    QTest::keyClick(pOffset, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pOffset, strEntered);
    QVERIFY(!typedRow3()->bUncommitted);
    QVERIFY(!wb.StatusText().contains(QStringLiteral("SYSINFO")));
    QVERIFY(!wb.IsModified());
}

QTEST_MAIN(CWorkbenchMenuTest)
#include "WorkbenchMenuTest.moc"
