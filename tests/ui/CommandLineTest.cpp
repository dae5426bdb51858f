// Files named on corva's command line load into rows 1, 2, ... as files dropped on the window do,
// once the window is up. A plain main, since the test needs the application object itself.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "core/dialog/ControlIds.h"
#include "ui/CorvaApp.h"
#include "ui/CorvaDlg.h"
#include "ui/Workbench.h"

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("CORVA_SETTINGS", dir.filePath(QStringLiteral("settings.ini")).toUtf8());
    const QStringList files = {dir.filePath(QStringLiteral("a.bin")), dir.filePath(QStringLiteral("b c.bin"))};
    for (const QString& strFile : files) {
        QFile file(strFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(0x40, '\x5A')) != 0x40) {
            std::fprintf(stderr, "FAIL: cannot write %s\n", qPrintable(strFile));
            return 1;
        }
    }
    std::vector<QByteArray> arguments = {argc > 0 ? QByteArray(argv[0]) : QByteArray("test")};
    for (const QString& strFile : files) {
        arguments.push_back(strFile.toLocal8Bit());
    }
    std::vector<char*> args;
    for (QByteArray& argument : arguments) {
        args.push_back(argument.data());
    }
    int nArgs = static_cast<int>(args.size());
    args.push_back(nullptr);

    corva::CCorvaApp app(nArgs, args.data());
    QStringList loaded;
    QTimer::singleShot(500, &app, [&loaded] {
        if (auto* pWorkbench = qobject_cast<corva::CWorkbench*>(QApplication::activeModalWidget())) {
            corva::CCorvaDlg& dlg = pWorkbench->Dialog();
            for (int i = 0; i < dlg.Logic().State().FileCount(); ++i) {
                loaded << QString::fromStdString(dlg.GetDlgItemText(corva::kRowPathIds[static_cast<std::size_t>(i)]));
            }
            // Past the unsaved-changes question: the rows were never saved.
            pWorkbench->done(0);
        }
    });
    QTimer::singleShot(10000, &app, [] {
        std::fputs("FAIL: the window did not close\n", stderr);
        std::exit(1);
    });
    app.InitInstance();
    // The rows show paths as the system writes them.
    QStringList expected;
    for (const QString& strFile : files) {
        expected << QDir::toNativeSeparators(strFile);
    }
    if (loaded != expected) {
        std::fprintf(stderr, "FAIL: rows hold \"%s\"\n", qPrintable(loaded.join(QStringLiteral("\", \""))));
        return 1;
    }
    std::puts("PASS: the files on the command line filled rows 1 and 2");
    return 0;
}
