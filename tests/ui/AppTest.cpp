// The application's start-up: InitInstance runs the window modally and, once it has been
// closed, returns false so that the application ends. A plain main, since the test needs the
// application object itself.
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "ui/CorvaApp.h"
#include "ui/Workbench.h"

int main(int argc, char** argv)
{
    // The settings go to a file of the test's own, not to the user's.
    const QString strSettings = QDir::temp().filePath(QStringLiteral("corva-apptest-%1.ini").arg(QCoreApplication::applicationPid()));
    qputenv("CORVA_SETTINGS", strSettings.toUtf8());
    corva::CCorvaApp app(argc, argv);
    QString strCaption;
    QTimer::singleShot(0, &app, [&strCaption] {
        if (auto* pDlg = qobject_cast<corva::CWorkbench*>(QApplication::activeModalWidget())) {
            strCaption = pDlg->windowTitle();
            pDlg->close();
        }
    });
    QTimer::singleShot(10000, &app, [] {
        std::fputs("FAIL: the dialog did not close\n", stderr);
        std::exit(1);
    });

    // Qt's own buttons speak the window's language.
    const QString strOk = QCoreApplication::translate("QPlatformTheme", "OK");
    if (strOk != QStringLiteral("确定")) {
        std::fprintf(stderr, "FAIL: Qt's OK button reads \"%s\"\n", qPrintable(strOk));
        return 1;
    }
    const bool bRunOn = app.InitInstance();
    QFile::remove(strSettings);
    if (bRunOn || strCaption != QStringLiteral("QRX417K 烧录文件合并工具 V3.9")) {
        std::fprintf(stderr, "FAIL: InitInstance returned %d, modal dialog \"%s\"\n", bRunOn, qPrintable(strCaption));
        return 1;
    }
    std::puts("PASS: the dialog ran modally and InitInstance returned false after it closed");
    return 0;
}
