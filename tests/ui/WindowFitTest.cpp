// The window on a small screen, its one-line status bar, and the map's views: zoomed, panned and fit
// to rows. Run once as it is and once at a device pixel ratio of 1.5 (QT_SCALE_FACTOR).
#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include "ModalAnswerer.h"
#include "core/base/AddressRange.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapLegend.h"
#include "ui/MapStatusLine.h"
#include "ui/Workbench.h"

using namespace corva;

namespace {

// The smallest work area the window is meant for, in logical pixels: a 1080p screen at 150 % with
// its taskbar. Drawn in the template's metrics, the window leaves room in it for its frame too: a
// caption and borders as Windows draws them at 150 %. In a Noto face, a line half as high again,
// its contents fit.
const QSize kWorkArea(1280, 680);
const QSize kFrame(16, 40);

constexpr std::uint64_t kGiB = 1ULL << 30;
constexpr std::uint64_t kKiB4 = 0x1000;

// Row 1 of 1 GiB, rows 2 to 8 of 4 KiB after it, and the checksum.
LayoutMapView GibibyteAndSmallRows()
{
    LayoutMapView view;
    view.blocks.push_back({MapBlockKind::Row, 0, kGiB, 1, "big.bin", false});
    for (int nRow = 2; nRow <= 8; ++nRow) {
        const std::uint64_t nStart = kGiB + static_cast<std::uint64_t>(nRow - 2) * kKiB4;
        view.blocks.push_back({MapBlockKind::Row, nStart, nStart + kKiB4, nRow, "small.bin", false});
    }
    view.nImageLength = kGiB + 7 * kKiB4;
    view.blocks.push_back({MapBlockKind::Checksum, view.nImageLength, view.nImageLength + 4, 0, texts::kMapChecksum, false});
    return view;
}

QString RowTip(const MapBlock& block)
{
    return QString::fromStdString(FormatText(texts::kFmtMapRowTip, block.nRow, block.strName.c_str(),
                                             AddressRangeText(block.nStart, block.nEnd).c_str(),
                                             static_cast<unsigned long long>(block.nEnd - block.nStart)));
}

QString TipAt(CLayoutMapStrip& strip, const QPoint& point)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, point, strip.mapToGlobal(point));
    QCoreApplication::sendEvent(&strip, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Every row is drawn apart from the others, at least a pixel wide, and hovering its middle names
// it with its exact numbers.
void VerifyEveryRowSeenAndHovered(CLayoutMapStrip& strip)
{
    int nRowsRight = 0;
    for (std::size_t i = 0; i < strip.View().blocks.size(); ++i) {
        const MapBlock& block = strip.View().blocks[i];
        if (block.kind != MapBlockKind::Row) {
            continue;
        }
        const QRect rect = strip.BlockRect(i);
        QVERIFY2(rect.width() >= 1 && rect.left() >= nRowsRight, qPrintable(QStringLiteral("row %1").arg(block.nRow)));
        nRowsRight = rect.right() + 1;
        QCOMPARE(TipAt(strip, rect.center() + QPoint(0, rect.height() / 4)), RowTip(block));
    }
}

void Wheel(QWidget& widget, const QPoint& point, int nDelta, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent wheel(point, widget.mapToGlobal(point), QPoint(), QPoint(0, nDelta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
}

}  // namespace

class CWindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void windowFitsTheWorkAreaAndScrollsOnASmallerScreen();
    void aWindowCutOnlyInHeightHasRoomForItsScrollBar();
    void longStatusStaysOneLineAndGrowsNothing();
    void zoomAndFitToRowsShowEveryRowOfAGibibyteLayout();
    void aFewWheelNotchesBringA128ByteRecordIntoView();
    void statusBarButtonsSwitchTheMapsViewAndTakeNoFocus();
};

void CWindowFitTest::windowFitsTheWorkAreaAndScrollsOnASmallerScreen()
{
    QTemporaryDir dir;
    CWorkbench wb(dir.filePath(QStringLiteral("settings.ini")));
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    // All of it: the menu bar, the dialog, the map and its legend that scroll, and the status bar below.
    const QSize content = wb.ScrollArea().widget()->sizeHint();
    const QString strFamily = QFontInfo(wb.Dialog().font()).family();
    const QSize frame = strFamily.startsWith(QStringLiteral("Noto ")) ? QSize(0, 0) : kFrame;
    const QSize whole(content.width(), wb.MenuBar().height() + content.height() + wb.StatusBar().height());
    const QSize framed = whole + frame;
    // The contents at their preferred size may outgrow the work area (the map prefers a band of
    // three times its least height, and Windows' fonts are wider); the window, framed, never does.
    const QSize shownFramed = wb.frameGeometry().size();
    QVERIFY2(shownFramed.width() <= wb.screen()->availableGeometry().width() &&
                 shownFramed.height() <= wb.screen()->availableGeometry().height(),
             qPrintable(QStringLiteral("%1x%2 (contents %3x%4) at %5").arg(shownFramed.width()).arg(shownFramed.height())
                            .arg(framed.width()).arg(framed.height()).arg(wb.devicePixelRatioF())));
    QVERIFY(content.height() >=
            wb.Dialog().height() + wb.MapStrip().sizeHint().height() + wb.MapLegend().sizeHint().height());

    // The window never outgrows its screen's free area; what does not fit scrolls into sight.
    const QSize available = wb.screen()->availableGeometry().size();
    const QSize ownFrame = wb.frameGeometry().size() - wb.size();
    QCOMPARE(wb.size(), FittedWindowSize(whole, available - ownFrame,
                                         wb.ScrollArea().style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    if (wb.width() < whole.width()) {
        QVERIFY(wb.ScrollArea().horizontalScrollBar()->maximum() > 0);
        QWidget* pOutput = wb.Dialog().Control(IDC_BTN_OUTPUT);
        wb.ScrollArea().ensureWidgetVisible(pOutput);
        QCoreApplication::processEvents();
        const QRect shown(pOutput->mapTo(wb.ScrollArea().viewport(), QPoint()), pOutput->size());
        QVERIFY(wb.ScrollArea().viewport()->rect().contains(shown));
    } else {
        QCOMPARE(wb.size(), whole);
    }
}

void CWindowFitTest::aWindowCutOnlyInHeightHasRoomForItsScrollBar()
{
    struct Case {
        QSize room;
        QSize fitted;
    };
    const QSize natural(1200, 700);
    const Case kCases[] = {
        {{1920, 1080}, {1200, 700}},  // fits
        {{1920, 680}, {1217, 680}},   // the height cut: the scroll bar beside the contents
        {{1210, 680}, {1210, 680}},   // as much of it as the screen has room for
        {{1000, 680}, {1000, 680}},   // both cut: both scroll
        {{1000, 900}, {1000, 700}},   // the width cut alone
    };
    for (const Case& c : kCases) {
        QCOMPARE(FittedWindowSize(natural, c.room, 17), c.fitted);
    }
}

void CWindowFitTest::longStatusStaysOneLineAndGrowsNothing()
{
    // A settings file that is no INI file, deep in a folder of a long name: the status says so,
    // with its path.
    QTemporaryDir dir;
    const QString strFolder = dir.filePath(QString(200, QLatin1Char('d')));
    QVERIFY(QDir().mkpath(strFolder));
    const QString strSettings = strFolder + QStringLiteral("/p.json");
    QFile file(strSettings);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{}") == 2);
    file.close();

    CWorkbench plain(dir.filePath(QStringLiteral("settings.ini")));
    plain.show();
    CWorkbench wb(strSettings);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    const QString strNote = QString::fromStdString(FormatText(texts::kFmtSettingsUnreadable, strSettings.toStdString().c_str()));
    QCOMPARE(wb.StatusText(), strNote);
    QCOMPARE(wb.size(), plain.size());
    QCOMPARE(wb.StatusBar().height(), plain.StatusBar().height());

    auto* pLabel = wb.StatusBar().findChild<QLabel*>();
    QVERIFY(pLabel);
    QCOMPARE(pLabel->toolTip(), strNote);
    QVERIFY(pLabel->text().endsWith(QChar(0x2026)));
    QVERIFY(pLabel->fontMetrics().horizontalAdvance(pLabel->text()) <= pLabel->contentsRect().width());
    QVERIFY(pLabel->height() < 2 * pLabel->fontMetrics().height());
}

void CWindowFitTest::zoomAndFitToRowsShowEveryRowOfAGibibyteLayout()
{
    CLayoutMapStrip strip;
    strip.resize(1000, strip.height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.SetView(GibibyteAndSmallRows());
    const std::vector<MapBlock>& blocks = strip.View().blocks;

    // Linear, rows 2 to 8 share the last pixels: hovering row 5 names another.
    const QRect row5 = strip.BlockRect(4);
    QVERIFY(TipAt(strip, row5.center()) != RowTip(blocks[4]));

    // Wheel steps over the small rows until they are apart, then Shift+wheel to the image's end.
    const QPoint at = row5.center();
    for (int i = 0; i < 100 && strip.BlockRect(1).width() < 30; ++i) {
        Wheel(strip, at, 120);
    }
    QVERIFY(strip.Scale().IsZoomed());
    for (int i = 0; i < 100; ++i) {
        Wheel(strip, at, -120, Qt::ShiftModifier);
    }
    VerifyEveryRowSeenAndHovered(strip);
    QVERIFY(strip.BlockRect(0).isEmpty() || strip.BlockRect(0).right() < strip.BlockRect(1).left());
    QVERIFY(strip.NoteRect().isEmpty());

    // A double click shows the whole image again.
    QTest::mouseDClick(&strip, Qt::LeftButton, {}, QPoint(strip.width() / 2, row5.center().y()));
    QVERIFY(!strip.Scale().IsZoomed());

    // Fit to rows: every row apart without zooming, and the note that it is not to scale shows.
    strip.SetFitToRows(true);
    VerifyEveryRowSeenAndHovered(strip);
    QVERIFY(strip.BlockRect(0).width() > strip.BlockRect(1).width());
    const QRect note = strip.NoteRect();
    QVERIFY(!note.isEmpty() && strip.rect().contains(note));
    const QImage image = strip.grab().toImage();
    // Inked: some pixel nearer the text's colour than the background's (a thin face's strokes are
    // drawn in shades between them).
    const QColor text = strip.palette().color(QPalette::WindowText);
    const QColor ground = strip.palette().color(QPalette::Window);
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    bool bInked = false;
    for (int x = note.left(); x <= note.right() && !bInked; ++x) {
        for (int y = note.top(); y <= note.bottom() && !bInked; ++y) {
            const QColor pixel = image.pixelColor(x * image.width() / strip.width(), y * image.height() / strip.height());
            bInked = distance(pixel, text) < distance(pixel, ground);
        }
    }
    QVERIFY(bInked);
}

// An R260 image of 368 KiB with a 128-byte SYSINFO block: at most six notches over the block
// make it wide enough to hover and click, a notch back halves it again.
void CWindowFitTest::aFewWheelNotchesBringA128ByteRecordIntoView()
{
    CLayoutMapStrip strip;
    strip.resize(1000, strip.height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    LayoutMapView view;
    view.nImageLength = 0x5C084;
    view.blocks.push_back({MapBlockKind::Row, 0, 0x20000, 1, "image.bin", false});
    view.blocks.push_back({MapBlockKind::Fill, 0x20000, 0x22080, 0, {}, false});
    view.blocks.push_back({MapBlockKind::Record, 0x20000, 0x20080, 0, texts::kRecordSysInfoBlock[0], false});
    view.blocks.push_back({MapBlockKind::Row, 0x22080, 0x5C084, 2, "rom.bin", false});
    strip.SetView(view);
    constexpr int kHoverWidth = 16;
    int nNotches = 0;
    while (nNotches < 20 && strip.BlockRect(2).width() < kHoverWidth) {
        Wheel(strip, strip.BlockRect(2).center(), 120);
        ++nNotches;
    }
    QVERIFY2(nNotches <= 6, qPrintable(QString::number(nNotches)));
    const int nWide = strip.BlockRect(2).width();
    Wheel(strip, strip.BlockRect(2).center(), -120);
    QVERIFY(std::abs(strip.BlockRect(2).width() * 2 - nWide) <= 2);
}

void CWindowFitTest::statusBarButtonsSwitchTheMapsViewAndTakeNoFocus()
{
    QTemporaryDir dir;
    CWorkbench wb(dir.filePath(QStringLiteral("settings.ini")));
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CLayoutMapStrip& strip = wb.MapStrip();
    strip.SetView(GibibyteAndSmallRows());
    QToolButton* pFit = nullptr;
    QToolButton* pWhole = nullptr;
    for (QToolButton* pButton : wb.StatusBar().findChildren<QToolButton*>()) {
        if (pButton->text() == QString::fromUtf8(texts::kMapFitToRows)) {
            pFit = pButton;
        } else if (pButton->text() == QString::fromUtf8(texts::kMapWholeImage)) {
            pWhole = pButton;
        }
    }
    QVERIFY(pFit && pWhole);
    QVERIFY(!pWhole->isEnabled());
    Wheel(strip, strip.BlockRect(3).center(), 360);
    QVERIFY(strip.Scale().IsZoomed() && pWhole->isEnabled());
    QTest::mouseClick(pWhole, Qt::LeftButton);
    QVERIFY(!strip.Scale().IsZoomed() && !pWhole->isEnabled());
    QTest::mouseClick(pFit, Qt::LeftButton);
    QVERIFY(strip.IsFitToRows());
    QTest::mouseClick(pFit, Qt::LeftButton);
    QVERIFY(!strip.IsFitToRows());

    // Tab goes round the dialog's controls and the map: nothing else around them takes the focus.
    for (QWidget* pWidget : wb.findChildren<QWidget*>()) {
        if (!wb.Dialog().isAncestorOf(pWidget) && pWidget != &wb.Dialog() && pWidget != &strip) {
            QVERIFY2(!(pWidget->focusPolicy() & Qt::TabFocus), pWidget->metaObject()->className());
        }
    }
}

QTEST_MAIN(CWindowFitTest)
#include "WindowFitTest.moc"
