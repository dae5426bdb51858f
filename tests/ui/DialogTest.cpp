#include <algorithm>
#include <set>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

#include "UiFixtures.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogTemplate.h"
#include "ui/CorvaDlg.h"
#include "ui/DialogFont.h"
#include "ui/ListEdit.h"

using namespace corva;
using corva::uitest::Text;

namespace {

const std::set<int> kKeyFields = {1026, 1030, 1032, 1034, 1036, 1038, 1040, 1042, 1053, 1054, 1061};
const std::set<int> kReadOnlyFields = {1002, 1003, 1004, 1005, 1017, 1044, 1045, 1046, 1047,
                                       1027, 1031, 1033, 1035, 1037, 1039, 1041, 1043};
const std::set<int> kCentredFields = {1026, 1030, 1032, 1034, 1036, 1038, 1040, 1042, 1053, 1054, 1061,
                                      1027, 1031, 1033, 1035, 1037, 1039, 1041, 1043};

bool IsRowControlOfRows2To8(int nId)
{
    for (const auto& ids : {kRowLabelIds, kRowOffsetIds, kRowSizeIds, kRowPathIds, kRowOpenIds}) {
        if (std::find(ids.begin() + 1, ids.end(), nId) != ids.end()) {
            return true;
        }
    }
    return false;
}

QStringList Items(const QComboBox* pCombo)
{
    QStringList items;
    for (int i = 0; i < pCombo->count(); ++i) {
        items << pCombo->itemText(i);
    }
    return items;
}

// Whether the dialog is drawn in the template's face or a Ming face of its metrics.
bool UsesTemplateMetrics(const CCorvaDlg& dlg)
{
    const QString strFamily = QFontInfo(dlg.font()).family();
    return strFamily == QStringLiteral("新宋体") || strFamily == QStringLiteral("NSimSun") ||
           strFamily == QString::fromUtf8(corva::kMingFace);
}

}  // namespace

class CDialogTest : public QObject {
    Q_OBJECT

private slots:
    void windowIsAFixedDialogWithCloseBoxOnly();
    void fontHasEveryGlyphOfTheTexts();
    void widgetsFollowTheTemplate();
    void textsFitTheirControls();
    void startStateOfEveryControl();
    void dialogUnitsMapCornersWithRounding_data();
    void dialogUnitsMapCornersWithRounding();
};

void CDialogTest::windowIsAFixedDialogWithCloseBoxOnly()
{
    CCorvaDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("QRX417K 烧录文件合并工具 V3.9"));
    const Qt::WindowFlags flags = dlg.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    QCOMPARE(dlg.size(), dlg.Units().MapSize(545, 218));

    const QList<QSize> sizes = dlg.windowIcon().availableSizes();
    for (int nSize : {16, 32, 48}) {
        QVERIFY2(sizes.contains(QSize(nSize, nSize)), qPrintable(QString::number(nSize)));
    }
}

void CDialogTest::fontHasEveryGlyphOfTheTexts()
{
    CCorvaDlg dlg;
    QCOMPARE(dlg.font().pointSize(), 11);
    // The size that shows is in pixels at the screen's resolution. Some platforms resolve a font in
    // pixels only and report no point size back (-1); where one is reported it must be the template's.
    const QFontInfo info(dlg.font());
    QCOMPARE(info.pixelSize(), qRound(11 * dlg.logicalDpiY() / 72.0));
    if (info.pointSize() != -1) {
        QCOMPARE(info.pointSize(), 11);
    }
    // The template's face, or a Ming face of its metrics (the set-up installs one, and the window
    // takes it but on Windows): Latin half as wide as an ideograph, a line as high as one. The
    // dialog's units, and so its size, follow. Or else a Noto face.
    const bool bMing = UsesTemplateMetrics(dlg);
    QVERIFY2(bMing || info.family().startsWith(QStringLiteral("Noto ")), qPrintable(info.family()));
    if (QFontDatabase::hasFamily(QString::fromUtf8(kMingFace)) && QSysInfo::productType() != QLatin1String("windows")) {
        QVERIFY2(bMing, qPrintable(info.family()));
    }
    if (bMing) {
        const QFontMetrics metrics(dlg.font());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("偏")), info.pixelSize());
        QCOMPARE(dlg.Units().BaseX(), (info.pixelSize() + 1) / 2);
        QCOMPARE(dlg.Units().BaseY(), info.pixelSize());
    }

    // The face itself must have the glyphs: a fallback per character would mix faces in a label.
    const QFontMetrics fm(dlg.font());
    QString strAll = dlg.windowTitle() + QStringLiteral("偏移修改, 按Enter键确认对齐已设置输出文件:");
    for (QWidget* pWidget : dlg.TemplateWidgets()) {
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
            strAll += pLabel->text();
        } else if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) {
            strAll += pButton->text();
        }
    }
    for (const uint ch : strAll.toUcs4()) {
        QVERIFY2(fm.inFontUcs4(ch), qPrintable(QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1)));
    }
}

void CDialogTest::widgetsFollowTheTemplate()
{
    CCorvaDlg dlg;
    const DialogTemplate& tpl = CorvaDialogTemplate();
    const std::vector<QWidget*>& widgets = dlg.TemplateWidgets();
    QCOMPARE(widgets.size(), tpl.controls.size());

    QWidget* pChain = &dlg;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const ControlTemplate& ctl = tpl.controls[i];
        QWidget* pWidget = widgets[i];
        const QString strWhere = QStringLiteral("control %1 (#%2)").arg(ctl.nId).arg(i);
        if (ctl.nId != IDC_STATIC) {
            QCOMPARE(dlg.Control(ctl.nId), pWidget);
        }

        const QString strText = QString::fromUtf8(ctl.pszText);
        switch (ctl.kind) {
        case ControlKind::PushButton: {
            auto* pButton = qobject_cast<QPushButton*>(pWidget);
            QVERIFY2(pButton, qPrintable(strWhere));
            QCOMPARE(pButton->text(), strText);
            break;
        }
        case ControlKind::Label: {
            auto* pLabel = qobject_cast<QLabel*>(pWidget);
            QVERIFY2(pLabel, qPrintable(strWhere));
            QCOMPARE(pLabel->text(), strText);
            const Qt::Alignment horizontal = pLabel->alignment() & Qt::AlignHorizontal_Mask;
            const Qt::Alignment expected = (ctl.nStyle & kAlignRight)    ? Qt::AlignRight
                                           : (ctl.nStyle & kAlignCenter) ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft;
            QVERIFY2(horizontal == expected, qPrintable(strWhere));
            break;
        }
        case ControlKind::Edit: {
            auto* pEdit = qobject_cast<QLineEdit*>(pWidget);
            QVERIFY2(pEdit, qPrintable(strWhere));
            QCOMPARE(qobject_cast<CListEdit*>(pWidget) != nullptr, kKeyFields.count(ctl.nId) == 1);
            QCOMPARE(pEdit->isReadOnly(), kReadOnlyFields.count(ctl.nId) == 1);
            QCOMPARE((pEdit->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter,
                     kCentredFields.count(ctl.nId) == 1);
            break;
        }
        case ControlKind::ComboBox: {
            auto* pCombo = qobject_cast<QComboBox*>(pWidget);
            QVERIFY2(pCombo, qPrintable(strWhere));
            QVERIFY(!pCombo->isEditable());
            break;
        }
        }

        const QRect expected = dlg.Units().MapRect(ctl.x, ctl.y, ctl.cx, ctl.cy);
        QCOMPARE(pWidget->pos(), expected.topLeft());
        QCOMPARE(pWidget->width(), expected.width());
        if (ctl.kind != ControlKind::ComboBox) {
            QCOMPARE(pWidget->height(), expected.height());
        }
        QVERIFY2(dlg.rect().contains(pWidget->geometry()), qPrintable(strWhere));

        // The focus chain, which is the tab order, follows the template.
        do {
            pChain = pChain->nextInFocusChain();
        } while (std::find(widgets.begin(), widgets.end(), pChain) == widgets.end() && pChain != &dlg);
        QVERIFY2(pChain == pWidget, qPrintable(strWhere));
    }
}

void CDialogTest::textsFitTheirControls()
{
    CCorvaDlg dlg;
    const QFontMetrics fm(dlg.font());
    // Label 1052's own text and the status it shows during the alignment pause are an ideograph
    // wider than its 35 units in the template's face; they run on to the label's edge on its one
    // line, the words before their last character whole. A Noto face, wider in its Latin letters
    // and so in its units, fits them whole.
    const QLabel* pOutputLabel = qobject_cast<QLabel*>(dlg.Control(IDC_LABEL_OUTPUT));
    const bool bMing = UsesTemplateMetrics(dlg);
    for (const QString& strText : {QStringLiteral("输出文件："), QStringLiteral("对齐已设置")}) {
        QCOMPARE(fm.horizontalAdvance(strText) > pOutputLabel->width(), bMing);
        QVERIFY2(fm.horizontalAdvance(strText.chopped(1)) <= pOutputLabel->width(), qPrintable(strText));
    }
    QVERIFY(fm.horizontalAdvance(QStringLiteral("输出文件:")) <= pOutputLabel->width());
    QVERIFY(!pOutputLabel->wordWrap());
    for (QWidget* pWidget : dlg.TemplateWidgets()) {
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
            // Two-line labels wrap; every line, of the font's height, must fit the template's height.
            const QRect needed = fm.boundingRect(QRect(0, 0, pLabel->width(), 1000), Qt::TextWordWrap, pLabel->text());
            const int nLines = qRound(static_cast<double>(needed.height()) / fm.lineSpacing());
            const bool bRunsOn = bMing && pLabel == pOutputLabel;
            QVERIFY2(nLines * fm.height() <= pLabel->height() || bRunsOn, qPrintable(pLabel->text()));
            QVERIFY2(needed.width() <= pLabel->width() || bRunsOn, qPrintable(pLabel->text()));
            QCOMPARE(pLabel->wordWrap(), pLabel->height() >= 2 * fm.height());
        } else if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) {
            QVERIFY2(fm.horizontalAdvance(pButton->text()) < pButton->width(), qPrintable(pButton->text()));
            QVERIFY2(fm.height() < pButton->height(), qPrintable(pButton->text()));
        }
    }
    // The hint that the offset heading shows while an offset is typed.
    auto* pHeading = qobject_cast<QLabel*>(dlg.Control(IDC_LABEL_OFFSET));
    QVERIFY(fm.horizontalAdvance(QStringLiteral("偏移修改, 按Enter键确认")) <= pHeading->width());
    // An offset shifted by the refresh timer stays inside its field.
    auto* pOffset = qobject_cast<QLineEdit*>(dlg.Control(1026));
    QVERIFY(fm.horizontalAdvance(QStringLiteral("         0xFFFFFFFF")) < pOffset->contentsRect().width());
}

void CDialogTest::startStateOfEveryControl()
{
    CCorvaDlg dlg;
    for (const ControlTemplate& ctl : CorvaDialogTemplate().controls) {
        if (ctl.nId == IDC_STATIC) {
            continue;
        }
        const QString strWhere = QStringLiteral("control %1").arg(ctl.nId);
        QWidget* pWidget = dlg.Control(ctl.nId);
        QVERIFY2(pWidget->isVisibleTo(&dlg) == !IsRowControlOfRows2To8(ctl.nId), qPrintable(strWhere));
        // Only the fastboot import and the packing mode start disabled; this also shows that the
        // initial selections ran no selection handler (the mode handler would enable 1062).
        const bool bDisabled = ctl.nId == 1062 || ctl.nId == 1063;
        QVERIFY2(pWidget->isEnabled() == !bDisabled, qPrintable(strWhere));

        QString strExpected = QString::fromUtf8(ctl.pszText);
        if (ctl.nId == IDC_EDIT_ALIGN) {
            strExpected = QStringLiteral("8");
        } else if (ctl.nId == IDC_COMBO_PLATFORM) {
            strExpected = QStringLiteral("417K(R200)");
        } else if (ctl.nId == IDC_COMBO_PACKMODE) {
            strExpected = QStringLiteral("Normal");
        }
        QVERIFY2(Text(dlg, ctl.nId) == strExpected, qPrintable(strWhere + QStringLiteral(": ") + Text(dlg, ctl.nId)));
    }

    auto* pPlatform = qobject_cast<QComboBox*>(dlg.Control(IDC_COMBO_PLATFORM));
    QCOMPARE(Items(pPlatform), QStringList({"417K(R200)", "417KR220", "417KR260"}));
    QCOMPARE(pPlatform->currentIndex(), 0);
    auto* pMode = qobject_cast<QComboBox*>(dlg.Control(IDC_COMBO_PACKMODE));
    QCOMPARE(Items(pMode), QStringList({"Normal", "MCU Only", "CPU Only"}));
    QCOMPARE(pMode->currentIndex(), 0);

    const MergeState& st = dlg.Logic().State();
    QCOMPARE(st.m_nAlign, 8U);
    QCOMPARE(st.FileCount(), 1);
}

void CDialogTest::dialogUnitsMapCornersWithRounding_data()
{
    QTest::addColumn<int>("nBaseX");
    QTest::addColumn<int>("nBaseY");
    QTest::addColumn<QRect>("dialogUnits");
    QTest::addColumn<QRect>("pixels");

    QTest::newRow("exact quarters and eighths") << 8 << 16 << QRect(500, 60, 24, 14) << QRect(1000, 120, 48, 28);
    // 545 * 9 / 4 = 1226.25, 218 * 21 / 8 = 572.25: round down.
    QTest::newRow("dialog size") << 9 << 21 << QRect(0, 0, 545, 218) << QRect(0, 0, 1226, 572);
    // 1 * 9 / 4 = 2.25 -> 2 and 2 * 9 / 4 = 4.5 -> 5: the width is 3, not 9 / 4 rounded.
    QTest::newRow("corners rounded apart") << 9 << 21 << QRect(1, 4, 1, 4) << QRect(2, 11, 3, 10);
    QTest::newRow("halves round up") << 6 << 12 << QRect(1, 1, 2, 2) << QRect(2, 2, 3, 3);
}

void CDialogTest::dialogUnitsMapCornersWithRounding()
{
    QFETCH(int, nBaseX);
    QFETCH(int, nBaseY);
    QFETCH(QRect, dialogUnits);
    QFETCH(QRect, pixels);
    const CDialogUnits units(nBaseX, nBaseY);
    QCOMPARE(units.MapRect(dialogUnits.x(), dialogUnits.y(), dialogUnits.width(), dialogUnits.height()), pixels);
    if (dialogUnits.topLeft().isNull()) {
        QCOMPARE(units.MapSize(dialogUnits.width(), dialogUnits.height()), pixels.size());
    }
}

QTEST_MAIN(CDialogTest)
#include "DialogTest.moc"
