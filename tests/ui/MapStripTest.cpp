// The layout map as the user reads and works it: an axis that holds still while zoomed, one form of
// a range in its tooltip and the status line, the keyboard, and a colour per record type. (How few
// wheel notches reach a 128-byte record: WindowFitTest.)
#include <algorithm>
#include <memory>
#include <set>

#include <QApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/base/AddressRange.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapLegend.h"
#include "ui/MapPalette.h"
#include "ui/MapStatusLine.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

namespace {

// R200, the window's first platform: row 2 runs over both SYSINFO copies, at 0x3C000 and 0x3E000.
constexpr int kRow2Size = 0x40000;
const QString kSysInfo2Range = QStringLiteral("0x3E000–0x3E057");

std::size_t IndexOf(const CLayoutMapStrip& strip, MapBlockKind kind, const char* pszName)
{
    const std::vector<MapBlock>& blocks = strip.View().blocks;
    const auto it = std::find_if(blocks.begin(), blocks.end(),
                                 [&](const MapBlock& block) { return block.kind == kind && block.strName == pszName; });
    if (it == blocks.end()) {
        qFatal("no block %s on the map", pszName);
    }
    return static_cast<std::size_t>(it - blocks.begin());
}

void Wheel(QWidget& widget, const QPoint& at, int nNotches, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent wheel(at, widget.mapToGlobal(at), {}, QPoint(0, 120 * nNotches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
}

// A grabbed image holds device pixels: 1.5 of them to a point at 144 dpi.
QColor PixelAt(const QImage& image, int x, int y)
{
    const double dRatio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * dRatio), static_cast<int>(y * dRatio));
}

QString ToolTipAt(CLayoutMapStrip& strip, const QPoint& at)
{
    QHelpEvent help(QEvent::ToolTip, at, strip.mapToGlobal(at));
    QCoreApplication::sendEvent(&strip, &help);
    return QToolTip::text();
}

}  // namespace

class CMapStripTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void axisLabelsHoldStillAcrossRelayoutsAtOneZoom();
    void tooltipStatusLineAndWarningGiveARangeAlike();
    void keyboardTabsToTheMapStepsBlocksZoomsAndEditsTheRow();
    void eachRecordTypeHasItsOwnColourAndTheLegendListsThem();

private:
    CLayoutMapStrip& Map() { return m_pWb->MapStrip(); }

    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CWorkbench> m_pWb;
    std::unique_ptr<CModalAnswerer> m_pAnswerer;
};

// Rows 1 and 2 loaded through their open buttons, as the user does.
void CMapStripTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    m_pWb = std::make_unique<CWorkbench>(m_pDir->filePath(QStringLiteral("settings.ini")));
    m_pWb->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWb.get()));
    m_pAnswerer = std::make_unique<CModalAnswerer>();
    CCorvaDlg& dlg = m_pWb->Dialog();
    m_pAnswerer->QueueFile(MakeBinFile(*m_pDir, QStringLiteral("r1.bin"), 0x100, 1));
    Click(dlg, kRowOpenIds[0]);
    Click(dlg, IDC_BTN_ADD);
    m_pAnswerer->QueueFile(MakeBinFile(*m_pDir, QStringLiteral("r2.bin"), kRow2Size, 2));
    Click(dlg, kRowOpenIds[1]);
    QCOMPARE(m_pAnswerer->Messages(), QStringList());
    QCOMPARE(std::count_if(Map().View().blocks.begin(), Map().View().blocks.end(),
                           [](const MapBlock& block) { return block.kind == MapBlockKind::Record; }),
             2);
    // The file dialogs have come and gone: the keyboard is the window's again.
    m_pWb->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWb.get()));
}

void CMapStripTest::cleanup()
{
    QToolTip::hideText();
    m_pAnswerer.reset();
    m_pWb.reset();
}

// Zoomed and panned, the map is drawn again from the same rows many times and from rows changed
// outside the window: the axis keeps every label, text and place.
void CMapStripTest::axisLabelsHoldStillAcrossRelayoutsAtOneZoom()
{
    CLayoutMapStrip& strip = Map();
    const std::size_t nRecord = IndexOf(strip, MapBlockKind::Record, texts::kRecordSysInfo[1]);
    Wheel(strip, strip.BlockRect(nRecord).center() + QPoint(1, 0), 5);
    Wheel(strip, strip.rect().center(), -1, Qt::ShiftModifier);
    QVERIFY(strip.Scale().IsZoomed());
    const std::vector<CLayoutMapStrip::AxisLabel> labels = strip.AxisLabels();
    QVERIFY(labels.size() >= 3);

    for (int i = 0; i < 10; ++i) {
        strip.SetView(strip.View());
    }
    QVERIFY(strip.AxisLabels() == labels);
    // The user presses Enter in row 2's offset, unchanged: the window refreshes its map.
    PressKey(m_pWb->Dialog(), kRowOffsetIds[1], Qt::Key_Return);
    QVERIFY(strip.AxisLabels() == labels);
    // Row 1 shrinks, far left of the window.
    LayoutMapView changed = strip.View();
    changed.blocks.front().nEnd = 0x80;
    changed.blocks.insert(changed.blocks.begin() + 1, MapBlock{MapBlockKind::Fill, 0x80, 0x100, 0, {}, false});
    for (int i = 0; i < 10; ++i) {
        strip.SetView(changed);
    }
    QVERIFY(strip.AxisLabels() == labels);
}

// The window's three places that give a SYSINFO copy's range, the status line's warning, the
// tooltip and the line of the focused block, give it alike: first and last byte.
void CMapStripTest::tooltipStatusLineAndWarningGiveARangeAlike()
{
    CLayoutMapStrip& strip = Map();
    QVERIFY2(m_pWb->StatusText().contains(kSysInfo2Range), qPrintable(m_pWb->StatusText()));
    const std::size_t nRecord = IndexOf(strip, MapBlockKind::Record, texts::kRecordSysInfo[1]);
    const QString strTip = ToolTipAt(strip, strip.BlockRect(nRecord).center());
    QVERIFY2(strTip.contains(kSysInfo2Range), qPrintable(strTip));
    QVERIFY(strTip.contains(QStringLiteral("0x58")));

    strip.setFocus(Qt::TabFocusReason);
    QVERIFY(strip.FocusedBlock());
    for (std::size_t i = 0; i < strip.View().blocks.size() && strip.FocusedBlock() != &strip.View().blocks[nRecord]; ++i) {
        QTest::keyClick(&strip, Qt::Key_Right);
    }
    const QString strLine = m_pWb->MapStatus().FocusedBlockText();
    QVERIFY2(strLine.contains(kSysInfo2Range), qPrintable(strLine));
    QCOMPARE(strLine, CLayoutMapStrip::BlockLine(strip.View().blocks[nRecord]));

    // A row too: its last byte, not the one after it.
    const std::size_t nRow2 = IndexOf(strip, MapBlockKind::Row, "r2.bin");
    const QString strRowTip = ToolTipAt(strip, strip.BlockRect(nRow2).topLeft() + QPoint(4, strip.BlockRect(nRow2).height() - 3));
    QVERIFY2(strRowTip.contains(QStringLiteral("0x100–0x400FF")), qPrintable(strRowTip));
    QCOMPARE(QString::fromStdString(AddressRangeText(0x10, 0x10)), QStringLiteral("0x10 (0 字节)"));
}

// Tab reaches the map, marked by a frame; the arrows step blocks (Up and Down rows only), with the
// status line following; + and - zoom around the focused block; Enter goes to its row's offset.
void CMapStripTest::keyboardTabsToTheMapStepsBlocksZoomsAndEditsTheRow()
{
    CLayoutMapStrip& strip = Map();
    CCorvaDlg& dlg = m_pWb->Dialog();
    // The window's first focus stays in the dialog; the map comes after its controls.
    QVERIFY(QApplication::focusWidget() && dlg.isAncestorOf(QApplication::focusWidget()));
    const QImage unfocused = strip.grab().toImage();
    dlg.Control(kRowOffsetIds[1])->setFocus();
    int nTabs = 0;
    while (!strip.hasFocus() && nTabs < 100) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++nTabs;
    }
    QVERIFY2(strip.hasFocus(), "Tab never reaches the map");
    const QImage focused = strip.grab().toImage();
    const QPoint frame(0, strip.height() / 2);
    QCOMPARE(PixelAt(focused, frame.x(), frame.y()), strip.palette().color(QPalette::Highlight));
    QVERIFY(PixelAt(unfocused, frame.x(), frame.y()) != PixelAt(focused, frame.x(), frame.y()));
    // And Tab goes on from the map back into the dialog.
    QTest::keyClick(&strip, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() && dlg.isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(strip.hasFocus());

    const auto focusedName = [&] { return strip.FocusedBlock() ? strip.FocusedBlock()->strName : std::string("(none)"); };
    QCOMPARE(focusedName(), std::string("r1.bin"));
    QVERIFY(m_pWb->MapStatus().FocusedBlockText().startsWith(QStringLiteral("文件1: r1.bin")));
    QTest::keyClick(&strip, Qt::Key_Right);
    QCOMPARE(focusedName(), std::string("r2.bin"));
    QTest::keyClick(&strip, Qt::Key_Right);
    QCOMPARE(focusedName(), std::string(texts::kRecordSysInfo[0]));
    QVERIFY(m_pWb->MapStatus().FocusedBlockText().startsWith(QString::fromUtf8(texts::kRecordSysInfo[0])));
    QTest::keyClick(&strip, Qt::Key_Right);
    QTest::keyClick(&strip, Qt::Key_Right);  // the last block stays
    QCOMPARE(focusedName(), std::string(texts::kRecordSysInfo[1]));
    QTest::keyClick(&strip, Qt::Key_Left);
    QCOMPARE(focusedName(), std::string(texts::kRecordSysInfo[0]));
    // Up from a record goes to the row before it, Up again to row 1, Down back to row 2.
    QTest::keyClick(&strip, Qt::Key_Up);
    QCOMPARE(focusedName(), std::string("r2.bin"));
    QTest::keyClick(&strip, Qt::Key_Up);
    QCOMPARE(focusedName(), std::string("r1.bin"));
    QTest::keyClick(&strip, Qt::Key_Down);
    QCOMPARE(focusedName(), std::string("r2.bin"));

    // + halves the window around the focused row, - widens it again, 0 shows it all.
    const std::uint64_t nWhole = strip.Scale().ViewEnd() - strip.Scale().ViewStart();
    QTest::keyClick(&strip, Qt::Key_Plus);
    QVERIFY(strip.Scale().IsZoomed());
    QVERIFY(std::abs(static_cast<double>(strip.Scale().ViewEnd() - strip.Scale().ViewStart()) - nWhole / 2.0) <= 2.0);
    QTest::keyClick(&strip, Qt::Key_Equal);
    QVERIFY(std::abs(static_cast<double>(strip.Scale().ViewEnd() - strip.Scale().ViewStart()) - nWhole / 4.0) <= 2.0);
    QVERIFY(!strip.BlockRect(IndexOf(strip, MapBlockKind::Row, "r2.bin")).isEmpty());
    // Stepping to a block outside the zoomed window brings it into view.
    QTest::keyClick(&strip, Qt::Key_End);
    QCOMPARE(focusedName(), std::string(texts::kRecordSysInfo[1]));
    QVERIFY(!strip.BlockRect(IndexOf(strip, MapBlockKind::Record, texts::kRecordSysInfo[1])).isEmpty());
    QTest::keyClick(&strip, Qt::Key_Minus);
    QVERIFY(std::abs(static_cast<double>(strip.Scale().ViewEnd() - strip.Scale().ViewStart()) - nWhole / 2.0) <= 2.0);
    QTest::keyClick(&strip, Qt::Key_0);
    QVERIFY(!strip.Scale().IsZoomed());

    // Enter on a record goes to the row it lies on; on a row, to that row. Leaving the map leaves
    // the status line to its own text.
    QTest::keyClick(&strip, Qt::Key_Return);
    QCOMPARE(m_pWb->focusWidget(), dlg.Control(kRowOffsetIds[1]));
    QVERIFY(m_pWb->MapStatus().FocusedBlockText().isEmpty());
    strip.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&strip, Qt::Key_Home);
    QTest::keyClick(&strip, Qt::Key_Enter);
    QCOMPARE(m_pWb->focusWidget(), dlg.Control(kRowOffsetIds[0]));
}

// Every record type on one map, each in its own colour as the legend gives it; no two of the
// map's colours alike.
void CMapStripTest::eachRecordTypeHasItsOwnColourAndTheLegendListsThem()
{
    const std::vector<std::pair<RecordKind, const char*>> kinds = {
        {RecordKind::ImageHeader, texts::kMapLegendHeader},      {RecordKind::FileTable, texts::kMapLegendHeader},
        {RecordKind::SysInfoRecord, texts::kMapLegendSysInfoRecord}, {RecordKind::SysInfoBlock, texts::kMapLegendSysInfoBlock},
        {RecordKind::LoaderHeader, texts::kMapLegendLoaderHeader}, {RecordKind::BurnImageHeader, texts::kMapLegendBurnImage},
        {RecordKind::ImageChecksum, texts::kMapChecksum},
    };
    LayoutMapView view;
    view.nImageLength = 0x1000 * kinds.size();
    view.blocks.push_back({MapBlockKind::Fill, 0, view.nImageLength, 0, {}, false});
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const bool bChecksum = kinds[i].first == RecordKind::ImageChecksum;
        MapBlock block{bChecksum ? MapBlockKind::Checksum : MapBlockKind::Record, 0x1000 * i, 0x1000 * i + 0x800, 0, "r", false};
        block.record = kinds[i].first;
        view.blocks.push_back(block);
    }
    CLayoutMapStrip strip;
    strip.resize(700, strip.height());
    strip.SetView(view);
    const QImage image = strip.grab().toImage();

    std::vector<CLayoutMapStrip::LegendEntry> legend = CLayoutMapStrip::Legend(false);
    const auto legendColor = [&](const char* pszName) {
        const auto it = std::find_if(legend.begin(), legend.end(),
                                     [&](const CLayoutMapStrip::LegendEntry& entry) { return entry.strText == QString::fromUtf8(pszName); });
        return it == legend.end() ? QColor() : it->brush.color();
    };
    std::set<QRgb> recordColours;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const QRect drawn = strip.BlockRect(i + 1);
        const QColor painted = PixelAt(image, drawn.center().x(), drawn.top() + 1);
        QCOMPARE(painted, legendColor(kinds[i].second));
        recordColours.insert(painted.rgb());
    }
    QCOMPARE(recordColours.size(), kinds.size() - 1);  // the header and the file table share one

    // The legend is the map's colours, each once: rows, overlaps, fill and records.
    std::set<QRgb> legendColours;
    for (const CLayoutMapStrip::LegendEntry& entry : legend) {
        legendColours.insert(entry.brush.color().rgb());
    }
    QCOMPARE(legendColours.size(), legend.size());
    QCOMPARE(legendColor(texts::kMapLegendRow), CLayoutMapStrip::RowColor(false));
    QCOMPARE(legendColor(texts::kMapLegendOverlap), CLayoutMapStrip::RowColor(true));
    QCOMPARE(legendColor(texts::kMapFill), PixelAt(image, strip.BlockRect(0).right() - 2, strip.BlockRect(0).bottom() - 1));
    // A compared image adds its marks.
    QCOMPARE(CLayoutMapStrip::Legend(true).size(), legend.size() + 2);

    // Twelve entries are wider than a small screen at 150 %: the legend wraps rather than widen the
    // dialog it is in, and draws every entry within its width.
    CMapLegend wide(nullptr, CLayoutMapStrip::Legend(true));
    const int nOneLine = wide.sizeHint().height();
    const int nNarrow = wide.OneLineWidth() / 3;
    QVERIFY(wide.minimumSizeHint().width() <= nNarrow);
    QVERIFY(wide.heightForWidth(nNarrow) >= 3 * nOneLine);
    QCOMPARE(wide.heightForWidth(wide.OneLineWidth()), nOneLine);
    wide.resize(nNarrow, wide.heightForWidth(nNarrow));
    const QImage drawn = wide.grab().toImage();
    const QColor ground = wide.palette().color(QPalette::Window);
    bool bLastLineInked = false;
    for (int x = 0; x < wide.width() && !bLastLineInked; ++x) {
        bLastLineInked = PixelAt(drawn, x, wide.height() - nOneLine / 2) != ground;
    }
    QVERIFY(bLastLineInked);
}

QTEST_MAIN(CMapStripTest)
#include "MapStripTest.moc"
