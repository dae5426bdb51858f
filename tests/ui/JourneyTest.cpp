#include <QFileInfo>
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

const QString kDone = QStringLiteral("处理完毕，文件输出成功!");

}  // namespace

class CJourneyTest : public QObject {
    Q_OBJECT

private slots:
    void outputButtonRunsTheBuild();
    void mergeTwoFilesThroughTheWindow();
};

void CJourneyTest::outputButtonRunsTheBuild()
{
    CCorvaDlg dlg;
    CModalAnswerer answerer;
    Click(dlg, IDC_BTN_OUTPUT);
    QCOMPARE(answerer.Messages(),
             QStringList({QStringLiteral("存在尚未载入的文件项目, 无法继续, 请移除空白的文件项目后再试!")}));
}

// A user's whole merge on platform R220: two files opened through the file dialog, output, the
// success box, and a second output over the first file after confirming the replacement.
void CJourneyTest::mergeTwoFilesThroughTheWindow()
{
    QTemporaryDir dir;
    const int nSize1 = 0x1801;  // past both loader-header copies; row 2 then starts at 0x1808
    const int nSize2 = 0x234;
    const QString strRow1 = MakeBinFile(dir, QStringLiteral("loader.bin"), nSize1, 0x11223344);
    const QString strRow2 = MakeBinFile(dir, QStringLiteral("app.bin"), nSize2, 0x55667788);
    const QString strOut = dir.filePath(QStringLiteral("flash.bin"));

    CCorvaDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    CModalAnswerer answerer;

    QVERIFY(ChooseItem(dlg, IDC_COMBO_PLATFORM, 1));
    answerer.QueueFile(strRow1);
    Click(dlg, kRowOpenIds[0]);
    Click(dlg, IDC_BTN_ADD);
    answerer.QueueFile(strRow2);
    Click(dlg, kRowOpenIds[1]);
    QCOMPARE(Text(dlg, kRowOffsetIds[1]), QStringLiteral("0x00001808"));
    QCOMPARE(Text(dlg, kRowSizeIds[1]), QStringLiteral("0x00000234"));

    answerer.QueueFile(strOut);
    Click(dlg, IDC_BTN_OUTPUT);
    QCOMPARE(answerer.Messages(), QStringList({kDone}));
    const CModalAnswerer::Seen& save = answerer.AllSeen()[answerer.AllSeen().size() - 2];
    QCOMPARE(save.kind, CModalAnswerer::Kind::SaveFile);
    QCOMPARE(save.strText, QStringLiteral("flash"));
    QCOMPARE(save.nameFilters, QStringList({"(*.bin)"}));
    QCOMPARE(save.strDefaultSuffix, QStringLiteral("bin"));
    QVERIFY(save.bConfirmsOverwrite);
    QCOMPARE(QFileInfo(Text(dlg, IDC_EDIT_OUTPUT_PATH)).canonicalFilePath(), QFileInfo(strOut).canonicalFilePath());

    // The image: length L = row 2's end; row 2's bytes at its offset; the gap before it 0xFF;
    // the two loader-header copies identical.
    const QByteArray image = ReadFileBytes(strOut);
    QCOMPARE(image.size(), 0x1808 + nSize2);
    QCOMPARE(image.mid(0x1808), ReadFileBytes(strRow2));
    QCOMPARE(image.mid(nSize1, 0x1808 - nSize1), QByteArray(0x1808 - nSize1, '\xFF'));
    QCOMPARE(image.mid(0, 64), image.mid(4096, 64));
    QCOMPARE(image.mid(0, 32), ReadFileBytes(strRow1).mid(0, 32));

    // Building again over the same file asks before replacing it.
    answerer.Clear();
    answerer.QueueFile(strOut);
    Click(dlg, IDC_BTN_OUTPUT);
    const QStringList messages = answerer.Messages();
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[0].contains(QStringLiteral("flash.bin")), qPrintable(messages[0]));
    QCOMPARE(messages[1], kDone);
    QCOMPARE(ReadFileBytes(strOut), image);
}

QTEST_MAIN(CJourneyTest)
#include "JourneyTest.moc"
