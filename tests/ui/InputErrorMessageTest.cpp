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
    void init() { m_pDir = std::make_unique<QTemporaryDir>(); }
    void badProjectIsToldInChinese();
    void badOptionValueIsToldInChinese_data();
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

void CInputErrorMessageTest::badOptionValueIsToldInChinese_data()
{
    QTest::addColumn<QString>("strOption");
    QTest::addColumn<QString>("strValue");
    QTest::addColumn<QString>("strQuoted");
    QTest::addColumn<QStringList>("englishWords");
    QTest::newRow("a SYSINFO address that is no number")
        << QStringLiteral("--sysinfo-addr") << QStringLiteral("0x3G000")
        << QString::fromUtf8("--sysinfo-addr: '0x3G000' 不是32位数值") << QStringList({QStringLiteral("number"), QStringLiteral("hexadecimal")});
    // Numbers, but no alignment the field takes: refused as a value too, not left to the field's
    // own message.
    for (const char* pszAlign : {"0", "3", "8192"}) {
        QTest::newRow(qPrintable(QStringLiteral("alignment %1").arg(QLatin1String(pszAlign))))
            << QStringLiteral("--align") << QString::fromLatin1(pszAlign)
            << QString::fromUtf8("--align: '%1' 不是可用的对齐数值 (仅支持 4 8 16 32 64 128 256 512 1024 2048 4096)").arg(QLatin1String(pszAlign))
            << QStringList({QStringLiteral("alignment"), QStringLiteral("window")});
    }
}

void CInputErrorMessageTest::badOptionValueIsToldInChinese()
{
    QFETCH(QString, strOption);
    QFETCH(QString, strValue);
    QFETCH(QString, strQuoted);
    QFETCH(QStringList, englishWords);
    const QString strFile = MakeBinFile(*m_pDir, QStringLiteral("a.bin"), 0x40, 0x1234);
    CWorkbench wb(m_pDir->filePath(QStringLiteral("settings.ini")));
    wb.show();
    CModalAnswerer answerer;
    WindowOptions options{.platform = "r260"};
    (strOption == QLatin1String("--align") ? options.align : options.sysInfoAddr) = strValue.toStdString();
    wb.OpenArguments({strFile.toStdString()}, options);
    QCOMPARE(answerer.Messages().size(), 1);
    const QString strMessage = answerer.Messages().constFirst();
    QVERIFY2(strMessage.startsWith(QString::fromUtf8("命令行选项无法使用, 文件未载入:\n")), qPrintable(strMessage));
    VerifyChinese(strMessage, strQuoted, englishWords);
    // Refused whole, as corva-cli refuses it: nothing set up, nothing loaded.
    QCOMPARE(wb.Dialog().GetCurSel(IDC_COMBO_PLATFORM), 0);
    QCOMPARE(Text(wb.Dialog(), IDC_EDIT_ALIGN), QStringLiteral("8"));
    QCOMPARE(Text(wb.Dialog(), kRowPathIds[0]), QString());
}

QTEST_MAIN(CInputErrorMessageTest)
#include "InputErrorMessageTest.moc"
