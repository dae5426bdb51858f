#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"

using namespace corva;
using namespace corva::uitest;

namespace {

// The offset label shows one of these two texts, so the tests read it to tell whether an offset
// edit is waiting to be committed.
const QString kOffsetHeading = QStringLiteral("偏移");
const QString kOffsetEditing = QStringLiteral("偏移修改, 按Enter键确认");
const QString kRowOrder = QStringLiteral("请按顺序添加文件\n");

// Most tests never show the dialog, and isVisible() is false for every child of a hidden window.
// isVisibleTo asks instead whether the control would appear if the dialog were shown.
bool Visible(const CCorvaDlg& dlg, int nId)
{
    return dlg.Control(nId)->isVisibleTo(&dlg);
}

bool Enabled(const CCorvaDlg& dlg, int nId)
{
    return dlg.Control(nId)->isEnabled();
}

// Ctrl+A comes first so that the typed text replaces what the field holds; otherwise it would be
// inserted into the old value, as in an offset field that already reads 0x00002000.
void SelectAllAndType(CCorvaDlg& dlg, int nId, const QString& strText)
{
    QWidget* pField = dlg.Control(nId);
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, strText);
}

// The dialog with a log of the key reports its fields post.
class CReportLoggingDlg : public CCorvaDlg {
public:
    // Pairs of control ID and key code in posting order. The code is 13 for either Enter key and 0
    // for the other keys the tests send.
    QList<QPair<int, int>> reports;

    // Logs at the moment of posting, before the event loop runs, so a test can compare the list
    // straight after the key event. It then forwards to the base class, so the reports still take
    // effect.
    void PostEditKey(int nId, int nKey) override
    {
        reports.append({nId, nKey});
        CCorvaDlg::PostEditKey(nId, nKey);
    }
};

}  // namespace

class CWiringTest : public QObject {
    Q_OBJECT

private slots:
    void addAndDeleteShowAndHideRows();
    void openButtonsRunTheirRowsLoad_data();
    void openButtonsRunTheirRowsLoad();
    void fastbootButtonRunsTheImport();
    void combosRunTheirHandlersOnUserChoice_data();
    void combosRunTheirHandlersOnUserChoice();
    void keysAreReportedPerField_data();
    void keysAreReportedPerField();
    void reportRunsAfterTheFieldTookTheKey();
    void enterInOffsetFieldCommitsAfterTheKey();
    void alignmentIsStoredAsTypedAndCheckedOnEnter();
    void sysInfoFieldsActThroughTheirTextOnly();
    void escapeAndEnterNeitherCloseNorPress();
    void closeButtonEndsTheModalDialog();
};

// Add must reveal one row and no more: 1020 has to stay hidden after a single click. Delete takes
// the same five controls away again, and 1018 has to survive it.
void CWiringTest::addAndDeleteShowAndHideRows()
{
    CCorvaDlg dlg;
    Click(dlg, IDC_BTN_ADD);
    for (int nId : {1019, 1030, 1031, 1003, 1001}) {
        QVERIFY2(Visible(dlg, nId), qPrintable(QString::number(nId)));
    }
    QVERIFY(!Visible(dlg, 1020));
    Click(dlg, IDC_BTN_DELETE);
    for (int nId : {1019, 1030, 1031, 1003, 1001}) {
        QVERIFY2(!Visible(dlg, nId), qPrintable(QString::number(nId)));
    }
    QVERIFY(Visible(dlg, 1018));
}

void CWiringTest::openButtonsRunTheirRowsLoad_data()
{
    QTest::addColumn<int>("nRow");
    for (int nRow = 1; nRow <= kMaxRows; ++nRow) {
        QTest::addRow("row %d", nRow) << nRow;
    }
}

void CWiringTest::openButtonsRunTheirRowsLoad()
{
    QFETCH(int, nRow);
    CCorvaDlg dlg;
    CModalAnswerer answerer;
    for (int i = 1; i < nRow; ++i) {
        Click(dlg, IDC_BTN_ADD);
    }
    answerer.QueueCancel();
    Click(dlg, kRowOpenIds[static_cast<std::size_t>(nRow - 1)]);

    QCOMPARE(answerer.AllSeen().size(), 1);
    const CModalAnswerer::Seen& seen = answerer.AllSeen().constFirst();
    if (nRow == 1) {
        // Row 1 on R200 proposes "spildr", in a dialog that lists .bin files first, and HEX,
        // S-record and ELF files as its second choice.
        QCOMPARE(seen.kind, CModalAnswerer::Kind::OpenFile);
        QCOMPARE(seen.strText, QStringLiteral("spildr"));
        QCOMPARE(seen.nameFilters,
                 QStringList({"(*.bin)", "HEX、S-record 或 ELF 文件 (*.hex *.ihex *.srec *.s19 *.s28 *.s37 *.mot *.elf *.axf *.out)"}));
        QCOMPARE(seen.strDefaultSuffix, QStringLiteral("bin"));
    } else {
        // A later row with row 1 empty: the row-order check of that row's load.
        QCOMPARE(seen.kind, CModalAnswerer::Kind::Message);
        QCOMPARE(seen.strText, kRowOrder);
    }
}

// Index 2 is R260, which enables the button. That is checked before the click, since a disabled
// button ignores clicks and the failure would look like a missing message. With no row filled, the
// import stops at the row-order check.
void CWiringTest::fastbootButtonRunsTheImport()
{
    CCorvaDlg dlg;
    CModalAnswerer answerer;
    QVERIFY(ChooseItem(dlg, IDC_COMBO_PLATFORM, 2));
    QVERIFY(Enabled(dlg, IDC_BTN_FASTBOOT));
    Click(dlg, IDC_BTN_FASTBOOT);
    QCOMPARE(answerer.Messages(), QStringList({kRowOrder}));
}

// On R260 the mode decides which parts are usable: mode 1 turns the SYSINFO fields off, and mode 2
// turns the fastboot button off instead. R220 has neither of them, nor a choice of mode.
void CWiringTest::combosRunTheirHandlersOnUserChoice_data()
{
    QTest::addColumn<int>("nPlatform");
    QTest::addColumn<int>("nMode");  // -1: left as it is
    QTest::addColumn<bool>("bSysInfo");
    QTest::addColumn<bool>("bFastboot");
    QTest::addColumn<bool>("bModeCombo");

    QTest::newRow("R220") << 1 << -1 << false << false << false;
    QTest::newRow("R260 Normal") << 2 << -1 << true << true << true;
    QTest::newRow("R260 MCU Only") << 2 << 1 << false << true << true;
    QTest::newRow("R260 CPU Only") << 2 << 2 << true << false << true;
}

void CWiringTest::combosRunTheirHandlersOnUserChoice()
{
    QFETCH(int, nPlatform);
    QFETCH(int, nMode);
    QFETCH(bool, bSysInfo);
    QFETCH(bool, bFastboot);
    QFETCH(bool, bModeCombo);

    CCorvaDlg dlg;
    // The platform has to be chosen before the mode, because the mode combo is disabled on R200,
    // where the dialog starts.
    QVERIFY(ChooseItem(dlg, IDC_COMBO_PLATFORM, nPlatform));
    if (nMode >= 0) {
        QVERIFY(ChooseItem(dlg, IDC_COMBO_PACKMODE, nMode));
    }
    QCOMPARE(Enabled(dlg, IDC_EDIT_SYSINFO_ADDR), bSysInfo);
    QCOMPARE(Enabled(dlg, IDC_EDIT_SYSINFO_GAP), bSysInfo);
    QCOMPARE(Enabled(dlg, IDC_BTN_FASTBOOT), bFastboot);
    QCOMPARE(Enabled(dlg, IDC_COMBO_PACKMODE), bModeCombo);

    // Back to R200: its row of the platform table.
    QVERIFY(ChooseItem(dlg, IDC_COMBO_PLATFORM, 0));
    // Checked after each case, so a state left over from any platform or mode would show here,
    // such as SYSINFO fields still off after R260 MCU Only.
    QVERIFY(Enabled(dlg, IDC_EDIT_SYSINFO_ADDR));
    QVERIFY(!Enabled(dlg, IDC_BTN_FASTBOOT));
    QVERIFY(!Enabled(dlg, IDC_COMBO_PACKMODE));
}

using KeyReports = QList<QPair<int, int>>;

void CWiringTest::keysAreReportedPerField_data()
{
    QTest::addColumn<int>("nId");
    QTest::addColumn<int>("nQtKey");
    QTest::addColumn<KeyReports>("expected");

    const int nRow3 = kRowOffsetIds[2];
    QTest::newRow("digit in an offset field") << nRow3 << int(Qt::Key_1) << KeyReports{{nRow3, 0}};
    QTest::newRow("Enter in an offset field") << nRow3 << int(Qt::Key_Return) << KeyReports{{nRow3, 13}};
    QTest::newRow("keypad Enter") << nRow3 << int(Qt::Key_Enter) << KeyReports{{nRow3, 13}};
    // Keys that type nothing are key-downs too, but for the dialog's own navigation keys, which
    // never reach the field, and a modifier pressed alone.
    QTest::newRow("Escape in an offset field") << nRow3 << int(Qt::Key_Escape) << KeyReports{{nRow3, 0}};
    QTest::newRow("Delete in an offset field") << nRow3 << int(Qt::Key_Delete) << KeyReports{{nRow3, 0}};
    QTest::newRow("Tab in an offset field") << nRow3 << int(Qt::Key_Tab) << KeyReports{};
    QTest::newRow("Shift+Tab in an offset field") << nRow3 << int(Qt::Key_Backtab) << KeyReports{};
    QTest::newRow("Shift alone in an offset field") << nRow3 << int(Qt::Key_Shift) << KeyReports{};
    QTest::newRow("Ctrl alone in an offset field") << nRow3 << int(Qt::Key_Control) << KeyReports{};
    QTest::newRow("Tab in the SYSINFO address") << int(IDC_EDIT_SYSINFO_ADDR) << int(Qt::Key_Tab) << KeyReports{};
    QTest::newRow("digit in the alignment field") << int(IDC_EDIT_ALIGN) << int(Qt::Key_1) << KeyReports{};
    QTest::newRow("Enter in the alignment field")
        << int(IDC_EDIT_ALIGN) << int(Qt::Key_Return) << KeyReports{{IDC_EDIT_ALIGN, 13}};
    QTest::newRow("digit in the SYSINFO address")
        << int(IDC_EDIT_SYSINFO_ADDR) << int(Qt::Key_1) << KeyReports{{IDC_EDIT_SYSINFO_ADDR, 0}};
    QTest::newRow("Enter in the SYSINFO interval")
        << int(IDC_EDIT_SYSINFO_GAP) << int(Qt::Key_Return) << KeyReports{{IDC_EDIT_SYSINFO_GAP, 13}};
    QTest::newRow("path field") << kRowPathIds[0] << int(Qt::Key_Return) << KeyReports{};
    QTest::newRow("size field") << kRowSizeIds[0] << int(Qt::Key_1) << KeyReports{};
    QTest::newRow("output path field") << int(IDC_EDIT_OUTPUT_PATH) << int(Qt::Key_1) << KeyReports{};
}

void CWiringTest::keysAreReportedPerField()
{
    QFETCH(int, nId);
    QFETCH(int, nQtKey);
    QFETCH(KeyReports, expected);

    CReportLoggingDlg dlg;
    for (int i = 0; i < 2; ++i) {
        Click(dlg, IDC_BTN_ADD);  // shows row 3
    }
    PressKey(dlg, nId, static_cast<Qt::Key>(nQtKey));
    // Compared before any event processing: the log is filled when a report is posted, not when it
    // runs.
    QCOMPARE(dlg.reports, expected);

    // A held key: every auto-repeated key-down is reported again.
    dlg.reports.clear();
    QWidget* pField = dlg.Control(nId);
    for (int i = 0; i < 3; ++i) {
        // Built by hand to set the auto-repeat flag, the last argument. The text is empty, so the
        // report has to follow from the key code alone.
        QKeyEvent repeat(QEvent::KeyPress, nQtKey, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(pField, &repeat);
    }
    // Three repeats give the expected list three times over: Enter in row 3 logs {nRow3, 13}
    // thrice, while a field that reports nothing still logs an empty list.
    QCOMPARE(dlg.reports, expected + expected + expected);
    QCoreApplication::processEvents();  // the reports run without fault
}

void CWiringTest::reportRunsAfterTheFieldTookTheKey()
{
    CCorvaDlg dlg;
    TypeInto(dlg, kRowOffsetIds[0], QStringLiteral("1"));
    // The field has the key; the report waits in the event queue.
    QCOMPARE(Text(dlg, kRowOffsetIds[0]), QStringLiteral("1"));
    // If the report ran inside the key event, the heading would already have changed here. The
    // same check after processEvents proves that it does run.
    QCOMPARE(Text(dlg, IDC_LABEL_OFFSET), kOffsetHeading);
    QCoreApplication::processEvents();
    QCOMPARE(Text(dlg, IDC_LABEL_OFFSET), kOffsetEditing);
}

void CWiringTest::enterInOffsetFieldCommitsAfterTheKey()
{
    CCorvaDlg dlg;
    TypeInto(dlg, kRowOffsetIds[0], QStringLiteral("0x2000"));
    PressKey(dlg, kRowOffsetIds[0], Qt::Key_Return);
    QCOMPARE(Text(dlg, kRowOffsetIds[0]), QStringLiteral("0x2000"));  // not committed yet
    QCoreApplication::processEvents();
    // The commit rewrites the field as eight hexadecimal digits, so 0x2000 becomes 0x00002000, and
    // stores the number in entry 0, which belongs to row 1.
    QCOMPARE(Text(dlg, kRowOffsetIds[0]), QStringLiteral("0x00002000"));
    QCOMPARE(Text(dlg, IDC_LABEL_OFFSET), kOffsetHeading);
    QCOMPARE(dlg.Logic().State().Entry(0).dwOffset, 0x2000U);

    // The keypad's Enter commits too; a rejected offset brings the stored one back.
    CModalAnswerer answerer;
    // 0x2004 leaves a remainder of 4 when divided by 8, so it is rejected with a message.
    // QTRY_COMPARE keeps the event loop turning while that message is shown and answered.
    SelectAllAndType(dlg, kRowOffsetIds[0], QStringLiteral("0x2004"));
    PressKey(dlg, kRowOffsetIds[0], Qt::Key_Enter);
    QTRY_COMPARE(Text(dlg, kRowOffsetIds[0]), QStringLiteral("0x00002000"));
    QCOMPARE(answerer.Messages(), QStringList({QStringLiteral("偏移地址不为8的倍数, 例0x2008,0x2010")}));
}

void CWiringTest::alignmentIsStoredAsTypedAndCheckedOnEnter()
{
    CCorvaDlg dlg;
    CModalAnswerer answerer;
    SelectAllAndType(dlg, IDC_EDIT_ALIGN, QStringLiteral("6"));
    // Gives posted reports their chance to run, so the empty message list below means that typing
    // alone triggers no check.
    QCoreApplication::processEvents();
    QCOMPARE(Text(dlg, IDC_LABEL_OFFSET), kOffsetHeading);
    QCOMPARE(dlg.Logic().State().m_nAlign, 6U);  // stored as typed, through the change report
    QVERIFY(answerer.Messages().isEmpty());

    PressKey(dlg, IDC_EDIT_ALIGN, Qt::Key_Return);
    QTRY_COMPARE(answerer.Messages(),
                 QStringList({QStringLiteral("请输入正确的对齐数值, 仅支持:4 8 16 32 64 128 256 512 1024 2048 4096")}));
    QVERIFY(answerer.AllSeen().constFirst().bOkOnly);
    // Unlike a rejected offset, a rejected alignment is left in the field as typed.
    QCOMPARE(Text(dlg, IDC_EDIT_ALIGN), QStringLiteral("6"));
}

// The interval is typed without Enter and is stored all the same, so the value travels with the
// text change. The key reports of these fields must not switch the offset heading either.
void CWiringTest::sysInfoFieldsActThroughTheirTextOnly()
{
    CCorvaDlg dlg;
    TypeInto(dlg, IDC_EDIT_SYSINFO_ADDR, QStringLiteral("0x3C000"));
    PressKey(dlg, IDC_EDIT_SYSINFO_ADDR, Qt::Key_Return);
    TypeInto(dlg, IDC_EDIT_SYSINFO_GAP, QStringLiteral("0x1000"));
    QCoreApplication::processEvents();
    QCOMPARE(dlg.Logic().State().m_nSysInfoAddr, 0x3C000U);
    QCOMPARE(dlg.Logic().State().m_nSysInfoGap, 0x1000U);
    QCOMPARE(Text(dlg, IDC_LABEL_OFFSET), kOffsetHeading);
}

void CWiringTest::escapeAndEnterNeitherCloseNorPress()
{
    CCorvaDlg dlg;
    dlg.show();
    // The dialog has to be on screen here, or the visibility check at the end could not tell
    // whether a key closed it.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QTest::keyClick(&dlg, Qt::Key_Escape);
    PressKey(dlg, kRowPathIds[0], Qt::Key_Escape);
    PressKey(dlg, kRowOffsetIds[0], Qt::Key_Escape);
    // Enter on a focused button presses nothing: no row is added.
    PressKey(dlg, IDC_BTN_ADD, Qt::Key_Return);
    PressKey(dlg, IDC_BTN_ADD, Qt::Key_Enter);
    QCoreApplication::processEvents();

    QVERIFY(dlg.isVisible());
    // A result of 0 is also what a rejected dialog returns, so this catches only an accepted one;
    // a closing Escape shows in the visibility check above.
    QCOMPARE(dlg.result(), 0);
    QVERIFY(!Visible(dlg, kRowLabelIds[1]));
    // Escape in an offset field is still a key of that field.
    QCOMPARE(Text(dlg, IDC_LABEL_OFFSET), kOffsetEditing);
}

void CWiringTest::closeButtonEndsTheModalDialog()
{
    CCorvaDlg dlg;
    bool bWasOpen = false;
    // exec() blocks, so the closing steps are scheduled beforehand. A zero timer fires once the
    // event loop of exec() runs, and bWasOpen records that the dialog was open by then.
    QTimer::singleShot(0, &dlg, [&dlg, &bWasOpen] {
        bWasOpen = dlg.isVisible();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        dlg.close();  // what the title bar's close box sends
    });
    QElapsedTimer elapsed;
    elapsed.start();
    dlg.exec();
    QVERIFY(bWasOpen);
    QVERIFY(!dlg.isVisible());
    QVERIFY(elapsed.elapsed() < 5000);
}

// The moc include below has to stay: the Q_OBJECT class is defined in this .cpp, so its
// meta-object code must be compiled here too.
QTEST_MAIN(CWiringTest)
#include "WiringTest.moc"
