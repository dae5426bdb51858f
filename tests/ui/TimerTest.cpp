/*
 * Checks two timed effects of the dialog: the offset text that moves right and back after a file
 * is loaded, and a status text that is on screen only during a pause. The first test logs each
 * text change with its time and compares the gaps between them. The second cannot read the status
 * afterwards, since the label has its usual text again by then, so an event filter notes the
 * label's text at each paint.
 */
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

// Every text a widget takes, with the time it took it.
struct CTimeline {
    struct Step {
        QString strText;
        qint64 nMs;
    };
    // Starts with the object, so the times count from construction; the test uses only differences
    // between steps.
    QElapsedTimer clock;
    QList<Step> steps;

    CTimeline() { clock.start(); }
    void Add(const QString& strText) { steps.append({strText, clock.elapsed()}); }
};

// Records the text that a label shows each time it is painted.
class CPaintRecorder : public QObject {
public:
    explicit CPaintRecorder(QLabel* pLabel) : m_pLabel(pLabel) { pLabel->installEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == m_pLabel && pEvent->type() == QEvent::Paint) {
            painted << m_pLabel->text();
        }
        // The filter runs before the label handles the event; returning false lets the paint go
        // ahead.
        return false;
    }

private:
    QLabel* m_pLabel;
};

}  // namespace

class CTimerTest : public QObject {
    Q_OBJECT

private slots:
    void loadJoltsTheOffsetsRightAndBack();
    void alignmentStatusIsOnScreenDuringThePause();
};

void CTimerTest::loadJoltsTheOffsetsRightAndBack()
{
    QTemporaryDir dir;
    CCorvaDlg dlg;
    CModalAnswerer answerer;
    auto* pOffset = qobject_cast<QLineEdit*>(dlg.Control(kRowOffsetIds[0]));
    CTimeline timeline;
    // Connected before the load, so step 0 is the offset the layout writes, step 1 the shift and
    // step 2 the restore.
    connect(pOffset, &QLineEdit::textChanged, pOffset, [&timeline](const QString& strText) { timeline.Add(strText); });

    answerer.QueueFile(MakeBinFile(dir, QStringLiteral("spildr.bin"), 0x1234, 0x11223344));
    Click(dlg, kRowOpenIds[0]);
    QCOMPARE(pOffset->text(), QStringLiteral("0x00000000"));

    const QString strShifted = QStringLiteral("         0x00000000");
    // Falls between the shift at about 400 ms and the restore at about 900 ms after the layout.
    QTest::qWait(450);
    QCOMPARE(pOffset->text(), strShifted);
    QTRY_COMPARE_WITH_TIMEOUT(pOffset->text(), QStringLiteral("0x00000000"), 2000);

    // The shift comes 400 ms after the layout, the restore 500 ms after the shift.
    QCOMPARE(timeline.steps.size(), 3);
    QCOMPARE(timeline.steps[1].strText, strShifted);
    const qint64 nShiftMs = timeline.steps[1].nMs - timeline.steps[0].nMs;
    const qint64 nRestoreMs = timeline.steps[2].nMs - timeline.steps[1].nMs;
    QVERIFY2(nShiftMs >= 400 && nShiftMs < 900, qPrintable(QString::number(nShiftMs)));
    QVERIFY2(nRestoreMs >= 500 && nRestoreMs < 1500, qPrintable(QString::number(nRestoreMs)));

    // One-shot: nothing moves any more.
    QTest::qWait(1000);
    QCOMPARE(timeline.steps.size(), 3);
    // The one entry is the open dialog: no message box appeared.
    QCOMPARE(answerer.AllSeen().size(), 1);
}

void CTimerTest::alignmentStatusIsOnScreenDuringThePause()
{
    CCorvaDlg dlg;
    dlg.show();
    // A window that is not exposed gets no paint events, and the recorder would stay empty.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* pLabel = qobject_cast<QLabel*>(dlg.Control(IDC_LABEL_OUTPUT));
    CPaintRecorder recorder(pLabel);

    QWidget* pAlign = dlg.Control(IDC_EDIT_ALIGN);
    pAlign->setFocus();
    // Ctrl+A selects the present value, so that 16 replaces it instead of being added to it.
    QTest::keyClick(pAlign, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pAlign, QStringLiteral("16"));
    QTest::keyClick(pAlign, Qt::Key_Return);

    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents();  // runs the posted Enter report, pause included
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(recorder.painted.contains(QStringLiteral("对齐已设置")), qPrintable(recorder.painted.join(u'|')));
    QCOMPARE(pLabel->text(), QStringLiteral("输出文件:"));
    QCOMPARE(dlg.Logic().State().m_nAlign, 16U);
}

QTEST_MAIN(CTimerTest)
#include "TimerTest.moc"
