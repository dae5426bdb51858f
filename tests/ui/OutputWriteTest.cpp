// The output's write in the window: the window keeps handling events while the image is written,
// shows how far it has come, and lets the user cancel it, by its button or by closing the window.
#include <functional>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QProgressBar>
#include <QToolTip>
#include <QMessageBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapStatusLine.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

namespace {

// Long enough to write that the test acts while it runs; sparse, so it costs no disk to make.
constexpr qint64 kBigRowBytes = qint64{1} << 30;
constexpr qint64 kFullWriteBytes = qint64{256} << 20;

const QString kEarlier = QStringLiteral("earlier image");

QString MakeSparseRow(const QTemporaryDir& dir, qint64 nSize)
{
    const QString strPath = MakeBinFile(dir, QStringLiteral("row1.bin"), 4096, 0x11223344);
    QFile file(strPath);
    if (!file.resize(nSize)) {
        qFatal("cannot size %s", qPrintable(strPath));
    }
    return strPath;
}

QPushButton* CancelButton(CWorkbench& wb)
{
    for (auto* pButton : wb.findChildren<QPushButton*>()) {
        if (pButton->text() == QString::fromUtf8(texts::kButtonCancel) && !wb.Dialog().isAncestorOf(pButton)) {
            return pButton;
        }
    }
    qFatal("no cancel button");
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

// Counts the paint events a widget gets while a condition holds.
class CPaintCounter : public QObject {
public:
    CPaintCounter(QWidget& widget, std::function<bool()> when) : m_when(std::move(when)) { widget.installEventFilter(this); }
    int Count() const { return m_nPaints; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && m_when()) {
            ++m_nPaints;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<bool()> m_when;
    int m_nPaints = 0;
};

// What the window looked like and did at one moment inside the write.
struct DuringWrite {
    bool bWriting = false;
    bool bCancelShown = false;
    bool bOpenProjectEnabled = true;
    bool bExitEnabled = false;
    bool bDropAccepted = true;
};

}  // namespace

class COutputWriteTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void windowKeepsHandlingEventsAndShowsProgressWhileTheImageIsWritten();
    void cancelRemovesTheTemporaryFileAndKeepsTheEarlierImage();
    void mapTooltipsStayOffTheProgressControls();
    void closingDuringTheWriteAsksWhetherToCancel_data();
    void closingDuringTheWriteAsksWhetherToCancel();

private:
    // One row of nRowBytes loaded through the open button; the output then goes to out/flash.bin.
    void LoadRow(qint64 nRowBytes);
    // Presses the output button and runs onStart once the write has started, from the window's
    // event loop; returns when the output button's handler has returned.
    void BuildWhile(const std::function<void()>& onStart);
    QStringList OutFolderNames() const { return QDir(m_strOutFolder).entryList(QDir::Files | QDir::Hidden); }

    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CWorkbench> m_pWb;
    std::unique_ptr<CModalAnswerer> m_pAnswerer;
    QString m_strOutFolder;
    QString m_strOut;
};

void COutputWriteTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    m_pWb = std::make_unique<CWorkbench>(m_pDir->filePath(QStringLiteral("settings.ini")));
    m_pWb->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWb.get()));
    m_pAnswerer = std::make_unique<CModalAnswerer>();
    m_strOutFolder = m_pDir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_strOutFolder));
    m_strOut = QDir(m_strOutFolder).filePath(QStringLiteral("flash.bin"));
}

void COutputWriteTest::LoadRow(qint64 nRowBytes)
{
    m_pAnswerer->QueueFile(MakeSparseRow(*m_pDir, nRowBytes));
    Click(m_pWb->Dialog(), kRowOpenIds[0]);
    QVERIFY(m_pAnswerer->Messages().isEmpty());
    m_pAnswerer->Clear();
}

void COutputWriteTest::BuildWhile(const std::function<void()>& onStart)
{
    CCorvaDlg& dlg = m_pWb->Dialog();
    const QMetaObject::Connection started = connect(&dlg, &CCorvaDlg::writeStarted, this, [onStart] {
        // A timer of the window's own loop: it fires only if that loop runs during the write.
        QTimer::singleShot(0, onStart);
    });
    m_pAnswerer->QueueFile(m_strOut);
    Click(dlg, IDC_BTN_OUTPUT);
    disconnect(started);
}

// During the write the window's loop runs: timers fire, the window paints, the progress area
// shows the bytes and speed and offers its cancel button, while the dialog takes no input and
// the menu entries that would replace its contents are disabled. The image is complete after.
void COutputWriteTest::windowKeepsHandlingEventsAndShowsProgressWhileTheImageIsWritten()
{
    LoadRow(kFullWriteBytes);
    CWorkbench& wb = *m_pWb;
    CCorvaDlg& dlg = wb.Dialog();
    const int nRows = dlg.Logic().State().FileCount();

    DuringWrite seen;
    QStringList progressTexts;
    connect(&dlg, &CCorvaDlg::progress, this, [&] { progressTexts << wb.ProgressText(); });
    // The button is shown as the write starts: painting it takes the window's loop.
    CPaintCounter paints(*CancelButton(wb), [&] { return dlg.IsWriting(); });
    BuildWhile([&] {
        seen.bWriting = dlg.IsWriting();
        seen.bCancelShown = CancelButton(wb)->isVisible();
        QTRY_VERIFY(paints.Count() > 0);
        seen.bOpenProjectEnabled = MenuAction(wb, texts::kMenuOpenProject)->isEnabled();
        seen.bExitEnabled = MenuAction(wb, texts::kMenuExit)->isEnabled();
        // The dialog's own buttons: neither a click now nor one handled after the write adds a row.
        QTest::mouseClick(dlg.Control(IDC_BTN_ADD), Qt::LeftButton);
        QTest::mouseClick(dlg.Control(IDC_BTN_OUTPUT), Qt::LeftButton);
    });

    QVERIFY(seen.bWriting);
    QVERIFY(seen.bCancelShown);
    QVERIFY(!seen.bOpenProjectEnabled);
    QVERIFY(seen.bExitEnabled);
    QCOMPARE(m_pAnswerer->Messages(), QStringList({QString::fromUtf8(texts::kMsgOutputDone)}));
    QVERIFY(!dlg.IsWriting());
    QVERIFY(MenuAction(wb, texts::kMenuOpenProject)->isEnabled());
    QVERIFY(!CancelButton(wb)->isVisible());
    QVERIFY(paints.Count() > 0);
    QTest::qWait(50);  // anything deferred from the write has been handled by now
    QCOMPARE(dlg.Logic().State().FileCount(), nRows);
    QCOMPARE(m_pAnswerer->AllSeen().size(), 2);  // the save dialog and the message

    QVERIFY(!progressTexts.isEmpty());
    QCOMPARE(progressTexts.last().left(progressTexts.last().indexOf(QLatin1Char(','))),
             QStringLiteral("已写入 256.0 / 256.0 MiB"));
    QCOMPARE(QFileInfo(m_strOut).size(), kFullWriteBytes);
    QCOMPARE(OutFolderNames(), QStringList({QStringLiteral("flash.bin")}));
}

// The cancel button stops the write: the build says it was cancelled, the earlier image is as it
// was and no temporary file is left; drops are refused meanwhile.
void COutputWriteTest::cancelRemovesTheTemporaryFileAndKeepsTheEarlierImage()
{
    LoadRow(kBigRowBytes);
    QFile earlier(m_strOut);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(kEarlier.toUtf8()) == kEarlier.size());
    earlier.close();

    CWorkbench& wb = *m_pWb;
    DuringWrite seen;
    BuildWhile([&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(m_pDir->filePath(QStringLiteral("row1.bin")))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&wb, &enter);
        seen.bDropAccepted = enter.isAccepted();
        seen.bWriting = wb.Dialog().IsWriting();
        QTest::mouseClick(CancelButton(wb), Qt::LeftButton);
    });

    QVERIFY(seen.bWriting);
    QVERIFY(!seen.bDropAccepted);
    // The save dialog's own question before it replaces a file, then the build's one message.
    QCOMPARE(m_pAnswerer->Messages().size(), 2);
    QCOMPARE(m_pAnswerer->Messages().constLast(), QString::fromUtf8(texts::kMsgOutputCancelled));
    QCOMPARE(ReadFileBytes(m_strOut), kEarlier.toUtf8());
    QCOMPARE(OutFolderNames(), QStringList({QStringLiteral("flash.bin")}));
    QVERIFY(!wb.Dialog().IsWriting());
}

// While the image is written, the map's tooltips open above the map, wherever it is hovered:
// none covers the progress bar or the cancel button below it.
void COutputWriteTest::mapTooltipsStayOffTheProgressControls()
{
    LoadRow(kBigRowBytes);
    CWorkbench& wb = *m_pWb;
    CLayoutMapStrip& strip = wb.MapStrip();
    QStringList overlaps;
    int nShown = 0;
    BuildWhile([&] {
        const QProgressBar& bar = wb.MapStatus().ProgressBar();
        const QPushButton& cancel = wb.MapStatus().CancelButton();
        QTRY_VERIFY(bar.isVisible() && cancel.isVisible());
        const QRect barRect(bar.mapToGlobal(QPoint(0, 0)), bar.size());
        const QRect cancelRect(cancel.mapToGlobal(QPoint(0, 0)), cancel.size());
        for (int i = 0; i <= 8; ++i) {
            const QPoint at(std::min(strip.width() - 4, 4 + i * strip.width() / 8), strip.BlockRect(0).bottom() - 1);
            QHelpEvent help(QEvent::ToolTip, at, strip.mapToGlobal(at));
            QCoreApplication::sendEvent(&strip, &help);
            for (QWidget* pTip : QApplication::topLevelWidgets()) {
                if (pTip->inherits("QTipLabel") && pTip->isVisible()) {
                    ++nShown;
                    if (pTip->frameGeometry().intersects(barRect) || pTip->frameGeometry().intersects(cancelRect)) {
                        overlaps << QStringLiteral("x %1: %2").arg(at.x()).arg(QToolTip::text());
                    }
                }
            }
        }
        QToolTip::hideText();
        QTest::mouseClick(CancelButton(wb), Qt::LeftButton);
    });
    QCOMPARE(nShown, 9);
    QCOMPARE(overlaps, QStringList());
}

void COutputWriteTest::closingDuringTheWriteAsksWhetherToCancel_data()
{
    QTest::addColumn<bool>("bYes");
    QTest::newRow("yes: cancelled, then closed") << true;
    QTest::newRow("no: the write goes on") << false;
}

// Closing the window while the image is written asks first, and the write waits for the answer,
// however long the user takes: Yes cancels it and closes the window once the build has said so,
// with no image and no success; No lets both go on.
void COutputWriteTest::closingDuringTheWriteAsksWhetherToCancel()
{
    QFETCH(bool, bYes);
    LoadRow(kFullWriteBytes);
    CWorkbench& wb = *m_pWb;
    // Long enough for the whole image to be written, were the write not held.
    constexpr int kReadingMs = 2000;
    m_pAnswerer->QueueButton(bYes ? QMessageBox::Yes : QMessageBox::No, kReadingMs);
    std::uint64_t nAtQuestion = 0;
    std::uint64_t nAtAnswer = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox && pBox->text() == QString::fromUtf8(texts::kMsgAskCancelOutput)) {
            const std::uint64_t nDone = wb.Dialog().WrittenSoFar();
            nAtAnswer = nDone;
            if (nAtQuestion == 0) {
                nAtQuestion = nDone;
            }
        }
    });
    watch.start(20);
    // Then the project's unsaved changes, asked as the window closes.
    m_pAnswerer->QueueButton(QMessageBox::Discard);
    BuildWhile([&] { QVERIFY(!wb.close()); });

    watch.stop();
    QVERIFY(nAtQuestion > 0);
    QCOMPARE(nAtAnswer, nAtQuestion);
    const QString strAsk = QString::fromUtf8(texts::kMsgAskCancelOutput);
    if (bYes) {
        QTRY_VERIFY(!wb.isVisible());
        QCOMPARE(m_pAnswerer->Messages(), QStringList({strAsk, QString::fromUtf8(texts::kMsgOutputCancelled),
                                                       QString::fromUtf8(texts::kMsgUnsavedChanges)}));
        QVERIFY(OutFolderNames().isEmpty());
    } else {
        QTest::qWait(50);
        QVERIFY(wb.isVisible());
        QCOMPARE(m_pAnswerer->Messages(), QStringList({strAsk, QString::fromUtf8(texts::kMsgOutputDone)}));
        QCOMPARE(QFileInfo(m_strOut).size(), kFullWriteBytes);
    }
}

QTEST_MAIN(COutputWriteTest)
#include "OutputWriteTest.moc"
