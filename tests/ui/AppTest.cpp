// The application's start-up: InitInstance runs the dialog modally and, once the dialog has been
// closed, returns false so that the application ends. A plain main, since the test needs the
// application object itself.
#include <cstdio>
#include <cstdlib>

#include <QTimer>

#include "ui/CorvaApp.h"
#include "ui/CorvaDlg.h"

int main(int argc, char** argv)
{
    corva::CCorvaApp app(argc, argv);
    QString strCaption;
    QTimer::singleShot(0, &app, [&strCaption] {
        if (auto* pDlg = qobject_cast<corva::CCorvaDlg*>(QApplication::activeModalWidget())) {
            strCaption = pDlg->windowTitle();
            pDlg->close();
        }
    });
    QTimer::singleShot(10000, &app, [] {
        std::fputs("FAIL: the dialog did not close\n", stderr);
        std::exit(1);
    });

    const bool bRunOn = app.InitInstance();
    if (bRunOn || strCaption != QStringLiteral("QRX417K 烧录文件合并工具 V3.9")) {
        std::fprintf(stderr, "FAIL: InitInstance returned %d, modal dialog \"%s\"\n", bRunOn, qPrintable(strCaption));
        return 1;
    }
    std::puts("PASS: the dialog ran modally and InitInstance returned false after it closed");
    return 0;
}
