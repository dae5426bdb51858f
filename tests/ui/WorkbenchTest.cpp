// The window around the dialog, through its real widgets: projects (round trip, the same bytes as
// corva-cli, the unsaved-changes question), the layout map, drops, places kept between runs, what
// follows a build (the image's hashes, its manifest, the image check), and a received image imported.
#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QStatusBar>
#include <QGuiApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/image/RecordWording.h"
#include "ui/CorvaDlg.h"
#include "ui/ImageCheckDialog.h"
#include "ui/ImageCompareDialog.h"
#include "ui/ImageImportDialog.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapStatusLine.h"
#include "ui/RecordSettingsFields.h"
#include "ui/Workbench.h"
#include "ui/WrittenImage.h"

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

// Presses Enter on each message box as it opens, as a hurried user does, and keeps its text.
struct EnterOnEveryBox {
    QTimer timer;
    QStringList texts;
    QPointer<QMessageBox> pLast;

    EnterOnEveryBox()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox && pBox != pLast) {
                pLast = pBox;
                texts << pBox->text();
                QTest::keyClick(pBox, Qt::Key_Return);
            }
        });
        timer.start();
    }
};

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

// zlib's CRC-32, bit by bit: the reference the status line's figure is held to.
quint32 ZlibCrc32(const QByteArray& bytes)
{
    quint32 dwCrc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        dwCrc ^= static_cast<quint8>(c);
        for (int i = 0; i < 8; ++i) {
            dwCrc = (dwCrc >> 1) ^ ((dwCrc & 1U) != 0 ? 0xEDB88320U : 0U);
        }
    }
    return ~dwCrc;
}

// The R260 case with a fastboot file set up in the window and saved as strProject, built into
// strImage, and the image's manifest exported to strManifest.
bool BuildWithManifest(CWorkbench& wb, CModalAnswerer& answerer, const QTemporaryDir& dir, const QString& strProject,
                       const QString& strImage, const QString& strManifest)
{
    SetUp(wb, answerer, dir, WindowCases()[2]);
    SaveProjectAs(wb, answerer, strProject);
    if (!Build(wb, answerer, strImage)) {
        return false;
    }
    answerer.QueueFile(strManifest);
    return wb.ExportManifest();
}

// Opens the dialog the menu entry opens, lets fill name its files, clicks the button the dialog
// runs its task with, and once done was signalled lets read take what it shows; a dialog that
// stays open after that is closed. False when no such dialog came or its task did not end.
template <typename Dialog, typename Signal, typename Fill, typename Read>
bool RunFileTask(CWorkbench& wb, const char* pszMenu, const char* pszButton, Signal done, Fill fill, Read read)
{
    bool bRan = false;
    QTimer::singleShot(0, &wb, [&] {
        auto* pDlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!pDlg) {
            return;
        }
        fill(*pDlg);
        QSignalSpy spy(pDlg, done);
        for (QPushButton* pButton : pDlg->template findChildren<QPushButton*>()) {
            if (pButton->text() == QString::fromUtf8(pszButton)) {
                QTest::mouseClick(pButton, Qt::LeftButton);
            }
        }
        if (spy.isEmpty() && !spy.wait(30000)) {
            return;
        }
        bRan = true;
        read(*pDlg);
        if (pDlg->isVisible()) {
            pDlg->reject();
        }
    });
    MenuAction(wb, pszMenu)->trigger();
    return bRan;
}

struct CheckSeen {
    bool bRan = false;
    ImageCheckReport report;
    QString strText;
    std::vector<MapBlock> blocks;
};

CheckSeen CheckImage(CWorkbench& wb, const QString& strImage, const QString& strWith)
{
    CheckSeen seen;
    seen.bRan = RunFileTask<CImageCheckDialog>(
        wb, texts::kMenuCheckImage, texts::kCheckRun, &CImageCheckDialog::checked,
        [&](CImageCheckDialog& dlg) {
            dlg.SetImage(strImage);
            dlg.SetWith(strWith);
        },
        [&](CImageCheckDialog& dlg) {
            seen.report = dlg.Report();
            seen.strText = dlg.ResultText();
            seen.blocks = dlg.MapStrip().View().blocks;
        });
    return seen;
}

struct ImportSeen {
    bool bRan = false;
    bool bAccepted = false;
    ImageImportReport report;
    QString strText;
};

ImportSeen ImportImage(CWorkbench& wb, const QString& strImage, const QString& strWith, const QString& strFolder)
{
    ImportSeen seen;
    seen.bRan = RunFileTask<CImageImportDialog>(
        wb, texts::kMenuImportImage, texts::kImportRun, &CImageImportDialog::imported,
        [&](CImageImportDialog& dlg) {
            dlg.SetImage(strImage);
            dlg.SetWith(strWith);
            dlg.SetFolder(strFolder);
        },
        [&](CImageImportDialog& dlg) {
            seen.bAccepted = dlg.result() == QDialog::Accepted;
            seen.report = dlg.Report();
            seen.strText = dlg.ResultText();
        });
    return seen;
}

void WriteFileBytes(const QString& strPath, const QByteArray& bytes)
{
    QFile out(strPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(strPath));
    }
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
    void projectThatOpenedIncompletelyIsNeverRewrittenUnasked();
    void deletedWorkingFolderMattersToRelativePathsAlone();
    void settingsFileOfAnotherKindIsLeftAsItIs_data();
    void settingsFileOfAnotherKindIsLeftAsItIs();
    void rowFilesWithAProjectLoadAfterItsRows();
    void nameThatIsNotUtf8IsShownWithItsBytes();
    void writtenImageShowsItsHashesAndExportsCorvaClisManifest_data();
    void writtenImageShowsItsHashesAndExportsCorvaClisManifest();
    void statusLineShowsWarningsFirstAndTheBuildApartUntilTheWindowChanges();
    void outputOfAProjectWhoseFolderIsGoneIsProposedInTheProjectsFolder();
    void focusStartsWhereTheNextStepIs();
    void imageCheckShowsInspectAndVerifyForGoodAndChangedImages();
    void imageCheckReadsThePlatformFromTheImagesRecords();
    void compareMarksTheRowAndRecordThatDifferAndShowsTheirBytes();
    void importedImageOpensAsAProjectWhoseOutputIsTheImage();
    void importAsksAboutUnsavedWorkBeforeItWritesAnything();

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
    QCOMPARE(dlg.mapTo(&wb, QPoint()), QPoint(0, wb.MenuBar().height()));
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
        {MapBlockKind::Record, 0x3C000, 0x3C058, 0, texts::kRecordSysInfo[0], false, false, false, false, RecordKind::SysInfoRecord},
        {MapBlockKind::Record, 0x3E000, 0x3E058, 0, texts::kRecordSysInfo[1], false, false, false, false, RecordKind::SysInfoRecord},
    };
    QVERIFY(strip.View().blocks == expected);
    // Marked and counted, as the warnings they are.
    QCOMPARE(wb.StatusText(), QStringLiteral("⚠ 2 条警告: 文件2与文件3的数据重叠, 请检查偏移地址!\n文件3偏移地址0x120过小, 理论最小偏移值0x180"));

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
    QCOMPARE(QToolTip::text(), QStringLiteral("文件2: r2.bin\n范围: 0x100–0x17F\n大小: 0x80"));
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
    // Numbered, the number its access key.
    QCOMPARE(recentTexts, QStringList({QStringLiteral("&1 ") + QDir::toNativeSeparators(strProject)}));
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
        FormatText(texts::kFmtAskReplaceReadOnlyProject, QDir::toNativeSeparators(strProject).toStdString().c_str()))};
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
             QString::fromStdString(FormatText(texts::kFmtOutputIsInput, QDir::toNativeSeparators(strProject).toStdString().c_str())));
    QCOMPARE(ReadFileBytes(strProject), saved);
}

// The replay of a project stops where a row's file is missing for a moment. Nothing the user did
// changed the window: closing asks nothing, and saving over the project asks first, Cancel being
// the default, before the file's other rows and its hand-set offset are written away.
void CWorkbenchTest::projectThatOpenedIncompletelyIsNeverRewrittenUnasked()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strProject = dir.filePath(QStringLiteral("four.json"));
    {
        CWorkbench wb(m_strSettings);
        wb.show();
        CModalAnswerer answerer;
        SetUp(wb, answerer, dir, WindowCases()[0]);
        SaveProjectAs(wb, answerer, strProject);
        QVERIFY(!wb.IsModified());
    }
    const QByteArray saved = ReadFileBytes(strProject);
    const QString strRow3 = dir.filePath(QStringLiteral("update.bin"));
    QVERIFY(QFile::rename(strRow3, strRow3 + QStringLiteral(".away")));

    CWorkbench wb(m_strSettings);
    wb.show();
    const QString strIncomplete = QString::fromStdString(FormatText(texts::kFmtProjectIncomplete, 4, 2));
    const QString strQuestion =
        QString::fromStdString(FormatText(texts::kFmtSaveIncompleteProject, strProject.toStdString().c_str(), 4, 2));
    {
        // The user dismisses every box with Enter, closes, and presses Enter again.
        const EnterOnEveryBox enter;
        QVERIFY(wb.OpenProject(strProject.toStdString()));
        QVERIFY(QFile::rename(strRow3 + QStringLiteral(".away"), strRow3));
        const QStringList rows = RowPaths(wb.Dialog());
        QCOMPARE(std::count_if(rows.begin(), rows.end(), [](const QString& strRow) { return !strRow.isEmpty(); }), 2);
        QVERIFY(!wb.IsModified());
        QVERIFY(!wb.windowTitle().contains(QString::fromUtf8(texts::kModifiedMark)));
        QVERIFY(wb.StatusText().contains(strIncomplete));
        QCOMPARE(enter.texts.size(), 2);  // the missing file, the stop

        QVERIFY(wb.close());
        QCOMPARE(enter.texts.size(), 2);
        QCOMPARE(ReadFileBytes(strProject), saved);

        // Saving asks first; Enter keeps the file.
        wb.show();
        MenuAction(wb, texts::kMenuSaveProject)->trigger();
        QCOMPARE(enter.texts.mid(2), QStringList({strQuestion}));
        QCOMPARE(ReadFileBytes(strProject), saved);

        // Changed by the user, closing asks to save (Enter: 保存), and the save asks again.
        QTest::qWait(1200);  // past the refresh timers' jolt
        ReplaceText(wb.Dialog(), kRowOffsetIds[1], QStringLiteral("0x3000"));
        PressKey(wb.Dialog(), kRowOffsetIds[1], Qt::Key_Return);
        QTest::qWait(1200);
        QVERIFY(wb.IsModified());
        QVERIFY(!wb.close());
        QCOMPARE(enter.texts.mid(3), QStringList({QString::fromUtf8(texts::kMsgUnsavedChanges), strQuestion}));
        QCOMPARE(ReadFileBytes(strProject), saved);
    }

    // Asked and confirmed, the window's rows are what the project holds.
    CModalAnswerer answerer;
    answerer.QueueButton(QMessageBox::Save);
    MenuAction(wb, texts::kMenuSaveProject)->trigger();
    QCOMPARE(answerer.Messages(), QStringList({strQuestion}));
    QVERIFY(ReadFileBytes(strProject) != saved);
    QVERIFY(!wb.StatusText().contains(strIncomplete));
}

// Restores the test's working folder.
struct WorkingFolderGone {
    QString strPrevious = QDir::currentPath();
    bool bGone = false;
    explicit WorkingFolderGone(const QString& strFolder)
    {
        QDir().mkpath(strFolder);
        bGone = QDir::setCurrent(strFolder) && QDir().rmdir(strFolder);
    }
    ~WorkingFolderGone() { QDir::setCurrent(strPrevious); }
};

// Absolute paths need no working folder; a relative one on the command line gets a message.
void CWorkbenchTest::deletedWorkingFolderMattersToRelativePathsAlone()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strRow = MakeBinFile(dir, QStringLiteral("a.bin"), 0x40, 1);
    const QString strProject = dir.filePath(QStringLiteral("p.json"));
    QFile file(strProject);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(R"({"rows": [{"file": "a.bin"}]})") > 0);
    file.close();
    const WorkingFolderGone gone(dir.filePath(QStringLiteral("work")));
    if (!gone.bGone) {
        QSKIP("the working folder cannot be removed here");
    }

    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    QVERIFY(wb.OpenProject(strProject.toStdString()));
    QCOMPARE(RowPaths(wb.Dialog()), QStringList({QDir::toNativeSeparators(strRow)}));
    const QString strCopy = dir.filePath(QStringLiteral("copy.json"));
    SaveProjectAs(wb, answerer, strCopy);
    QVERIFY(QFileInfo::exists(strCopy));

    wb.OpenArguments({"b.bin", strRow.toStdString()});
    QCOMPARE(answerer.Messages(), QStringList({QString::fromStdString(FormatText(texts::kFmtNoWorkingFolder, "b.bin"))}));
    QCOMPARE(RowPaths(wb.Dialog()), QStringList({QDir::toNativeSeparators(strRow)}));
}

void CWorkbenchTest::settingsFileOfAnotherKindIsLeftAsItIs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a project") << QByteArray(R"({
  "platform": "r200",
  "rows": [
    {"file": "a.bin"}
  ]
})");
    QTest::newRow("binary bytes") << QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe[\x00=\x01\n\x80", 17);
}

// CORVA_SETTINGS naming a file that is not an INI file: it keeps its bytes, the status line says
// so once, and the places work for this run.
void CWorkbenchTest::settingsFileOfAnotherKindIsLeftAsItIs()
{
    QFETCH(QByteArray, content);
    const QTemporaryDir& dir = *m_pDir;
    const QString strSettings = dir.filePath(QStringLiteral("p.json"));
    QFile file(strSettings);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    {
        CWorkbench wb(strSettings);
        wb.show();
        CModalAnswerer answerer;
        const QString strNote = QString::fromStdString(FormatText(texts::kFmtSettingsUnreadable, strSettings.toStdString().c_str()));
        QCOMPARE(wb.StatusText(), strNote);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("rows")));
        answerer.QueueFile(MakeBinFile(dir, QStringLiteral("rows/a.bin"), 0x10, 1));
        Click(wb.Dialog(), kRowOpenIds[0]);
        QCOMPARE(wb.StatusText().count(strNote), 1);
        answerer.QueueCancel();
        Click(wb.Dialog(), IDC_BTN_ADD);
        Click(wb.Dialog(), kRowOpenIds[1]);
        QCOMPARE(answerer.AllSeen().last().strDirectory, dir.filePath(QStringLiteral("rows")));
        answerer.QueueButton(QMessageBox::Discard);
        QVERIFY(wb.close());
    }
    QCOMPARE(ReadFileBytes(strSettings), content);
}

// "corva p.json c.bin" (or both dropped together): the files follow the project's rows. When the
// project does not open whole, the message names the files that were not loaded.
void CWorkbenchTest::rowFilesWithAProjectLoadAfterItsRows()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strA = MakeBinFile(dir, QStringLiteral("a.bin"), 0x40, 1);
    const QString strB = MakeBinFile(dir, QStringLiteral("b.bin"), 0x40, 2);
    const QString strC = MakeBinFile(dir, QStringLiteral("c.bin"), 0x40, 3);
    const QString strD = MakeBinFile(dir, QStringLiteral("d.bin"), 0x40, 4);
    const QString strProject = dir.filePath(QStringLiteral("p.json"));
    QFile file(strProject);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(R"({"rows": [{"file": "a.bin"}, {"file": "b.bin"}]})") > 0);
    file.close();
    {
        CWorkbench wb(m_strSettings);
        wb.show();
        CModalAnswerer answerer;
        wb.OpenArguments({strC.toStdString(), strProject.toStdString(), strD.toStdString()});
        QCOMPARE(answerer.Messages(), QStringList());
        QCOMPARE(RowPaths(wb.Dialog()), QStringList({QDir::toNativeSeparators(strA), QDir::toNativeSeparators(strB),
                                                     QDir::toNativeSeparators(strC), QDir::toNativeSeparators(strD)}));
        QVERIFY(wb.IsModified());
        answerer.QueueButton(QMessageBox::Discard);
        QVERIFY(wb.close());
    }
    QVERIFY(QFile::remove(strB));
    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    wb.OpenFiles({strProject.toStdString(), strC.toStdString()});
    QCOMPARE(RowPaths(wb.Dialog()), QStringList({QDir::toNativeSeparators(strA), QString()}));
    QCOMPARE(answerer.Messages().last(), QString::fromStdString(FormatText(texts::kFmtFilesNotLoaded, strC.toStdString().c_str())));
}

struct RemovedAtEnd {
    std::string strPath;
    ~RemovedAtEnd() { std::remove(strPath.c_str()); }
};

// A name that is not UTF-8 shows its bytes in the map and in messages, not U+FFFD.
void CWorkbenchTest::nameThatIsNotUtf8IsShownWithItsBytes()
{
    if (QSysInfo::productType() == QLatin1String("windows")) {
        QSKIP("Windows file names are UTF-16");
    }
    const QTemporaryDir& dir = *m_pDir;
    const std::string strFolder = QFile::encodeName(dir.path()).toStdString();
    const std::string strForeign = strFolder + "/caf\xe9.bin";
    // Removed by its bytes: QTemporaryDir cannot name it.
    const RemovedAtEnd removed{strForeign};
    std::FILE* pFile = std::fopen(strForeign.c_str(), "wb");
    QVERIFY(pFile);
    QVERIFY(std::fwrite("\x01\x02\x03\x04\x05\x06\x07\x08", 1, 8, pFile) == 8);
    std::fclose(pFile);

    CWorkbench wb(m_strSettings);
    wb.show();
    CModalAnswerer answerer;
    wb.OpenFiles({strForeign});
    QCOMPARE(answerer.Messages(), QStringList());
    const std::vector<MapBlock>& blocks = wb.MapStrip().View().blocks;
    QVERIFY(!blocks.empty());
    QCOMPARE(QString::fromStdString(blocks.front().strName), QStringLiteral("caf\\xe9.bin"));
    // No project can hold the name: saving says so, and the window stays.
    SaveProjectAs(wb, answerer, dir.filePath(QStringLiteral("p.json")));
    QCOMPARE(answerer.Messages().size(), 1);
    QVERIFY2(answerer.Messages().constFirst().contains(QString::fromUtf8("caf\\xe9.bin' 不是 UTF-8 文本")),
             qPrintable(answerer.Messages().constFirst()));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("p.json"))));
    answerer.Clear();

    wb.OpenFiles({strFolder + "/gone\xfe.bin"});
    const QString strShown = answerer.Messages().join(QLatin1Char('|'));
    QVERIFY2(strShown.contains(QStringLiteral("/gone\\xfe.bin")), qPrintable(strShown));
    QVERIFY(!strShown.contains(QChar(0xFFFD)));
}

void CWorkbenchTest::writtenImageShowsItsHashesAndExportsCorvaClisManifest_data()
{
    savedProjectBuildsTheWindowsBytesWithCorvaCli_data();
}

// After the output button wrote an image, the status line gives its length, zlib's CRC-32 and its
// SHA-256, as the file's own bytes give them; the manifest the window exports is byte for byte the
// one corva-cli writes for the same project.
void CWorkbenchTest::writtenImageShowsItsHashesAndExportsCorvaClisManifest()
{
#ifndef CORVA_CLI_PATH
    QSKIP("corva-cli is not built");
#else
    QFETCH(int, nCase);
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    SetUp(wb, answerer, dir, WindowCases()[nCase]);
    QAction* pExport = MenuAction(wb, texts::kMenuExportManifest);
    QVERIFY(!pExport->isEnabled());
    const QString strProject = dir.filePath(QStringLiteral("工程.json"));
    SaveProjectAs(wb, answerer, strProject);

    // A build that writes nothing leaves the export off.
    answerer.QueueCancel();
    Click(wb.Dialog(), IDC_BTN_OUTPUT);
    QVERIFY(!pExport->isEnabled());

    const QString strImage = dir.filePath(QStringLiteral("window.bin"));
    QVERIFY(Build(wb, answerer, strImage));
    const QByteArray image = ReadFileBytes(strImage);
    QVERIFY(!image.isEmpty());
    const QString strSha256 = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    // The window names files in the system's separators.
    const QString strExpected = QString::fromStdString(FormatText(texts::kFmtImageWritten,
                                                                  QDir::toNativeSeparators(strImage).toStdString().c_str(),
                                                                  static_cast<unsigned long long>(image.size()),
                                                                  ZlibCrc32(image), strSha256.toStdString().c_str()));
    QVERIFY2(wb.StatusText().startsWith(strExpected + QLatin1Char('\n')) || wb.StatusText() == strExpected,
             qPrintable(wb.StatusText()));
    QVERIFY(pExport->isEnabled());

    // Rows changed after the build leave the line and the manifest with the image written.
    Click(wb.Dialog(), IDC_BTN_ADD);
    QVERIFY(wb.StatusText().startsWith(strExpected));

    const QString strManifest = dir.filePath(QStringLiteral("window-manifest.json"));
    answerer.Clear();
    answerer.QueueFile(strManifest);
    pExport->trigger();
    QCOMPARE(answerer.AllSeen().size(), 1);
    // Named after the image.
    QCOMPARE(answerer.AllSeen().constFirst().strText, QStringLiteral("window.manifest.json"));
    QCOMPARE(answerer.AllSeen().constFirst().nameFilters,
             QStringList({QString::fromUtf8(texts::kManifestFileFilter), QString::fromUtf8(texts::kAllFilesFilter)}));

    const QString strCliManifest = dir.filePath(QStringLiteral("cli-manifest.json"));
    QProcess cli;
    cli.start(QStringLiteral(CORVA_CLI_PATH), {"build", "--project", strProject, "-o", dir.filePath(QStringLiteral("cli.bin")),
                                               "--manifest", strCliManifest});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QByteArray manifest = ReadFileBytes(strManifest);
    QVERIFY(manifest.contains(strSha256.toLatin1()));
    QCOMPARE(manifest, ReadFileBytes(strCliManifest));
#endif
}

// After a build the status line still leads with the live warnings, marked and counted; the build's
// line stays beside them, dimmed once the window no longer holds what was built, and gone after
// 新建工程.
void CWorkbenchTest::statusLineShowsWarningsFirstAndTheBuildApartUntilTheWindowChanges()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    SetUp(wb, answerer, dir, WindowCases()[0]);
    const CMapStatusLine& status = wb.MapStatus();
    QVERIFY(status.WarningText().isEmpty());
    QVERIFY(Build(wb, answerer, dir.filePath(QStringLiteral("flash.bin"))));
    const QString strBuilt = status.BuiltText();
    QVERIFY2(strBuilt.startsWith(QStringLiteral("已输出 ")), qPrintable(strBuilt));
    QVERIFY(status.IsBuiltCurrent());
    QCOMPARE(wb.StatusText(), strBuilt);
    // The whole line, digest and all, is copied from its context menu, however short it is shown.
    bool bCopied = false;
    for (QLabel* pLabel : wb.StatusBar().findChildren<QLabel*>()) {
        if (pLabel->isVisible() && pLabel->text().startsWith(QStringLiteral("已输出")) && !pLabel->actions().isEmpty()) {
            pLabel->actions().constFirst()->trigger();
            bCopied = QGuiApplication::clipboard()->text() == strBuilt;
        }
    }
    QVERIFY(bCopied);
    QVERIFY(strBuilt.contains(QString::fromLatin1(QCryptographicHash::hash(ReadFileBytes(dir.filePath(QStringLiteral("flash.bin"))),
                                                                          QCryptographicHash::Sha256).toHex())));
    // A project never saved: the next 输出 proposes the file just written.
    answerer.Clear();
    answerer.QueueCancel();
    Click(wb.Dialog(), IDC_BTN_OUTPUT);
    QCOMPARE(answerer.AllSeen().size(), 1);
    QCOMPARE(answerer.AllSeen().constFirst().strText, QStringLiteral("flash.bin"));
    QCOMPARE(answerer.AllSeen().constFirst().strDirectory, QDir(dir.path()).absolutePath());

    // Row 3 moved onto row 2.
    CCorvaDlg& dlg = wb.Dialog();
    answerer.Clear();
    ReplaceText(dlg, kRowOffsetIds[2], QStringLiteral("0x1238"));
    PressKey(dlg, kRowOffsetIds[2], Qt::Key_Return);
    QTest::qWait(1200);
    const QString strOverlap = QStringLiteral("文件2与文件3的数据重叠, 请检查偏移地址!");
    QVERIFY2(status.WarningText().startsWith(QStringLiteral("⚠ ")) && status.WarningText().contains(strOverlap),
             qPrintable(status.WarningText()));
    QVERIFY2(wb.StatusText().startsWith(status.WarningText()), qPrintable(wb.StatusText()));
    QVERIFY(wb.StatusText().endsWith(strBuilt));
    QVERIFY(!status.IsBuiltCurrent());

    answerer.QueueButton(QMessageBox::Discard);
    MenuAction(wb, texts::kMenuNewProject)->trigger();
    QVERIFY(status.BuiltText().isEmpty());
    QVERIFY(!wb.StatusText().contains(QStringLiteral("已输出")));
}

// A project whose output folder no longer exists: the save dialog proposes the output's name in the
// project's folder, which exists, and the image is written there; an output folder that exists is
// proposed as it is.
void CWorkbenchTest::outputOfAProjectWhoseFolderIsGoneIsProposedInTheProjectsFolder()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strProject = dir.filePath(QStringLiteral("r200.json"));
    const QString strOutFolder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(strOutFolder));
    {
        CWorkbench wb(m_strSettings);
        wb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wb));
        CModalAnswerer answerer;
        SetUp(wb, answerer, dir, WindowCases()[0]);
        QVERIFY(Build(wb, answerer, QDir(strOutFolder).filePath(QStringLiteral("r200.bin"))));
        SaveProjectAs(wb, answerer, strProject);
    }
    for (const bool bGone : {false, true}) {
        if (bGone) {
            QVERIFY(QDir(strOutFolder).removeRecursively());
        }
        CWorkbench wb(m_strSettings);
        wb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wb));
        CModalAnswerer answerer;
        QVERIFY(wb.OpenProject(strProject.toStdString()));
        answerer.Clear();
        answerer.QueueCancel();
        Click(wb.Dialog(), IDC_BTN_OUTPUT);
        QCOMPARE(answerer.AllSeen().size(), 1);
        const CModalAnswerer::Seen& seen = answerer.AllSeen().constFirst();
        QCOMPARE(seen.kind, CModalAnswerer::Kind::SaveFile);
        QCOMPARE(seen.strText, QStringLiteral("r200.bin"));
        QCOMPARE(seen.strDirectory, bGone ? QDir(dir.path()).absolutePath() : QDir(strOutFolder).absolutePath());
    }
}

// Focus goes where the user goes on: after a project opens to 输出 when every row has a file (the
// first row without one otherwise, as the core's next step says), never into 对齐字节数; the check and import dialogs open on their
// first file field, so that what is typed first lands there.
void CWorkbenchTest::focusStartsWhereTheNextStepIs()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strProject = dir.filePath(QStringLiteral("r200.json"));
    {
        CWorkbench wb(m_strSettings);
        wb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wb));
        CModalAnswerer answerer;
        SetUp(wb, answerer, dir, WindowCases()[0]);
        SaveProjectAs(wb, answerer, strProject);
    }
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowActive(&wb));
    CModalAnswerer answerer;
    QVERIFY(wb.OpenProject(strProject.toStdString()));
    QCOMPARE(QApplication::focusWidget(), wb.Dialog().Control(IDC_BTN_OUTPUT));
    const QString strAlign = Text(wb.Dialog(), IDC_EDIT_ALIGN);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QCOMPARE(Text(wb.Dialog(), IDC_EDIT_ALIGN), strAlign);


    // Files and options from the command line: the alignment the options typed keeps no focus.
    {
        CWorkbench args(m_strSettings);
        args.show();
        QVERIFY(QTest::qWaitForWindowActive(&args));
        WindowOptions options;
        options.align = "16";
        args.OpenArguments({MakeBinFile(dir, QStringLiteral("one.bin"), 0x100, 1).toStdString()}, options);
        QCOMPARE(QApplication::focusWidget(), args.Dialog().Control(IDC_BTN_OUTPUT));
    }

    for (const char* pszMenu : {texts::kMenuCheckImage, texts::kMenuImportImage}) {
        QWidget* pFocus = nullptr;
        QLineEdit* pFirstField = nullptr;
        QTimer::singleShot(100, &wb, [&] {
            QWidget* pDialog = QApplication::activeModalWidget();
            if (!pDialog) {
                return;
            }
            pFocus = QApplication::focusWidget();
            const QList<QLineEdit*> fields = pDialog->findChildren<QLineEdit*>();
            pFirstField = fields.isEmpty() ? nullptr : fields.constFirst();
            static_cast<QDialog*>(pDialog)->reject();
        });
        MenuAction(wb, pszMenu)->trigger();
        QVERIFY2(pFirstField && pFocus == pFirstField, pszMenu);
    }
}

// The image check shows inspect's checks and the comparison with the expected image: against the
// project, against the manifest with its row files at hand and without them; a good image passes
// each, one with a changed byte in row 3 fails each and is told where. Its map is the window's.
void CWorkbenchTest::imageCheckShowsInspectAndVerifyForGoodAndChangedImages()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    const QString strProject = dir.filePath(QStringLiteral("r260.json"));
    const QString strImage = dir.filePath(QStringLiteral("good.bin"));
    const QString strManifest = dir.filePath(QStringLiteral("good.json"));
    QVERIFY(BuildWithManifest(wb, answerer, dir, strProject, strImage, strManifest));
    const std::vector<MapBlock> windowMap = wb.MapStrip().View().blocks;
    // Away from the row files, which the manifest names relative to the project.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("away")));
    const QString strAway = dir.filePath(QStringLiteral("away/good.json"));
    QVERIFY(QFile::copy(strManifest, strAway));

    const ManifestRow& row3 = wb.WrittenImage().Manifest().rows.at(2);
    const quint64 nChanged = row3.entry.dwOffset + 5;
    QByteArray changedBytes = ReadFileBytes(strImage);
    const auto byGood = static_cast<quint8>(changedBytes[static_cast<qsizetype>(nChanged)]);
    const auto byChanged = static_cast<quint8>(byGood ^ 0x5A);
    changedBytes[static_cast<qsizetype>(nChanged)] = static_cast<char>(byChanged);
    const QString strChanged = dir.filePath(QStringLiteral("changed.bin"));
    WriteFileBytes(strChanged, changedBytes);

    const QString strRow3 = QString::fromStdString(FormatText(texts::kFmtCheckRow, 3));
    const QString strFirst = QString::fromStdString(FormatText(texts::kFmtCheckFirst, static_cast<unsigned long long>(nChanged),
                                                               strRow3.toStdString().c_str(), FormatText("0x%02X", byGood).c_str(),
                                                               FormatText("0x%02X", byChanged).c_str()));
    struct With {
        const char* pszName;
        QString strPath;
        QString strSame;     // what a good image shows
        QString strChanged;  // what the changed one shows
    };
    const QString strSame = QString::fromStdString(FormatText(texts::kFmtCheckSame, static_cast<unsigned long long>(changedBytes.size())));
    const QList<With> withs = {
        {"project", strProject, strSame, strFirst},
        {"manifest, row files at hand", strManifest, strSame, strFirst},
        {"manifest alone", strAway,
         QString::fromStdString(FormatText(texts::kFmtCheckHashSame, static_cast<unsigned long long>(changedBytes.size()))),
         QString::fromStdString(FormatText(texts::kFmtCheckHashRow, strRow3.toStdString().c_str(),
                                           static_cast<unsigned long long>(row3.entry.dwOffset)))},
    };
    for (const With& with : withs) {
        const CheckSeen good = CheckImage(wb, strImage, with.strPath);
        QVERIFY2(good.bRan, with.pszName);
        QVERIFY2(good.report.strError.empty(), good.report.strError.c_str());
        QVERIFY2(good.report.bInspectPassed, qPrintable(good.strText));
        QCOMPARE(good.report.verifySame, std::optional<bool>(true));
        QVERIFY2(good.strText.contains(with.strSame), qPrintable(with.pszName + QStringLiteral(": ") + good.strText));
        if (with.strPath != strAway) {
            QCOMPARE(good.blocks, windowMap);
        }

        const CheckSeen changed = CheckImage(wb, strChanged, with.strPath);
        QVERIFY2(changed.bRan, with.pszName);
        QCOMPARE(changed.report.verifySame, std::optional<bool>(false));
        QVERIFY2(changed.strText.contains(with.strChanged), qPrintable(with.pszName + QStringLiteral(": ") + changed.strText));
        // The trailing checksum no longer matches the image's bytes.
        QVERIFY(!changed.report.bInspectPassed);
        QVERIFY(std::any_of(changed.blocks.begin(), changed.blocks.end(), [](const MapBlock& b) { return b.nRow == 3; }));
        if (with.strPath != strAway) {
            // Where the image differs from the expected one: row 3, and nothing else.
            std::vector<int> marked;
            for (const MapBlock& block : changed.blocks) {
                if (block.bDiffers) {
                    marked.push_back(block.kind == MapBlockKind::Row ? block.nRow : -1);
                }
            }
            QCOMPARE(marked, std::vector<int>({3}));
        }
    }

    // Without a project or manifest: the window's settings, the records inspect found on the map.
    const CheckSeen alone = CheckImage(wb, strImage, QString());
    QVERIFY(alone.bRan);
    QVERIFY2(alone.report.bInspectPassed, qPrintable(alone.strText));
    QVERIFY(!alone.report.verifySame);
    QVERIFY(alone.report.settings && alone.report.settings->origin == SettingsOrigin::Records);
    QVERIFY(alone.strText.contains(QString::fromStdString(ChosenSettingsLine(*alone.report.settings))));
    QVERIFY(std::any_of(alone.blocks.begin(), alone.blocks.end(),
                        [](const MapBlock& b) { return b.kind == MapBlockKind::Checksum; }));

    const CheckSeen missing = CheckImage(wb, dir.filePath(QStringLiteral("none.bin")), QString());
    QCOMPARE(missing.report.strError,
             FormatText(texts::kFmtCheckImageUnreadable,
                        QDir::toNativeSeparators(dir.filePath(QStringLiteral("none.bin"))).toStdString().c_str()));
    const CheckSeen notProject = CheckImage(wb, strImage, strImage);
    QVERIFY(notProject.report.strError.find(QDir::toNativeSeparators(strImage).toStdString()) != std::string::npos);
}

// An R200 image checked while the window is on R260: the dialog's own fields start on R260, the
// image's records say R200 and the check passes on that, saying so; with the fields taken as
// they stand, the same image fails on R260, and the dialog says it read the image as R260.
void CWorkbenchTest::imageCheckReadsThePlatformFromTheImagesRecords()
{
    const QTemporaryDir& dir = *m_pDir;
    const QString strImage = dir.filePath(QStringLiteral("r200.bin"));
    {
        CWorkbench builder(m_strSettings);
        builder.show();
        CModalAnswerer answerer;
        SetUp(builder, answerer, dir, WindowCases()[0]);
        QVERIFY(Build(builder, answerer, strImage));
    }
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CCorvaDlg& dlg = wb.Dialog();
    QVERIFY(ChooseItem(dlg, IDC_COMBO_PLATFORM, static_cast<int>(ChipPlatform::R260)));
    TypeInto(dlg, IDC_EDIT_SYSINFO_ADDR, QStringLiteral("0x3C000"));
    TypeInto(dlg, IDC_EDIT_SYSINFO_GAP, QStringLiteral("0x2000"));

    for (const bool bFromRecords : {true, false}) {
        int nPlatformBefore = -1;
        int nPlatformAfter = -1;
        ImageCheckReport report;
        QString strText;
        QVERIFY(RunFileTask<CImageCheckDialog>(
            wb, texts::kMenuCheckImage, texts::kCheckRun, &CImageCheckDialog::checked,
            [&](CImageCheckDialog& check) {
                nPlatformBefore = check.SettingsFields().Platform().currentIndex();
                check.SettingsFields().FromRecords().setChecked(bFromRecords);
                check.SetImage(strImage);
            },
            [&](CImageCheckDialog& check) {
                nPlatformAfter = check.SettingsFields().Platform().currentIndex();
                report = check.Report();
                strText = check.ResultText();
            }));
        QCOMPARE(nPlatformBefore, static_cast<int>(ChipPlatform::R260));
        QVERIFY(report.settings);
        const ChipPlatform expected = bFromRecords ? ChipPlatform::R200 : ChipPlatform::R260;
        QCOMPARE(report.settings->origin, bFromRecords ? SettingsOrigin::Records : SettingsOrigin::Given);
        QCOMPARE(report.settings->settings.platform, expected);
        QCOMPARE(nPlatformAfter, static_cast<int>(expected));
        QCOMPARE(report.bInspectPassed, bFromRecords);
        // The verdict names the platform the image was read as, first.
        QCOMPARE(strText.section(QLatin1Char('\n'), 0, 0), QString::fromStdString(ChosenSettingsLine(*report.settings)));
        QVERIFY(strText.contains(QString::fromUtf8(texts::kPlatformItems[static_cast<std::size_t>(expected)])));
    }
}

// Two images of the R260 case that differ in one byte of row 3 and one of the first SYSINFO block:
// with the project's layout exactly those two parts differ, on the map and in the list; a click on
// each shows both images' bytes from its first difference, the differing byte marked. Without a
// layout file the first image's records give the layout and the settings, R260 here.
void CWorkbenchTest::compareMarksTheRowAndRecordThatDifferAndShowsTheirBytes()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    const QString strProject = dir.filePath(QStringLiteral("r260.json"));
    const QString strImage = dir.filePath(QStringLiteral("good.bin"));
    QVERIFY(BuildWithManifest(wb, answerer, dir, strProject, strImage, dir.filePath(QStringLiteral("good.json"))));
    const WindowCase& c = WindowCases()[2];
    const quint64 nRowByte = wb.WrittenImage().Manifest().rows.at(2).entry.dwOffset + 0x21;
    const quint64 nBlockByte = c.strAddr.toULongLong(nullptr, 16) + 4;
    QByteArray bytes = ReadFileBytes(strImage);
    for (const quint64 nAt : {nRowByte, nBlockByte}) {
        bytes[static_cast<qsizetype>(nAt)] = static_cast<char>(bytes[static_cast<qsizetype>(nAt)] ^ 0x5A);
    }
    const QString strChanged = dir.filePath(QStringLiteral("changed.bin"));
    WriteFileBytes(strChanged, bytes);
    const QString strRow3 = QString::fromStdString(FormatText(texts::kFmtCheckRow, 3));
    const QString strBlock = QString::fromStdString(RecordPartName({RecordKind::SysInfoBlock, 1}, texts::kReportChinese));

    for (const QString& strWith : {strProject, QString()}) {
        ImageComparison comparison;
        std::vector<MapBlock> marked;
        QStringList differing;
        QMap<QString, QString> bytesShown;
        QVERIFY(RunFileTask<CImageCompareDialog>(
            wb, texts::kMenuCompareImages, texts::kCompareRun, &CImageCompareDialog::compared,
            [&](CImageCompareDialog& dlg) {
                dlg.SetImages(strImage, strChanged);
                dlg.SetWith(strWith);
            },
            [&](CImageCompareDialog& dlg) {
                comparison = dlg.Comparison();
                for (const MapBlock& block : dlg.MapStrip().View().blocks) {
                    if (block.bDiffers) {
                        marked.push_back(block);
                    }
                }
                QTreeWidget& list = dlg.PartList();
                for (int i = 0; i < list.topLevelItemCount(); ++i) {
                    QTreeWidgetItem* pItem = list.topLevelItem(i);
                    if (pItem->text(2) != QString::fromUtf8(texts::kCompareSamePart)) {
                        differing << pItem->text(0) + QLatin1Char(' ') + pItem->text(2);
                        list.setCurrentItem(pItem);
                        bytesShown[pItem->text(0)] = dlg.BytesText();
                    }
                }
            }));
        QVERIFY2(comparison.strError.empty(), comparison.strError.c_str());
        QCOMPARE(comparison.diff.first->nAddress, std::min(nRowByte, nBlockByte));
        QCOMPARE(marked.size(), std::size_t{2});
        const QString strBlockDiffers = strBlock + QLatin1Char(' ') + QString::fromStdString(FormatText(texts::kFmtCompareDiffering, 1ULL, static_cast<unsigned long long>(nBlockByte)));
        QVERIFY2(differing.contains(strBlockDiffers), qPrintable(differing.join(QLatin1Char('|'))));
        if (strWith.isEmpty()) {
            // The records give no rows on R260: row 3's byte lies in bytes the layout does not name.
            QCOMPARE(comparison.settings->origin, SettingsOrigin::Records);
            QCOMPARE(comparison.settings->settings.platform, ChipPlatform::R260);
            QCOMPARE(differing.size(), 2);
            continue;
        }
        const QString strRowDiffers = strRow3 + QLatin1Char(' ') + QString::fromStdString(FormatText(texts::kFmtCompareDiffering, 1ULL, static_cast<unsigned long long>(nRowByte)));
        QCOMPARE(differing, QStringList({strBlockDiffers, strRowDiffers}));
        QCOMPARE(marked[0].strName, strBlock.toStdString());
        QCOMPARE(marked[1].nRow, 3);
        for (const auto& [strPart, nAt] : {std::pair{strRow3, nRowByte}, std::pair{strBlock, nBlockByte}}) {
            const QStringList lines = bytesShown[strPart].split(QLatin1Char('\n'));
            QVERIFY2(lines.size() >= 4, qPrintable(bytesShown[strPart]));
            const auto nRowStart = static_cast<qsizetype>(nAt - nAt % 16);
            QVERIFY2(lines[0].contains(QString::fromStdString(FormatText("0x%08llX", static_cast<unsigned long long>(nRowStart)))),
                     qPrintable(lines[0]));
            const QString strA = ReadFileBytes(strImage).mid(nRowStart, 16).toHex(' ').toUpper();
            const QString strB = bytes.mid(nRowStart, 16).toHex(' ').toUpper();
            QVERIFY2(lines[1].contains(strA), qPrintable(lines[1] + QStringLiteral(" / ") + strA));
            QVERIFY2(lines[2].contains(strB), qPrintable(lines[2] + QStringLiteral(" / ") + strB));
            QCOMPARE(lines[3].count(QStringLiteral("^^")), 1);
            QCOMPARE(lines[3].indexOf(QStringLiteral("^^")), lines[1].indexOf(strA) + 3 * static_cast<int>(nAt % 16));
        }
    }
}

// 从镜像导入 takes an image apart with its manifest into a folder and opens the project there: its
// rows are the folder's files and 输出 gives the image again. An image its manifest does not
// describe is refused in Chinese in the dialog, and the open project stays.
void CWorkbenchTest::importedImageOpensAsAProjectWhoseOutputIsTheImage()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    const QString strProject = dir.filePath(QStringLiteral("r260.json"));
    const QString strImage = dir.filePath(QStringLiteral("received.bin"));
    const QString strManifest = dir.filePath(QStringLiteral("received.json"));
    QVERIFY(BuildWithManifest(wb, answerer, dir, strProject, strImage, strManifest));
    // The build's output is the project's: saved, the import is not asked about unsaved changes.
    QVERIFY(wb.SaveProject());
    const QByteArray image = ReadFileBytes(strImage);

    // One byte more: not the image the manifest describes.
    const QString strLonger = dir.filePath(QStringLiteral("longer.bin"));
    WriteFileBytes(strLonger, image + QByteArray(1, '\xFF'));
    const QString strRefusedFolder = dir.filePath(QStringLiteral("refused"));
    const ImportSeen refused = ImportImage(wb, strLonger, strManifest, strRefusedFolder);
    QVERIFY(refused.bRan);
    QVERIFY(!refused.bAccepted);
    const QString strMismatch = QString::fromStdString(FormatText(
        texts::kFmtImportManifestMismatch, QDir::toNativeSeparators(strManifest).toStdString().c_str(),
        QDir::toNativeSeparators(strLonger).toStdString().c_str(), static_cast<unsigned long long>(image.size() + 1),
        static_cast<unsigned long long>(image.size())));
    QVERIFY2(refused.strText.startsWith(strMismatch), qPrintable(refused.strText));
    QCOMPARE(wb.ProjectPath(), std::optional<std::string>(QDir::toNativeSeparators(strProject).toStdString()));
    QVERIFY(QDir(strRefusedFolder).entryList(QDir::Files).isEmpty());

    const QString strFolder = dir.filePath(QStringLiteral("导入"));
    const ImportSeen imported = ImportImage(wb, strImage, strManifest, strFolder);
    QVERIFY(imported.bRan);
    QVERIFY2(imported.bAccepted, qPrintable(imported.strText));
    const QString strImported = QDir(strFolder).filePath(QStringLiteral("project.json"));
    QVERIFY(wb.ProjectPath());
    QCOMPARE(QString::fromStdString(*wb.ProjectPath()), QDir::toNativeSeparators(strImported));
    QVERIFY(!wb.IsModified());
    for (const QString& strRow : RowPaths(wb.Dialog())) {
        QCOMPARE(QFileInfo(strRow).absolutePath(), QFileInfo(strImported).absolutePath());
    }
    QVERIFY2(wb.StatusText().contains(QString::fromStdString(imported.report.lines.back())), qPrintable(wb.StatusText()));

    const QString strAgain = dir.filePath(QStringLiteral("again.bin"));
    QVERIFY(Build(wb, answerer, strAgain));
    QCOMPARE(ReadFileBytes(strAgain), image);
}

// The import opens the project it writes, so the window's unsaved work is asked about when 导入 is
// pressed, before a file is written: 取消 writes nothing and keeps the dialog; 不保存 imports, and
// the project opens without a second question.
void CWorkbenchTest::importAsksAboutUnsavedWorkBeforeItWritesAnything()
{
    const QTemporaryDir& dir = *m_pDir;
    CWorkbench wb(m_strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    const QString strImage = dir.filePath(QStringLiteral("received.bin"));
    const QString strManifest = dir.filePath(QStringLiteral("received.json"));
    QVERIFY(BuildWithManifest(wb, answerer, dir, dir.filePath(QStringLiteral("r260.json")), strImage, strManifest));
    answerer.QueueFile(MakeBinFile(dir, QStringLiteral("other.bin"), 0x8000, 9));
    Click(wb.Dialog(), kRowOpenIds[0]);
    QVERIFY(wb.IsModified());
    const QString strFolder = dir.filePath(QStringLiteral("导入"));
    answerer.Clear();

    bool bAsked = false;
    QTimer::singleShot(0, &wb, [&] {
        auto* pDlg = qobject_cast<CImageImportDialog*>(QApplication::activeModalWidget());
        if (!pDlg) {
            return;
        }
        pDlg->SetImage(strImage);
        pDlg->SetWith(strManifest);
        pDlg->SetFolder(strFolder);
        answerer.QueueButton(QMessageBox::Cancel);
        QSignalSpy spy(pDlg, &CImageImportDialog::imported);
        pDlg->Import();
        bAsked = answerer.Messages() == QStringList({QString::fromUtf8(texts::kMsgUnsavedChanges)});
        // Nothing runs that could write later either.
        QVERIFY(!pDlg->IsRunning());
        QVERIFY(!spy.wait(300));
        pDlg->reject();
    });
    MenuAction(wb, texts::kMenuImportImage)->trigger();
    QVERIFY(bAsked);
    QVERIFY(!QFileInfo::exists(strFolder));
    QVERIFY(wb.IsModified());

    answerer.Clear();
    answerer.QueueButton(QMessageBox::Discard);
    const ImportSeen imported = ImportImage(wb, strImage, strManifest, strFolder);
    QVERIFY2(imported.bAccepted, qPrintable(imported.strText));
    QCOMPARE(answerer.Messages(), QStringList({QString::fromUtf8(texts::kMsgUnsavedChanges)}));
    QCOMPARE(QString::fromStdString(wb.ProjectPath().value_or("")),
             QDir::toNativeSeparators(QDir(strFolder).filePath(QStringLiteral("project.json"))));
    QVERIFY(!wb.IsModified());
}

QTEST_MAIN(CWorkbenchTest)
#include "WorkbenchTest.moc"
