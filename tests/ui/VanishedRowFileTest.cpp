// 输出 after a loaded row's file was renamed or deleted: the build names the file in Chinese,
// whichever row it is and on whichever platform, and offers no save dialog.
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

namespace {

struct Row {
    const char* pszName;
    int nSize;
    bool bBurnImageCopy = false;  // its first 32 bytes again at 4096, as an R260 row 1 needs
};

QString MakeRow(const QTemporaryDir& dir, const Row& row)
{
    const QString strPath = MakeBinFile(dir, QString::fromLatin1(row.pszName), row.nSize, 0x11223344);
    if (row.bBurnImageCopy) {
        QByteArray bytes = ReadFileBytes(strPath);
        bytes.replace(4096, 32, bytes.left(32));
        QFile out(strPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(strPath));
        }
    }
    return strPath;
}

const QList<Row> kR200Rows = {{"spildr.bin", 0x1234}, {"stepldr.bin", 0x10}, {"app.bin", 0x100}};
const QList<Row> kR260Rows = {
    {"image.bin", 0x3000, true}, {"qrxldr.bin", 0x300}, {"qrx417kr260.bin", 0x301}, {"bootanim.bin", 0x40}, {"rom.bin", 0x41}};

}  // namespace

class CVanishedRowFileTest : public QObject {
    Q_OBJECT

private slots:
    void outputNamesTheVanishedFile_data();
    void outputNamesTheVanishedFile();
};

void CVanishedRowFileTest::outputNamesTheVanishedFile_data()
{
    QTest::addColumn<int>("nPlatform");
    QTest::addColumn<bool>("bFastboot");
    QTest::addColumn<int>("nRow");  // 1-based; 0 for the fastboot file
    QTest::addColumn<bool>("bDelete");

    QTest::newRow("R200 row 1 renamed") << 0 << false << 1 << false;
    QTest::newRow("R200 row 3 deleted") << 0 << false << 3 << true;
    QTest::newRow("R260 row 1 renamed") << 2 << false << 1 << false;
    QTest::newRow("R260 row 1 deleted") << 2 << false << 1 << true;
    QTest::newRow("R260 row 2 renamed") << 2 << false << 2 << false;
    QTest::newRow("R260 row 5 deleted") << 2 << false << 5 << true;
    QTest::newRow("R260 fastboot file renamed") << 2 << true << 0 << false;
    QTest::newRow("R260 with fastboot, row 1 deleted") << 2 << true << 1 << true;
}

void CVanishedRowFileTest::outputNamesTheVanishedFile()
{
    QFETCH(int, nPlatform);
    QFETCH(bool, bFastboot);
    QFETCH(int, nRow);
    QFETCH(bool, bDelete);

    QTemporaryDir dir;
    CWorkbench wb(dir.filePath(QStringLiteral("settings.ini")));
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    CCorvaDlg& dlg = wb.Dialog();
    QVERIFY(ChooseItem(dlg, IDC_COMBO_PLATFORM, nPlatform));
    if (nPlatform == 2) {
        TypeInto(dlg, IDC_EDIT_SYSINFO_ADDR, QStringLiteral("0x20000"));
        TypeInto(dlg, IDC_EDIT_SYSINFO_GAP, QStringLiteral("0x2000"));
    }
    const QList<Row>& rows = nPlatform == 2 ? kR260Rows : kR200Rows;
    QStringList paths;
    QString strFastboot;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            Click(dlg, IDC_BTN_ADD);
        }
        paths << MakeRow(dir, rows[i]);
        answerer.QueueFile(paths.last());
        Click(dlg, kRowOpenIds[static_cast<std::size_t>(dlg.Logic().State().FileCount() - 1)]);
        if (i == 0 && bFastboot) {
            strFastboot = MakeBinFile(dir, QStringLiteral("fastboot.bin"), 0x400, 0x5A5A5A5A);
            answerer.QueueFile(strFastboot);
            Click(dlg, IDC_BTN_FASTBOOT);
        }
    }
    if (nPlatform == 0) {
        // Past both SYSINFO slots.
        const int nLast = kRowOffsetIds[static_cast<std::size_t>(rows.size() - 1)];
        QWidget* pField = dlg.Control(nLast);
        pField->setFocus();
        QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pField, QStringLiteral("0x40000"));
        PressKey(dlg, nLast, Qt::Key_Return);
    }
    QTest::qWait(1200);  // past the refresh timers
    QVERIFY2(answerer.Messages().isEmpty(), qPrintable(answerer.Messages().join(QLatin1Char('|'))));

    const QString strGone = nRow == 0 ? strFastboot : paths[nRow - 1];
    if (bDelete) {
        QVERIFY(QFile::remove(strGone));
    } else {
        QVERIFY(QFile::rename(strGone, strGone + QStringLiteral(".old")));
    }
    answerer.Clear();
    answerer.QueueFile(dir.filePath(QStringLiteral("flash.bin")));
    Click(dlg, IDC_BTN_OUTPUT);
    QTest::qWait(50);

    // The window names the file as the system writes paths.
    const QString strExpected = QString::fromStdString(
        FormatText(texts::kFmtRowFileOpenFailed, QDir::toNativeSeparators(strGone).toUtf8().constData()));
    QCOMPARE(answerer.Messages(), QStringList({strExpected}));
    for (const CModalAnswerer::Seen& seen : answerer.AllSeen()) {
        QVERIFY(seen.kind == CModalAnswerer::Kind::Message);
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("flash.bin"))));
}

QTEST_MAIN(CVanishedRowFileTest)
#include "VanishedRowFileTest.moc"
