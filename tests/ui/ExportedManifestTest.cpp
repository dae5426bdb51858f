// The manifest the window exports names rows that no project names as corva-cli names them when
// it runs in the manifest's folder: a file beside the manifest or below it by its path from there,
// a file elsewhere by its full path.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaDlg.h"
#include "ui/Workbench.h"

using namespace corva;
using namespace corva::uitest;

class CExportedManifestTest : public QObject {
    Q_OBJECT

private slots:
    void droppedRowsAreNamedFromTheManifestsFolderAsCorvaCliNamesThem();
};

void CExportedManifestTest::droppedRowsAreNamedFromTheManifestsFolderAsCorvaCliNamesThem()
{
#ifndef CORVA_CLI_PATH
    QSKIP("corva-cli is not built");
#else
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString strBeside = MakeBinFile(dir, QStringLiteral("loader.bin"), 0x1100, 1);
    const QString strBelow = MakeBinFile(dir, QStringLiteral("sub/rom.bin"), 0x300, 2);
    const QString strElsewhere = MakeBinFile(elsewhere, QStringLiteral("res.bin"), 0x40, 3);

    CWorkbench wb(dir.filePath(QStringLiteral("settings.ini")));
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    CModalAnswerer answerer;
    QVERIFY(ChooseItem(wb.Dialog(), IDC_COMBO_PLATFORM, 1));  // R220
    wb.OpenFiles({strBeside.toStdString(), strBelow.toStdString(), strElsewhere.toStdString()});
    answerer.QueueFile(dir.filePath(QStringLiteral("window.bin")));
    Click(wb.Dialog(), IDC_BTN_OUTPUT);
    QCOMPARE(answerer.Messages(), QStringList({QString::fromUtf8(texts::kMsgOutputDone)}));
    const QString strManifest = dir.filePath(QStringLiteral("window.manifest.json"));
    answerer.QueueFile(strManifest);
    QVERIFY(wb.ExportManifest());

    const QByteArray manifest = ReadFileBytes(strManifest);
    const auto names = [&](const QString& strFile) {
        return manifest.contains(QStringLiteral("\"file\": \"%1\"").arg(strFile).toUtf8());
    };
    QVERIFY(names(QStringLiteral("loader.bin")));
    QVERIFY(names(QStringLiteral("sub/rom.bin")));
    QVERIFY(names(QDir::fromNativeSeparators(strElsewhere)));

    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(CORVA_CLI_PATH), {"build", "--platform", "r220", "loader.bin", "sub/rom.bin", strElsewhere, "-o",
                                               "cli.bin", "--manifest", "cli.manifest.json"});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("cli.bin"))), ReadFileBytes(dir.filePath(QStringLiteral("window.bin"))));
    QCOMPARE(manifest, ReadFileBytes(dir.filePath(QStringLiteral("cli.manifest.json"))));
#endif
}

QTEST_MAIN(CExportedManifestTest)
#include "ExportedManifestTest.moc"
