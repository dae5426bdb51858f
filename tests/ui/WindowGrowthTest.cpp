// The window grows and shrinks: the template keeps its size and place, the map below it and its
// legend take the room that is left, and the size the user gave it comes back on the next run.
#include <vector>

#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/Texts.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapLegend.h"
#include "ui/Workbench.h"

using namespace corva;

namespace {

QRect InWindow(const QWidget& window, const QWidget& widget)
{
    return {widget.mapTo(&window, QPoint()), widget.size()};
}

// Where the template and each of its controls lie in the window.
std::vector<QRect> TemplateGeometry(const CWorkbench& wb, CCorvaDlg& dlg)
{
    std::vector<QRect> rects = {InWindow(wb, dlg)};
    for (const QWidget* pWidget : dlg.TemplateWidgets()) {
        rects.push_back(pWidget->geometry());
    }
    return rects;
}

void ResizeAndSettle(CWorkbench& wb, const QSize& size)
{
    wb.resize(size);
    QCoreApplication::processEvents();
    QCOMPARE(wb.size(), size);
}

// One row from 0 to 64 KiB: a block the full height of the map's band.
LayoutMapView OneRow()
{
    LayoutMapView view;
    view.nImageLength = 0x10000;
    view.blocks.push_back({MapBlockKind::Row, 0, 0x10000, 1, "image.bin", false});
    return view;
}

}  // namespace

class CWindowGrowthTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_pDir = std::make_unique<QTemporaryDir>(); }
    void theMapTakesTheRoomTheWindowGrowsBy();
    void shrunkBelowItsContentsTheMapKeepsItsLeastHeightAndTheContentsScroll();
    void theSizeTheUserGaveComesBackOnTheNextRun();

private:
    QString Settings() const { return m_pDir->filePath(QStringLiteral("settings.ini")); }
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void CWindowGrowthTest::theMapTakesTheRoomTheWindowGrowsBy()
{
    CWorkbench wb(Settings());
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    QVERIFY(wb.minimumSize() != wb.maximumSize());
    QVERIFY(wb.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    CLayoutMapStrip& map = wb.MapStrip();
    map.SetView(OneRow());

    // From the size of the contents, with no scroll bar, to 300 x 200 more.
    const QSize content = wb.ScrollArea().widget()->sizeHint();
    const QSize natural(content.width(), wb.MenuBar().height() + content.height() + wb.StatusBar().height());
    ResizeAndSettle(wb, natural);
    QCOMPARE(wb.ScrollArea().horizontalScrollBar()->maximum(), 0);
    QCOMPARE(wb.ScrollArea().verticalScrollBar()->maximum(), 0);
    const std::vector<QRect> templateBefore = TemplateGeometry(wb, wb.Dialog());
    const QSize mapBefore = map.size();
    const int nRowBefore = map.BlockRect(0).height();
    const QSize legendBefore = wb.MapLegend().size();

    ResizeAndSettle(wb, natural + QSize(300, 200));
    QVERIFY(TemplateGeometry(wb, wb.Dialog()) == templateBefore);
    QCOMPARE(map.size(), mapBefore + QSize(300, 200));
    // The band the blocks are drawn in takes the height; the scale stays under it, in sight.
    QCOMPARE(map.BlockRect(0).height(), nRowBefore + 200);
    QCOMPARE(map.BlockRect(0).width(), map.width() - 2 * map.BlockRect(0).left());
    // The legend, right under the map and as high as before, ends where the status bar begins.
    QCOMPARE(wb.MapLegend().height(), legendBefore.height());
    const QRect mapAt = InWindow(wb, map);
    const QRect legendAt = InWindow(wb, wb.MapLegend());
    QCOMPARE(legendAt.top(), mapAt.bottom() + 1);
    QCOMPARE(legendAt.bottom() + 1, InWindow(wb, wb.StatusBar()).top());
    QCOMPARE(InWindow(wb, wb.StatusBar()).bottom(), wb.height() - 1);
    QCOMPARE(InWindow(wb, wb.MenuBar()).top(), 0);
}

void CWindowGrowthTest::shrunkBelowItsContentsTheMapKeepsItsLeastHeightAndTheContentsScroll()
{
    CWorkbench wb(Settings());
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    const std::vector<QRect> templateBefore = TemplateGeometry(wb, wb.Dialog());
    ResizeAndSettle(wb, QSize(500, 300));
    QVERIFY(TemplateGeometry(wb, wb.Dialog()) == templateBefore);
    // The legend wraps (its height follows its width), so the scroll area lays the contents out at
    // their preferred heights: the map is no lower than its least and no higher than it prefers.
    QVERIFY(wb.MapStrip().height() >= wb.MapStrip().minimumHeight());
    QVERIFY(wb.MapStrip().height() <= wb.MapStrip().sizeHint().height());
    QVERIFY(wb.ScrollArea().horizontalScrollBar()->maximum() > 0);
    QVERIFY(wb.ScrollArea().verticalScrollBar()->maximum() > 0);
    // The bars stay where they are; the menu bar is never scrolled away.
    wb.ScrollArea().horizontalScrollBar()->setValue(wb.ScrollArea().horizontalScrollBar()->maximum());
    wb.ScrollArea().verticalScrollBar()->setValue(wb.ScrollArea().verticalScrollBar()->maximum());
    QCOMPARE(InWindow(wb, wb.MenuBar()).topLeft(), QPoint(0, 0));
    QCOMPARE(InWindow(wb, wb.StatusBar()).bottom(), wb.height() - 1);
}

void CWindowGrowthTest::theSizeTheUserGaveComesBackOnTheNextRun()
{
    const QSize given(700, 640);
    {
        CWorkbench wb(Settings());
        wb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wb));
        QVERIFY(wb.size() != given);
        ResizeAndSettle(wb, given);
        QVERIFY(wb.close());
    }
    CWorkbench wb(Settings());
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    QTest::qWait(0);
    QCOMPARE(wb.size(), given);
}

QTEST_MAIN(CWindowGrowthTest)
#include "WindowGrowthTest.moc"
