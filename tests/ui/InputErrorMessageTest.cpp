// Input the window cannot take is told in Chinese: a project file it cannot read, and a bad
// option value on its command line.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

namespace {

// Chinese words, the quoted piece as given, and none of the English line's words.
void VerifyChinese(const QString& strMessage, const QString& strQuoted, const QStringList& englishWords)
{
    // A failed QVERIFY2 returns from this helper alone: the test is marked failed, but its caller
    // carries on with the next check.
    QVERIFY2(strMessage.contains(strQuoted), qPrintable(strMessage));
    for (const QString& strWord : englishWords) {
        QVERIFY2(!strMessage.contains(strWord), qPrintable(strMessage));
    }
}

}  // namespace

class CInputErrorMessageTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so each gets an empty folder of its own; the assignment
    // deletes the previous folder with its files.
    void init() { m_pDir = std::make_unique<QTemporaryDir>(); }
    void badProjectIsToldInChinese();
    void badOptionValueIsToldInChinese();

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void CInputErrorMessageTest::badProjectIsToldInChinese()
{
    const QString strProject = m_pDir->filePath(QStringLiteral("p.json"));
    QFile file(strProject);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Well-formed JSON whose platform value is the bad part, so the refusal has to name that
    // value.
    QVERIFY(file.write(R"({"platform": "r999", "rows": []})") > 0);
    file.close();

    CWorkbench wb(m_pDir->filePath(QStringLiteral("settings.ini")));
    wb.show();
    // Must exist before OpenFiles: the error box runs a modal loop, and the answerer's timer is
    // what closes it.
    CModalAnswerer answerer;
    wb.OpenFiles({strProject.toStdString()});
    // Ends the test on a wrong count, so constFirst() below is not reached with an empty list.
    QCOMPARE(answerer.Messages().size(), 1);
    const QString strMessage = answerer.Messages().constFirst();
    QVERIFY2(strMessage.startsWith(QString::fromUtf8("工程文件 ") + strProject + QString::fromUtf8(" 无法打开:")),
             qPrintable(strMessage));
    // The spaces around "or" matter: the quoted piece holds "platform", which contains those two
    // letters.
    VerifyChinese(strMessage, QString::fromUtf8("platform: 未知的平台 'r999'"), {QStringLiteral("unknown"), QStringLiteral(" or ")});
    QVERIFY(!wb.ProjectPath());
}

void CInputErrorMessageTest::badOptionValueIsToldInChinese()
{
    const QString strFile = MakeBinFile(*m_pDir, QStringLiteral("a.bin"), 0x40, 0x1234);
    CWorkbench wb(m_pDir->filePath(QStringLiteral("settings.ini")));
    wb.show();
    CModalAnswerer answerer;
    // The G makes the address unreadable as hexadecimal, while the platform and the file are
    // usable, so anything applied before the refusal would show in the checks below.
    wb.OpenArguments({strFile.toStdString()}, {.platform = "r260", .sysInfoAddr = "0x3G000"});
    QCOMPARE(answerer.Messages().size(), 1);
    const QString strMessage = answerer.Messages().constFirst();
    QVERIFY2(strMessage.startsWith(QString::fromUtf8("命令行选项无法使用")), qPrintable(strMessage));
    VerifyChinese(strMessage, QString::fromUtf8("--sysinfo-addr: '0x3G000' 不是32位数值"),
                  {QStringLiteral("number"), QStringLiteral("hexadecimal")});
    // Refused whole, as corva-cli refuses it: nothing set up, nothing loaded.
    QCOMPARE(wb.Dialog().GetCurSel(IDC_COMBO_PLATFORM), 0);
    QCOMPARE(Text(wb.Dialog(), kRowPathIds[0]), QString());
}

QTEST_MAIN(CInputErrorMessageTest)
#include "InputErrorMessageTest.moc"
