// Draws the window with an R260 layout and a fastboot file loaded into a PNG, for a look at the
// dialog, the layout map below it and the glyphs; with --fit-to-rows, the map fit to the rows.
// Given a second PNG, builds the image first (the status line then shows its hashes) and draws the
// image check of it alone there, its settings read from its records; given a third, draws there
// the comparison of the image with a copy that differs in a row and a SYSINFO block, in the
// project's layout, the row's bytes shown.
#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "ui/CorvaDlg.h"
#include "ui/ImageCheckDialog.h"
#include "ui/ImageCompareDialog.h"
#include "ui/Places.h"
#include "ui/Workbench.h"

using namespace corva;

namespace {

// Row 1 of R260 with a fastboot file carries its first 32 bytes again at 4096.
QString MakeBurnImageFile(const QTemporaryDir& dir, const QString& strName, int nSize)
{
    const QString strPath = uitest::MakeBinFile(dir, strName, nSize, 0x11223344);
    QByteArray bytes = uitest::ReadFileBytes(strPath);
    bytes.replace(4096, 32, bytes.left(32));
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(strPath));
    }
    return strPath;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList pngs;
    bool bFitToRows = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--fit-to-rows") {
            bFitToRows = true;
        } else {
            pngs << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (pngs.isEmpty() || pngs.size() > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [CHECK.png [COMPARE.png]] [--fit-to-rows]\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    CWorkbench wb(dir.filePath(QStringLiteral("settings.ini")));
    wb.show();
    if (!QTest::qWaitForWindowExposed(&wb)) {
        return 1;
    }
    CCorvaDlg& dlg = wb.Dialog();

    uitest::CModalAnswerer answerer;
    uitest::ChooseItem(dlg, IDC_COMBO_PLATFORM, 2);
    uitest::TypeInto(dlg, IDC_EDIT_SYSINFO_ADDR, QStringLiteral("0x20000"));
    uitest::TypeInto(dlg, IDC_EDIT_SYSINFO_GAP, QStringLiteral("0x2000"));
    answerer.QueueFile(MakeBurnImageFile(dir, QStringLiteral("image.bin"), 0x18000));
    uitest::Click(dlg, kRowOpenIds[0]);
    answerer.QueueFile(uitest::MakeBinFile(dir, QStringLiteral("fastboot.bin"), 0x4000, 0x5A5A5A5A));
    uitest::Click(dlg, IDC_BTN_FASTBOOT);
    const char* const apszNames[] = {"qrx417kr260.bin", "bootanim.bin", "rom.bin"};
    const int anSizes[] = {0x30000, 0x8000, 0x2000};
    for (int i = 0; i < 3; ++i) {
        uitest::Click(dlg, IDC_BTN_ADD);
        answerer.QueueFile(uitest::MakeBinFile(dir, QString::fromLatin1(apszNames[i]), anSizes[i], 0x46445055));
        uitest::Click(dlg, kRowOpenIds[static_cast<std::size_t>(i + 2)]);
    }
    QTest::qWait(1200);  // past the refresh timers' jolt, which rewrites the offsets
    for (QToolButton* pButton : wb.StatusBar().findChildren<QToolButton*>()) {
        if (bFitToRows && pButton->text() == QString::fromUtf8(texts::kMapFitToRows)) {
            pButton->click();
        }
    }
    QCoreApplication::processEvents();

    const QString strImage = dir.filePath(QStringLiteral("flash.bin"));
    const QString strProject = dir.filePath(QStringLiteral("r260.json"));
    if (pngs.size() >= 2) {
        answerer.QueueFile(strProject);
        wb.SaveProjectAs();
        answerer.QueueFile(strImage);
        uitest::Click(dlg, IDC_BTN_OUTPUT);
        QTest::qWait(200);  // the window grows to the status line's new lines
    }
    if (!wb.grab().save(pngs[0])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pngs[0]));
        return 1;
    }
    CPlaces places(dir.filePath(QStringLiteral("settings.ini")));
    if (pngs.size() >= 2) {
        CImageCheckDialog check(&wb, places, LayoutMapInputOf(dlg.Logic()).settings);
        check.SetImage(strImage);
        QSignalSpy done(&check, &CImageCheckDialog::checked);
        check.Check();
        done.wait(30000);
        check.show();
        if (!QTest::qWaitForWindowExposed(&check) || !check.grab().save(pngs[1])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(pngs[1]));
            return 1;
        }
    }
    if (pngs.size() == 3) {
        QByteArray bytes = uitest::ReadFileBytes(strImage);
        const int nRow3 = static_cast<int>(dlg.Logic().State().Entry(2).dwOffset);
        for (const int nAt : {nRow3 + 0x123, 0x20004}) {
            bytes[nAt] = static_cast<char>(bytes[nAt] ^ 0x5A);
        }
        const QString strChanged = dir.filePath(QStringLiteral("flash-changed.bin"));
        QFile changed(strChanged);
        if (!changed.open(QIODevice::WriteOnly) || changed.write(bytes) != bytes.size()) {
            return 1;
        }
        changed.close();
        CImageCompareDialog compare(&wb, places, LayoutMapInputOf(dlg.Logic()).settings);
        compare.SetImages(strImage, strChanged);
        compare.SetWith(strProject);
        QSignalSpy done(&compare, &CImageCompareDialog::compared);
        compare.Compare();
        done.wait(30000);
        QTreeWidget& parts = compare.PartList();
        for (int i = 0; i < parts.topLevelItemCount(); ++i) {
            if (parts.topLevelItem(i)->text(0) == QString::fromStdString(FormatText(texts::kFmtCheckRow, 3))) {
                parts.setCurrentItem(parts.topLevelItem(i));
            }
        }
        compare.show();
        if (!QTest::qWaitForWindowExposed(&compare) || !compare.grab().save(pngs[2])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(pngs[2]));
            return 1;
        }
    }
    return 0;
}
