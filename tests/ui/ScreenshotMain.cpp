// Draws the dialog with three rows loaded into a PNG, for a look at the layout and the glyphs.
#include <cstdio>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "core/ControlIds.h"
#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "ui/CorvaDlg.h"

using namespace corva;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    CCorvaDlg dlg;
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) {
        return 1;
    }

    uitest::CModalAnswerer answerer;
    uitest::TypeInto(dlg, IDC_EDIT_SYSINFO_ADDR, QStringLiteral("0x3C000"));
    uitest::TypeInto(dlg, IDC_EDIT_SYSINFO_GAP, QStringLiteral("0x1000"));
    const char* const apszNames[] = {"spildr.bin", "stepldr.bin", "update.bin"};
    const int anSizes[] = {0x1234, 0x20000, 0x5678};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            uitest::Click(dlg, IDC_BTN_ADD);
        }
        answerer.QueueFile(uitest::MakeBinFile(dir, QString::fromLatin1(apszNames[i]), anSizes[i], 0x46445055));
        uitest::Click(dlg, kRowOpenIds[static_cast<std::size_t>(i)]);
    }
    uitest::Click(dlg, IDC_BTN_ADD);
    QTest::qWait(1200);  // past the refresh timers' jolt, which rewrites the offsets
    uitest::TypeInto(dlg, kRowOffsetIds[3], QStringLiteral("0x30000"));
    QCoreApplication::processEvents();

    if (!dlg.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
