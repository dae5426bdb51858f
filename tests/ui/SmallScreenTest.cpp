// The window on a 1366 x 768 screen at 150 % (911 x 512 logical pixels): it fits the screen, the
// menu bar and the status bar stay in place while the contents scroll between them, and the
// scroll bars never lie over the map and its scale. The screen is the test's own, whatever the
// environment it runs in gives.
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapLegend.h"
#include "ui/Workbench.h"

using namespace corva;

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr double kScale = 1.5;

QRect InWindow(const QWidget& window, const QWidget& widget)
{
    return {widget.mapTo(&window, QPoint()), widget.size()};
}

}  // namespace

class CSmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_pDir = std::make_unique<QTemporaryDir>(); }
    void theScreenIsTheSmallOneAtOneAndAHalf();
    void onlyTheContentsScrollAndTheMapsScaleStaysInSight();

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void CSmallScreenTest::theScreenIsTheSmallOneAtOneAndAHalf()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    // 1366 pixels are 910.67 logical ones, which Qt rounds up.
    QVERIFY(std::abs(pScreen->geometry().width() * kScale - kScreenWidth) < kScale);
    QVERIFY(std::abs(pScreen->geometry().height() * kScale - kScreenHeight) < kScale);
    QCOMPARE(pScreen->devicePixelRatio(), kScale);
}

void CSmallScreenTest::onlyTheContentsScrollAndTheMapsScaleStaysInSight()
{
    CWorkbench wb(m_pDir->filePath(QStringLiteral("settings.ini")));
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    QTest::qWait(0);
    const QRect available = wb.screen()->availableGeometry();
    QVERIFY2(wb.frameGeometry().width() <= available.width() && wb.frameGeometry().height() <= available.height(),
             qPrintable(QStringLiteral("%1x%2").arg(wb.frameGeometry().width()).arg(wb.frameGeometry().height())));
    QScrollArea& scroll = wb.ScrollArea();
    QScrollBar& across = *scroll.horizontalScrollBar();
    QScrollBar& down = *scroll.verticalScrollBar();
    // The template alone is wider and, with the map, higher than the room.
    QVERIFY(across.maximum() > 0 && down.maximum() > 0);

    const QRect menu = InWindow(wb, wb.MenuBar());
    const QRect status = InWindow(wb, wb.StatusBar());
    QCOMPARE(menu.topLeft(), QPoint(0, 0));
    QCOMPARE(status.bottom(), wb.height() - 1);
    QVERIFY(!scroll.isAncestorOf(&wb.MenuBar()) && !scroll.isAncestorOf(&wb.StatusBar()));
    const auto barsInPlace = [&] { return InWindow(wb, wb.MenuBar()) == menu && InWindow(wb, wb.StatusBar()) == status; };

    // 输出 starts out of sight, and is scrolled to.
    QWidget& output = *wb.Dialog().Control(IDC_BTN_OUTPUT);
    const QRect viewport = InWindow(wb, *scroll.viewport());
    QVERIFY(!viewport.contains(InWindow(wb, output)));
    scroll.ensureWidgetVisible(&output);
    QCoreApplication::processEvents();
    QVERIFY(viewport.contains(InWindow(wb, output)));
    QVERIFY(barsInPlace());

    // Scrolled to the end both ways, the map's scale is in sight above the horizontal scroll bar.
    across.setValue(across.maximum());
    down.setValue(down.maximum());
    QCoreApplication::processEvents();
    QVERIFY(barsInPlace());
    const QRect map = InWindow(wb, wb.MapStrip());
    QVERIFY(viewport.top() <= map.top() && map.bottom() <= viewport.bottom());
    QVERIFY(InWindow(wb, across).top() > map.bottom());
    QVERIFY(InWindow(wb, wb.MapLegend()).bottom() <= viewport.bottom());
}

int main(int argc, char** argv)
{
    // The offscreen platform with a screen of that size, drawn as at 144 dpi. Its file is named
    // in the working folder: a platform argument ends at a colon, as a drive's name has one.
    QTemporaryFile config(QDir::current().filePath(QStringLiteral("small-screen-XXXXXX.json")));
    if (!config.open() ||
        config.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(kScreenWidth)
                         .arg(kScreenHeight)
                         .toUtf8()) < 0 ||
        !config.flush()) {
        qFatal("cannot write a screen's file in %s", qPrintable(QDir::currentPath()));
    }
    qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + QFileInfo(config).fileName()).toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    QApplication app(argc, argv);
    CSmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SmallScreenTest.moc"
