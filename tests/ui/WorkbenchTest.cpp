// The window around the dialog, through its real widgets: projects (round trip, the same bytes as
// corva-cli, the unsaved-changes question), the layout map, drops, and places kept between runs.
#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include "core/ControlIds.h"
#include "core/LayoutMap.h"
#include "core/NumberText.h"
#include "core/Texts.h"
#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

namespace {

const QString kDone = QString::fromUtf8(texts::kMsgOutputDone);

struct RowFile {
    const char* pszName;
    int nSize;
    quint32 dwFirstWord = 0x11223344;
    bool bBurnImageCopy = false;  // its first 32 bytes again at 4096
};

// One setup made in the window, for each platform.
struct WindowCase {
    const char* pszName;
    int nPlatform;
    QString strAddr;
    QString strGap;
    QString strAlign;  // empty: left at 8
    QList<RowFile> files;
    int nFastbootSize = 0;
    int nOffsetRow = 0;  // 1-based; the row whose offset is set by hand
    QString strOffset;
};

QList<WindowCase> WindowCases()
{
    return {
        {"R200, update row 3, row 4 by hand past both SYSINFO slots", 0, {}, {}, {},
         {{"spildr.bin", 0x1234, 0xA1A2A3A4}, {"stepldr.bin", 0x10}, {"update.bin", 0x100, kUpdfMagic}, {"qrx417k.bin", 0x7}},
         0, 4, QStringLiteral("0x40000")},
        {"R220, alignment 4096, row 3 by hand", 1, {}, {}, QStringLiteral("4096"),
         {{"loader.bin", 0x1800}, {"app.bin", 0x900}, {"res.bin", 0x20}}, 0, 3, QStringLiteral("0x5000")},
        {"R260 with a fastboot file, row 5 by hand", 2, QStringLiteral("0x20000"), QStringLiteral("0x2000"), {},
         {{"image.bin", 0x3000, 0x11223344, true}, {"qrx417kr260.bin", 0x300}, {"bootanim.bin", 0x301}, {"rom.bin", 0x40},
          {"extra.bin", 0x41}},
         0x400, 5, QStringLiteral("0x300000")},
    };
}

QString MakeRowFile(const QTemporaryDir& dir, const RowFile& file)
{
    const QString strPath = MakeBinFile(dir, QString::fromLatin1(file.pszName), file.nSize, file.dwFirstWord);
    if (file.bBurnImageCopy) {
        QByteArray bytes = ReadFileBytes(strPath);
        bytes.replace(4096, 32, bytes.left(32));
        QFile out(strPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(strPath));
        }
    }
    return strPath;
}

void ReplaceText(CCorvaDlg& dlg, int nId, const QString& strText)
{
    QWidget* pField = dlg.Control(nId);
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, strText);
}

// Sets the case up as a user would: selections, typed fields, files through the file dialog.
void SetUp(CWorkbench& wb, CModalAnswerer& answerer, const QTemporaryDir& dir, const WindowCase& c)
{
    CCorvaDlg& dlg = wb.Dialog();
    QVERIFY(ChooseItem(dlg, IDC_COMBO_PLATFORM, c.nPlatform));
    if (!c.strAddr.isEmpty()) {
        TypeInto(dlg, IDC_EDIT_SYSINFO_ADDR, c.strAddr);
        TypeInto(dlg, IDC_EDIT_SYSINFO_GAP, c.strGap);
    }
    if (!c.strAlign.isEmpty()) {
        ReplaceText(dlg, IDC_EDIT_ALIGN, c.strAlign);
        PressKey(dlg, IDC_EDIT_ALIGN, Qt::Key_Return);
    }
    for (int i = 0; i < c.files.size(); ++i) {
        if (i > 0) {
            Click(dlg, IDC_BTN_ADD);
        }
        const int nRow = dlg.Logic().State().FileCount() - 1;
        answerer.QueueFile(MakeRowFile(dir, c.files[i]));
        Click(dlg, kRowOpenIds[static_cast<std::size_t>(nRow)]);
        if (i == 0 && c.nFastbootSize > 0) {
            answerer.QueueFile(MakeBinFile(dir, QStringLiteral("fastboot.bin"), c.nFastbootSize, 0x5A5A5A5A));
            Click(dlg, IDC_BTN_FASTBOOT);
        }
    }
    QTest::qWait(1200);  // past the refresh timers' jolt
    const int nOffsetId = kRowOffsetIds[static_cast<std::size_t>(c.nOffsetRow - 1)];
    ReplaceText(dlg, nOffsetId, c.strOffset);
    PressKey(dlg, nOffsetId, Qt::Key_Return);
    QTest::qWait(1200);
    QVERIFY2(answerer.Messages().isEmpty(), qPrintable(answerer.Messages().join(QLatin1Char('|'))));
}

QAction* MenuAction(CWorkbench& wb, const char* pszText)
{
    for (QMenu* pMenu : wb.MenuBar().findChildren<QMenu*>()) {
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == QString::fromUtf8(pszText)) {
                return pAction;
            }
        }
    }
    qFatal("no menu entry %s", pszText);
}

bool Build(CWorkbench& wb, CModalAnswerer& answerer, const QString& strOut)
{
    answerer.Clear();
    answerer.QueueFile(strOut);
    Click(wb.Dialog(), IDC_BTN_OUTPUT);
    return answerer.Messages() == QStringList({kDone});
}

void SaveProjectAs(CWorkbench& wb, CModalAnswerer& answerer, const QString& strProject)
{
    answerer.QueueFile(strProject);
    MenuAction(wb, texts::kMenuSaveProjectAs)->trigger();
}

// A drag of local files that ends in a drop on the target, as the window system delivers it.
void DropFiles(QWidget* pTarget, const QStringList& files)
{
    QList<QUrl> urls;
    for (const QString& strFile : files) {
        urls << QUrl::fromLocalFile(strFile);
    }
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint pos = pTarget->rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pTarget, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pTarget, &drop);
    QCoreApplication::processEvents();
}

QStringList RowPaths(CCorvaDlg& dlg)
{
    QStringList paths;
    for (int i = 0; i < dlg.Logic().State().FileCount(); ++i) {
        paths << Text(dlg, kRowPathIds[static_cast<std::size_t>(i)]);
    }
    return paths;
}

}  // namespace

class CWorkbenchTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void templateAreaSitsBelowTheMenuBarUnchanged();
    void savedProjectBuildsTheWindowsBytesWithCorvaCli_data();
    void savedProjectBuildsTheWindowsBytesWithCorvaCli();
    void projectOpenedAndSavedIsTheSameFile();
    void projectStepTheWindowRefusesStopsTheReplayAndSaysWhere();
    void mapShowsBlocksAndMarksAnOverlapSetByHand();
    void dropsLoadOneFileIntoARowAndSeveralFromRowOne();
    void foldersAndRecentProjectsAreKeptAcrossRuns();
    void unsavedChangesAreAskedAboutBeforeClosing();
    void aReadOnlyProjectIsAskedAboutAndNoBuildReplacesTheProject();

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_strSettings;
};

void CWorkbenchTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    m_strSettings = m_pDir->filePath(QStringLiteral("settings.ini"));
}

// The dialog inside the window has the template's size, every control on the same rectangle as
// in the dialog alone, and the menu bar above it; the map and status line below.
void CWorkbenchTest::templateAreaSitsBelowTheMenuBarUnchanged()
{
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CCorvaDlg alone;
    CCorvaDlg& dlg = wb.Dialog();
    QCOMPARE(dlg.size(), alone.size());
    QCOMPARE(dlg.pos(), QPoint(0, wb.MenuBar().height()));
    QCOMPARE(dlg.TemplateWidgets().size(), alone.TemplateWidgets().size());
    for (std::size_t i = 0; i < dlg.TemplateWidgets().size(); ++i) {
        QCOMPARE(dlg.TemplateWidgets()[i]->geometry(), alone.TemplateWidgets()[i]->geometry());
        QCOMPARE(dlg.TemplateWidgets()[i]->isEnabled(), alone.TemplateWidgets()[i]->isEnabled());
    }
    QVERIFY(wb.MapStrip().geometry().top() >= dlg.geometry().bottom());
    QCOMPARE(wb.windowTitle(), QString::fromUtf8(texts::kCaption));
}

void CWorkbenchTest::savedProjectBuildsTheWindowsBytesWithCorvaCli_data()
{
    QTest::addColumn<int>("nCase");
    const QList<WindowCase> cases = WindowCases();
    for (int i = 0; i < cases.size(); ++i) {
        QTest::newRow(cases[i].pszName) << i;
    }
}

// What the window builds with its output button and what corva-cli builds from the project the
// window saved are the same bytes.
void CWorkbenchTest::savedProjectBuildsTheWindowsBytesWithCorvaCli()
{
#ifndef CORVA_CLI_PATH
    QSKIP("corva-cli is not built");
#else
    QFETCH(int, nCase);
    const WindowCase c = WindowCases()[nCase];
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    SetUp(wb, answerer, dir, c);

    // The build's progress reaches the bar in the status line while it runs.
    auto* pBar = wb.findChild<QProgressBar*>();
    QList<int> shown;
    connect(&wb.Dialog(), &CCorvaDlg::progress, &wb, [&] { shown << (pBar->isVisible() ? pBar->value() : -1); });
    const QString strWindowImage = dir.filePath(QStringLiteral("window.bin"));
    QVERIFY(Build(wb, answerer, strWindowImage));
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), 1000);
    QVERIFY(std::is_sorted(shown.begin(), shown.end()) && shown.first() > 0);
    QVERIFY(!pBar->isVisible());

    const QString strProject = dir.filePath(QStringLiteral("工程.json"));
    SaveProjectAs(wb, answerer, strProject);
    QVERIFY(QFileInfo::exists(strProject));
    QVERIFY(!wb.IsModified());

    const QString strCliImage = dir.filePath(QStringLiteral("cli.bin"));
    QProcess cli;
    cli.start(QStringLiteral(CORVA_CLI_PATH), {"build", "--project", strProject, "-o", strCliImage});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QByteArray image = ReadFileBytes(strWindowImage);
    QVERIFY(!image.isEmpty());
    QCOMPARE(ReadFileBytes(strCliImage), image);
#endif
}

void CWorkbenchTest::projectOpenedAndSavedIsTheSameFile()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strProject = dir.filePath(QStringLiteral("round.json"));
    QStringList rows;
    {
        CWorkbench wb(m_strSettings);
        wb.show();
        CModalAnswerer answerer;
        SetUp(wb, answerer, dir, WindowCases()[2]);
        QVERIFY(Build(wb, answerer, dir.filePath(QStringLiteral("window.bin"))));
        rows = RowPaths(wb.Dialog());
        SaveProjectAs(wb, answerer, strProject);
        QCOMPARE(wb.windowTitle(), QStringLiteral("round - ") + QString::fromUtf8(texts::kCaption));
    }
    const QByteArray saved = ReadFileBytes(strProject);
    QVERIFY(saved.contains("\"file\": \"image.bin\""));

    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    answerer.QueueFile(strProject);
    MenuAction(wb, texts::kMenuOpenProject)->trigger();
    QCOMPARE(answerer.Messages(), QStringList());
    QCOMPARE(RowPaths(wb.Dialog()), rows);
    QCOMPARE(Text(wb.Dialog(), kRowOffsetIds[4]), QStringLiteral("0x00300000"));
    QVERIFY(!wb.IsModified());

    QFile::remove(strProject);
    MenuAction(wb, texts::kMenuSaveProject)->trigger();
    QCOMPARE(ReadFileBytes(strProject), saved);

    // The output button proposes the project's image.
    answerer.QueueCancel();
    Click(wb.Dialog(), IDC_BTN_OUTPUT);
    QCOMPARE(answerer.AllSeen().last().kind, CModalAnswerer::Kind::SaveFile);
    QCOMPARE(answerer.AllSeen().last().strText, QStringLiteral("window.bin"));
}

void CWorkbenchTest::projectStepTheWindowRefusesStopsTheReplayAndSaysWhere()
{
    const QTemporaryDir& dir = *m_pDir;
    MakeBinFile(dir, QStringLiteral("a.bin"), 0x100, 1);
    MakeBinFile(dir, QStringLiteral("b.bin"), 0x100, 2);
    // R260 in Normal mode: row 1's offset field is disabled once row 1 is loaded.
    const QByteArray text = R"({"platform": "r260", "sysinfo_addr": "0x20000", "sysinfo_gap": "0x1000",
        "rows": [{"file": "a.bin", "offset": "0x1000"}, {"file": "b.bin"}]})";
    const QString strProject = dir.filePath(QStringLiteral("refused.json"));
    QFile file(strProject);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    QVERIFY(wb.OpenProject(strProject.toStdString()));
    const QString strStop = QString::fromStdString(FormatText(texts::kFmtReplayRefused, "修改文件1偏移地址"));
    QCOMPARE(answerer.Messages(), QStringList({strStop}));
    QVERIFY(wb.StatusText().startsWith(strStop));
    QCOMPARE(RowPaths(wb.Dialog()).size(), 2);
}

void CWorkbenchTest::mapShowsBlocksAndMarksAnOverlapSetByHand()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    CCorvaDlg& dlg = wb.Dialog();
    answerer.QueueFile(MakeBinFile(dir, QStringLiteral("r1.bin"), 0x100, 1));
    Click(dlg, kRowOpenIds[0]);
    for (int i = 1; i < 3; ++i) {
        Click(dlg, IDC_BTN_ADD);
        answerer.QueueFile(MakeBinFile(dir, QStringLiteral("r%1.bin").arg(i + 1), 0x80, 2));
        Click(dlg, kRowOpenIds[static_cast<std::size_t>(i)]);
    }
    QTest::qWait(1200);
    ReplaceText(dlg, kRowOffsetIds[2], QStringLiteral("0x120"));
    PressKey(dlg, kRowOffsetIds[2], Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(answerer.Messages(), QStringList({QString::fromStdString(FormatText(texts::kFmtOffsetTooSmall, 0x180u))}));

    CLayoutMapStrip& strip = wb.MapStrip();
    const std::vector<MapBlock> expected = {
        {MapBlockKind::Row, 0, 0x100, 1, "r1.bin", false},
        {MapBlockKind::Row, 0x100, 0x180, 2, "r2.bin", true},
        {MapBlockKind::Row, 0x120, 0x1A0, 3, "r3.bin", true},
        {MapBlockKind::Record, 0x3C000, 0x3C058, 0, texts::kRecordSysInfo[0], false},
        {MapBlockKind::Record, 0x3E000, 0x3E058, 0, texts::kRecordSysInfo[1], false},
    };
    QVERIFY(strip.View().blocks == expected);
    QCOMPARE(wb.StatusText(), QStringLiteral("文件2与文件3的数据重叠, 请检查偏移地址!\n文件3偏移地址0x120过小, 理论最小偏移值0x180"));

    // Overlapping rows are drawn red, the others not; the rows keep a visible width although the
    // records far beyond them set the scale.
    const QImage image = strip.grab().toImage();
    // Above the row's number, inside its outline.
    const auto inside = [&](std::size_t i) { return QPoint(strip.BlockRect(i).center().x(), strip.BlockRect(i).top() + 3); };
    QCOMPARE(image.pixelColor(inside(2)), CLayoutMapStrip::RowColor(true));
    QCOMPARE(image.pixelColor(inside(0)), CLayoutMapStrip::RowColor(false));
    QVERIFY(strip.BlockRect(0).width() >= 3);

    // Hovering names the row; clicking puts the cursor in its offset field.
    const QPoint row2 = strip.BlockRect(1).center() + QPoint(0, strip.BlockRect(1).height() / 4);
    QHelpEvent help(QEvent::ToolTip, row2, strip.mapToGlobal(row2));
    QCoreApplication::sendEvent(&strip, &help);
    QCOMPARE(QToolTip::text(), QString::fromStdString(FormatText(texts::kFmtMapRowTip, 2, "r2.bin", 0x100ull, 0x180ull, 0x80ull)));
    QTest::mouseClick(&strip, Qt::LeftButton, {}, row2);
    QCOMPARE(wb.focusWidget(), dlg.Control(kRowOffsetIds[1]));
}

void CWorkbenchTest::dropsLoadOneFileIntoARowAndSeveralFromRowOne()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    CCorvaDlg& dlg = wb.Dialog();

    const QString strOne = MakeBinFile(dir, QStringLiteral("one.bin"), 0x40, 1);
    DropFiles(dlg.Control(kRowPathIds[0]), {strOne});
    QCOMPARE(RowPaths(dlg), QStringList({strOne}));
    QCOMPARE(Text(dlg, kRowSizeIds[0]), QStringLiteral("0x00000040"));
    // The order rule holds for drops as for the open button.
    Click(dlg, IDC_BTN_ADD);
    Click(dlg, IDC_BTN_ADD);
    DropFiles(dlg.Control(kRowOpenIds[2]), {strOne});
    QCOMPARE(answerer.Messages(), QStringList({QString::fromUtf8(texts::kMsgRowOrder)}));

    const QStringList three = {MakeBinFile(dir, QStringLiteral("a.bin"), 0x10, 1), MakeBinFile(dir, QStringLiteral("b.bin"), 0x20, 2),
                               MakeBinFile(dir, QStringLiteral("c.bin"), 0x30, 3)};
    DropFiles(dlg.Control(IDC_LABEL_OFFSET), three);
    QCOMPARE(RowPaths(dlg), three);
    QCOMPARE(answerer.Messages().size(), 1);
    const std::vector<MapBlock>& blocks = wb.MapStrip().View().blocks;
    QCOMPARE(std::count_if(blocks.begin(), blocks.end(), [](const MapBlock& block) { return block.kind == MapBlockKind::Row; }), 3);
}

void CWorkbenchTest::foldersAndRecentProjectsAreKeptAcrossRuns()
{
    const QTemporaryDir& dir = *m_pDir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("rows")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("projects")));
    const QString strRows = dir.filePath(QStringLiteral("rows"));
    const QString strProject = dir.filePath(QStringLiteral("projects/p.json"));
    {
        CWorkbench wb(m_strSettings);
        wb.show();
        CModalAnswerer answerer;
        answerer.QueueFile(MakeBinFile(dir, QStringLiteral("rows/a.bin"), 0x10, 1));
        Click(wb.Dialog(), kRowOpenIds[0]);
        SaveProjectAs(wb, answerer, strProject);
        QVERIFY(wb.close());
    }
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    answerer.QueueCancel();
    Click(wb.Dialog(), kRowOpenIds[0]);
    QCOMPARE(answerer.AllSeen().size(), 1);
    QCOMPARE(answerer.AllSeen()[0].kind, CModalAnswerer::Kind::OpenFile);
    QCOMPARE(answerer.AllSeen()[0].strDirectory, strRows);

    answerer.QueueCancel();
    MenuAction(wb, texts::kMenuSaveProjectAs)->trigger();
    QCOMPARE(answerer.AllSeen().last().strDirectory, dir.filePath(QStringLiteral("projects")));
    QStringList recentTexts;
    for (QMenu* pMenu : wb.MenuBar().findChildren<QMenu*>()) {
        if (pMenu->title() == QString::fromUtf8(texts::kMenuRecentProjects)) {
            for (QAction* pAction : pMenu->actions()) {
                recentTexts << pAction->text();
            }
        }
    }
    QCOMPARE(recentTexts, QStringList({QDir::toNativeSeparators(strProject)}));
}

void CWorkbenchTest::unsavedChangesAreAskedAboutBeforeClosing()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    QVERIFY(wb.close());  // nothing to lose: no question
    QCOMPARE(answerer.AllSeen().size(), 0);

    wb.show();
    answerer.QueueFile(MakeBinFile(dir, QStringLiteral("a.bin"), 0x10, 1));
    Click(wb.Dialog(), kRowOpenIds[0]);
    QVERIFY(wb.IsModified());
    QCOMPARE(wb.windowTitle(), QString::fromUtf8(texts::kUntitledProject) + QStringLiteral("* - ") +
                                   QString::fromUtf8(texts::kCaption));

    answerer.QueueButton(QMessageBox::Cancel);
    QVERIFY(!wb.close());
    QVERIFY(wb.isVisible());
    QCOMPARE(answerer.Messages(), QStringList({QString::fromUtf8(texts::kMsgUnsavedChanges)}));

    const QString strProject = dir.filePath(QStringLiteral("kept.json"));
    answerer.QueueButton(QMessageBox::Save);
    answerer.QueueFile(strProject);
    QVERIFY(wb.close());
    QVERIFY(QFileInfo::exists(strProject));
    QVERIFY(!wb.IsModified());
}

// The open project is an input: the output button refuses it. Saved over while read-only, the
// window asks first; No leaves the file as it was, Yes replaces it and it stays read-only.
void CWorkbenchTest::aReadOnlyProjectIsAskedAboutAndNoBuildReplacesTheProject()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strProject = dir.filePath(QStringLiteral("locked.json"));
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    SetUp(wb, answerer, dir, WindowCases()[2]);
    SaveProjectAs(wb, answerer, strProject);
    const QByteArray saved = ReadFileBytes(strProject);
    QVERIFY(!saved.isEmpty());

    const QByteArray other = "{}\n";
    {
        QFile file(strProject);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(other);
    }
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(strProject, readOnly));
    const QStringList question = {QString::fromStdString(
        FormatText(texts::kFmtAskReplaceReadOnlyProject, strProject.toStdString().c_str()))};
    answerer.Clear();
    answerer.QueueButton(QMessageBox::No);
    QVERIFY(!wb.SaveProject());
    QCOMPARE(answerer.Messages(), question);
    QCOMPARE(ReadFileBytes(strProject), other);

    answerer.Clear();
    answerer.QueueButton(QMessageBox::Yes);
    QVERIFY(wb.SaveProject());
    QCOMPARE(answerer.Messages(), question);
    QCOMPARE(ReadFileBytes(strProject), saved);
    QVERIFY(!(QFile::permissions(strProject) & QFileDevice::WriteOwner));

    // The save dialog's own question about an existing file comes first.
    QVERIFY(!Build(wb, answerer, strProject));
    QVERIFY(!answerer.Messages().isEmpty());
    QCOMPARE(answerer.Messages().last(),
             QString::fromStdString(FormatText(texts::kFmtOutputIsInput, strProject.toStdString().c_str())));
    QCOMPARE(ReadFileBytes(strProject), saved);
}

QTEST_MAIN(CWorkbenchTest)
#include "WorkbenchTest.moc"
