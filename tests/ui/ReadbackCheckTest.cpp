// 回读校验 in the image check: a dump of a whole chip checked against a manifest through the
// dialog's fields, offscreen, as a factory engineer does it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "UiFixtures.h"
#include "core/base/Texts.h"
#include "core/dialog/HeadlessDialog.h"
#include "core/project/BuildDriver.h"
#include "core/project/ManifestJson.h"
#include "ui/ImageCheckDialog.h"
#include "ui/Places.h"
#include "ui/ReadbackFieldsBox.h"

using namespace corva;
using namespace corva::uitest;

namespace {

constexpr int kDumpLength = 0x40000;
constexpr int kInRow2 = 0x2100;  // row 2 starts at 0x2000
constexpr int kInTail = 0x30000;

QString Utf8(const char* psz)
{
    return QString::fromUtf8(psz);
}

}  // namespace

class CReadbackCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldsWaitForTheBox();
    void dumpPassesOrFailsAsTheFieldsSay_data();
    void dumpPassesOrFailsAsTheFieldsSay();
    void aFieldThatCannotBeReadIsTheReport();

private:
    // Runs the check with the fields filled in; false when it did not end.
    bool Check(const QByteArray& dump, bool bReadback, const QString& strBase, bool bTailAny, const QString& strIgnored);

    QTemporaryDir m_dir;
    QString m_strManifest;
    QByteArray m_image;
    ImageCheckReport m_report;
    QString m_strText;
};

void CReadbackCheckTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    BuildChoices choices;
    choices.platform = ChipPlatform::R220;
    choices.nAlign = 4096;
    for (const char* pszName : {"a.bin", "b.bin"}) {
        choices.files.push_back(MakeBinFile(m_dir, QString::fromLatin1(pszName), 5000, 0x12345678).toStdString());
    }
    choices.strOutput = m_dir.filePath(QStringLiteral("flash.bin")).toStdString();
    CHeadlessDialog dialog;
    BuildManifest manifest;
    dialog.Logic().SetBuildManifest(&manifest);
    QCOMPARE(CBuildDriver(dialog.Window(), dialog.Logic()).Run(choices).outcome, BuildOutcome::Written);
    m_strManifest = m_dir.filePath(QStringLiteral("flash.json"));
    QVERIFY(WriteManifestFile(m_strManifest.toStdString(), manifest));
    m_image = ReadFileBytes(QString::fromStdString(choices.strOutput));
    QVERIFY(m_image.size() > kInRow2 + 0x200 && m_image.size() < kInTail);
}

bool CReadbackCheckTest::Check(const QByteArray& dump, bool bReadback, const QString& strBase, bool bTailAny,
                               const QString& strIgnored)
{
    const QString strDump = m_dir.filePath(QStringLiteral("dump.bin"));
    QFile file(strDump);
    if (!file.open(QIODevice::WriteOnly) || file.write(dump) != dump.size()) {
        return false;
    }
    file.close();
    CPlaces places(m_dir.filePath(QStringLiteral("settings.ini")));
    CImageCheckDialog check(nullptr, places, RecordSettings{});
    check.show();
    check.SetImage(strDump);
    check.SetWith(m_strManifest);
    CReadbackFieldsBox& fields = check.ReadbackFields();
    fields.Readback().setChecked(bReadback);
    fields.Base().setText(strBase);
    fields.TailAny().setChecked(bTailAny);
    fields.Ignored().setText(strIgnored);
    QSignalSpy done(&check, &CImageCheckDialog::checked);
    for (QPushButton* pButton : check.findChildren<QPushButton*>()) {
        if (pButton->text() == Utf8(texts::kCheckRun)) {
            QTest::mouseClick(pButton, Qt::LeftButton);
        }
    }
    if (done.isEmpty() && !done.wait(30000)) {
        return false;
    }
    m_report = check.Report();
    m_strText = check.ResultText();
    return true;
}

void CReadbackCheckTest::fieldsWaitForTheBox()
{
    CPlaces places(m_dir.filePath(QStringLiteral("settings.ini")));
    CImageCheckDialog check(nullptr, places, RecordSettings{});
    CReadbackFieldsBox& fields = check.ReadbackFields();
    QVERIFY(!fields.Readback().isChecked());
    QVERIFY(!fields.Ignored().isEnabled());
    fields.Readback().setChecked(true);
    QVERIFY(fields.Ignored().isEnabled() && fields.Base().isEnabled() && fields.TailAny().isEnabled());
}

void CReadbackCheckTest::dumpPassesOrFailsAsTheFieldsSay_data()
{
    QTest::addColumn<QList<int>>("changed");  // offsets of the dump whose bytes are changed
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("tailAny");
    QTest::addColumn<QString>("ignored");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("said");
    QTest::newRow("as programmed") << QList<int>() << 0 << false << QString() << true << QStringLiteral("均为 0xFF");
    QTest::newRow("settings in the ignored regions") << QList<int>{kInRow2, kInTail} << 0 << false
                                                     << QStringLiteral("0x2100+0x100, 0x30000+16") << true
                                                     << QStringLiteral("忽略区域: 0x00030000 - 0x00030010");
    QTest::newRow("a byte outside them") << QList<int>{kInRow2 + 0x100} << 0 << false << QStringLiteral("0x2100+0x100")
                                         << false << QStringLiteral("(文件2)");
    QTest::newRow("a written tail") << QList<int>{kInTail} << 0 << false << QString() << false
                                    << QStringLiteral("1 字节不是 0xFF");
    QTest::newRow("the same, tail unchecked") << QList<int>{kInTail} << 0 << true << QString() << true << QStringLiteral("未检查");
    QTest::newRow("after a bootloader") << QList<int>() << 0x10000 << false << QString() << true
                                        << QStringLiteral("0x00010000 处的镜像");
}

void CReadbackCheckTest::dumpPassesOrFailsAsTheFieldsSay()
{
    QFETCH(QList<int>, changed);
    QFETCH(int, base);
    QFETCH(bool, tailAny);
    QFETCH(QString, ignored);
    QFETCH(bool, same);
    QFETCH(QString, said);
    QByteArray dump(kDumpLength, '\xFF');
    dump.replace(0, base, QByteArray(base, '\x5A'));
    dump.replace(base, static_cast<int>(m_image.size()), m_image);
    for (int n : changed) {
        dump[base + n] = static_cast<char>(dump[base + n] ^ 0x5A);
    }
    QVERIFY(Check(dump, true, base ? QStringLiteral("0x%1").arg(base, 0, 16) : QString(), tailAny, ignored));
    QVERIFY2(m_report.strError.empty(), m_report.strError.c_str());
    QCOMPARE(m_report.verifySame, std::optional<bool>(same));
    QVERIFY2(m_strText.contains(Utf8(same ? "回读校验通过" : "回读校验未通过")), qPrintable(m_strText));
    QVERIFY2(m_strText.contains(said), qPrintable(m_strText));
    // Without the box the dump is an image of its own, longer than the build's.
    if (same && changed.isEmpty() && base == 0) {
        QVERIFY(Check(dump, false, QString(), false, QString()));
        QCOMPARE(m_report.verifySame, std::optional<bool>(false));
    }
}

void CReadbackCheckTest::aFieldThatCannotBeReadIsTheReport()
{
    QByteArray dump(kDumpLength, '\xFF');
    dump.replace(0, static_cast<int>(m_image.size()), m_image);
    for (const QString& strIgnored : {QStringLiteral("0x2100"), QStringLiteral("0x2100+0"), QStringLiteral("here+16")}) {
        QVERIFY(Check(dump, true, QString(), false, strIgnored));
        QVERIFY2(QString::fromStdString(m_report.strError).startsWith(Utf8("回读校验: ")), m_report.strError.c_str());
        QVERIFY(m_strText.contains(strIgnored));
    }
    QVERIFY(Check(dump, true, QStringLiteral("base"), false, QString()));
    QVERIFY(m_strText.contains(Utf8(texts::kCheckReadbackBaseLabel)));
}

QTEST_MAIN(CReadbackCheckTest)
#include "ReadbackCheckTest.moc"
