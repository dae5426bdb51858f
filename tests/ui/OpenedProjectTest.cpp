// What the window shows once a project opened, or failed to: the project's output in the output
// field, boxes that name the project being opened, no trace of a row whose file did not load, and
// an offset typed with a character that is no hexadecimal digit.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "UiFixtures.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapStatusLine.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

namespace {

// Confirms each message box as it opens and keeps its caption and text.
struct BoxesSeen {
    struct Box {
        QString strTitle;
        QString strText;
    };
    QTimer timer;
    QList<Box> boxes;
    QPointer<QMessageBox> pLast;

    BoxesSeen()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox && pBox != pLast) {
                pLast = pBox;
                boxes.append({pBox->windowTitle(), pBox->text()});
                QTest::keyClick(pBox, Qt::Key_Return);
            }
        });
        timer.start();
    }
};

QString CaptionOf(const char* pszProject)
{
    return QString::fromUtf8(pszProject) + QStringLiteral(" - ") + QString::fromUtf8(texts::kCaption);
}

}  // namespace

class COpenedProjectTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void theOutputFieldShowsTheOpenedProjectsOutput();
    void everyBoxOfAnOpenNamesTheProjectBeingOpened();
    void aRowWhoseFileDidNotLoadLeavesNothingOnTheMap();
    void aRefusedProjectLeavesTheWindowAsItWas();
    void anOffsetWithABadDigitIsToldByThatCharacter();

private:
    QString WriteProject(const char* pszName, const QByteArray& text) const;

    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_strSettings;
};

void COpenedProjectTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    m_strSettings = m_pDir->filePath(QStringLiteral("settings.ini"));
    for (const char* pszName : {"a.bin", "b.bin", "c.bin", "d.bin", "f.bin"}) {
        MakeBinFile(*m_pDir, QString::fromLatin1(pszName), 0x100, 1);
    }
}

QString COpenedProjectTest::WriteProject(const char* pszName, const QByteArray& text) const
{
    const QString strPath = m_pDir->filePath(QString::fromLatin1(pszName));
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        qFatal("cannot write %s", qPrintable(strPath));
    }
    return strPath;
}

constexpr char kOneRow[] = R"({"platform": "r220", "rows": [{"file": "a.bin"}], "output": "out/r220.bin"})";
// Row 5's file, e.bin, is not there: the replay stops at it with four rows loaded.
constexpr char kFifthMissing[] = R"({"platform": "r220", "rows": [{"file": "a.bin"}, {"file": "b.bin"}, {"file": "c.bin"},
    {"file": "d.bin"}, {"file": "e.bin"}, {"file": "f.bin"}]})";

void COpenedProjectTest::theOutputFieldShowsTheOpenedProjectsOutput()
{
    const QString strProject = WriteProject("one.json", kOneRow);
    CWorkbench wb(m_strSettings);
    wb.show();
    const BoxesSeen seen;
    QVERIFY(wb.OpenProject(strProject.toStdString()));
    QCOMPARE(seen.boxes.size(), 0);
    QCOMPARE(Text(wb.Dialog(), IDC_EDIT_OUTPUT_PATH), QDir::toNativeSeparators(m_pDir->filePath(QStringLiteral("out/r220.bin"))));
    // Shown, it is no change of the project's.
    QVERIFY(!wb.IsModified());

    // A project without one leaves the field empty.
    const QString strNone = WriteProject("none.json", R"({"platform": "r220", "rows": [{"file": "a.bin"}]})");
    QVERIFY(wb.OpenProject(strNone.toStdString()));
    QCOMPARE(Text(wb.Dialog(), IDC_EDIT_OUTPUT_PATH), QString());
}

void COpenedProjectTest::everyBoxOfAnOpenNamesTheProjectBeingOpened()
{
    const QString strFirst = WriteProject("first.json", kOneRow);
    const QString strSecond = WriteProject("second.json", kFifthMissing);
    CWorkbench wb(m_strSettings);
    wb.show();
    const BoxesSeen seen;
    QVERIFY(wb.OpenProject(strFirst.toStdString()));
    QCOMPARE(wb.windowTitle(), CaptionOf("first"));
    QVERIFY(wb.OpenProject(strSecond.toStdString()));
    // The missing file, told by the dialog's handler, then where the replay stopped.
    QCOMPARE(seen.boxes.size(), 2);
    QVERIFY(seen.boxes[0].strText.contains(QStringLiteral("e.bin")));
    QCOMPARE(seen.boxes[1].strText, QString::fromStdString(FormatText(texts::kFmtReplayStopped, "打开文件5")));
    for (const BoxesSeen::Box& box : seen.boxes) {
        QCOMPARE(box.strTitle, CaptionOf("second"));
    }
    QCOMPARE(wb.windowTitle(), CaptionOf("second"));
}

void COpenedProjectTest::aRowWhoseFileDidNotLoadLeavesNothingOnTheMap()
{
    const QString strProject = WriteProject("five.json", kFifthMissing);
    CWorkbench wb(m_strSettings);
    wb.show();
    const BoxesSeen seen;
    QVERIFY(wb.OpenProject(strProject.toStdString()));
    QTest::qWait(1200);  // past the refresh timers' jolt
    // Row 5 was added for the file and holds none: no block, and no note on its offset.
    QCOMPARE(wb.Dialog().Logic().State().FileCount(), 5);
    for (const MapBlock& block : wb.MapStrip().View().blocks) {
        QVERIFY(block.kind != MapBlockKind::Row || block.nRow <= 4);
    }
    QVERIFY2(wb.MapStatus().WarningText().isEmpty(), qPrintable(wb.MapStatus().WarningText()));
    QVERIFY(!wb.StatusText().contains(QString::fromUtf8("文件5偏移地址")));
    QVERIFY(wb.StatusText().contains(QString::fromStdString(FormatText(texts::kFmtProjectIncomplete, 6, 4))));
}

void COpenedProjectTest::aRefusedProjectLeavesTheWindowAsItWas()
{
    const QString strFirst = WriteProject("first.json", kOneRow);
    const QString strBad = WriteProject("bad.json", R"({"platform": "r999"})");
    CWorkbench wb(m_strSettings);
    wb.show();
    const BoxesSeen seen;
    QVERIFY(wb.OpenProject(strFirst.toStdString()));
    const QString strStatus = wb.StatusText();
    QVERIFY(!wb.OpenProject(strBad.toStdString()));
    QCOMPARE(seen.boxes.size(), 1);
    QCOMPARE(seen.boxes[0].strTitle, CaptionOf("bad"));
    QVERIFY(seen.boxes[0].strText.contains(QString::fromUtf8("未知的平台 'r999'")));
    QCOMPARE(wb.windowTitle(), CaptionOf("first"));
    QCOMPARE(*wb.ProjectPath(), strFirst.toStdString());
    QCOMPARE(wb.StatusText(), strStatus);
    QCOMPARE(Text(wb.Dialog(), kRowPathIds[0]), QDir::toNativeSeparators(m_pDir->filePath(QStringLiteral("a.bin"))));
}

void COpenedProjectTest::anOffsetWithABadDigitIsToldByThatCharacter()
{
    const QString strProject =
        WriteProject("two.json", R"({"platform": "r220", "rows": [{"file": "a.bin"}, {"file": "b.bin"}]})");
    CWorkbench wb(m_strSettings);
    wb.show();
    const BoxesSeen seen;
    QVERIFY(wb.OpenProject(strProject.toStdString()));
    QTest::qWait(1200);  // past the refresh timers' jolt
    QWidget* pField = wb.Dialog().Control(kRowOffsetIds[1]);
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, QStringLiteral("0x2G0000"));
    QVERIFY2(wb.StatusText().contains(QString::fromUtf8("文件2偏移地址 0x2G0000 中的 'G' 不是十六进制数字, 输出时读作 0x200000")),
             qPrintable(wb.StatusText()));
    QVERIFY(!wb.StatusText().contains(QString::fromUtf8("不是以 0x 开头")));
}

QTEST_MAIN(COpenedProjectTest)
#include "OpenedProjectTest.moc"
