// corva-cli build's setting options on corva's command line set the window up before the files
// load: R260 with its SYSINFO address and interval, then the five files R260 takes. The toolkit
// never sees "--platform", which it would take for its own. A plain main, since the test needs the
// application object itself.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "ModalAnswerer.h"
#include "UiFixtures.h"
#include "core/dialog/ControlIds.h"
#include "ui/CorvaApp.h"
#include "ui/CorvaDlg.h"
#include "ui/Workbench.h"

namespace {

// What the window showed, copied out while it was still open so that the checks can run after it
// has closed. The -1 matches no platform, so a window that never appeared fails the checks.
struct Seen {
    int nPlatform = -1;
    QString strSysInfoAddr;
    QString strSysInfoGap;
    std::uint32_t dwSysInfoAddr = 0;
    std::uint32_t dwSysInfoGap = 0;
    QStringList rows;
};

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    // Set before the application object exists, so that settings go to the temporary folder from
    // the start.
    qputenv("CORVA_SETTINGS", dir.filePath(QStringLiteral("settings.ini")).toUtf8());
    // These arrays own the bytes that args points into, so the list must be complete before the
    // pointers are taken; a later push_back could move them.
    std::vector<QByteArray> arguments = {argc > 0 ? QByteArray(argv[0]) : QByteArray("test"), "--platform", "r260",
                                         "--sysinfo-addr", "0x3C000", "--sysinfo-gap", "0x2000"};
    const QStringList names = {QStringLiteral("image.bin"), QStringLiteral("qrxldr.bin"), QStringLiteral("qrx417kr260.bin"),
                               QStringLiteral("bootanim.bin"), QStringLiteral("rom.bin")};
    QStringList files;
    for (const QString& strName : names) {
        // The list's size before the append numbers the files, so the values run from 0x300 and
        // 0x1000 for image.bin to 0x304 and 0x1004 for rom.bin, and no two files are made alike.
        files << corva::uitest::MakeBinFile(dir, strName, 0x300 + static_cast<int>(files.size()), 0x1000U + files.size());
        arguments.push_back(files.back().toLocal8Bit());
    }
    std::vector<char*> args;
    for (QByteArray& argument : arguments) {
        args.push_back(argument.data());
    }
    // An argument vector ends in a null pointer that the count leaves out: seven option words and
    // five files make 12 arguments in 13 entries.
    args.push_back(nullptr);

    // As main() starts the window.
    corva::CCorvaArguments line(static_cast<int>(args.size()) - 1, args.data());
    if (line.AnswerWithoutWindow()) {
        std::fputs("FAIL: the options were taken for --help or --version\n", stderr);
        return 1;
    }
    // Built from what line leaves over, not from args. Since line is declared first it outlives
    // app, and Qt needs argc and argv for as long as the application object lives.
    corva::CCorvaApp app(line.Argc(), line.Argv(), line.Options());
    corva::uitest::CModalAnswerer answerer;
    Seen seen;
    // Started before InitInstance, which blocks in the modal loop; the timer fires inside that
    // loop, half a second in, to leave time for the files to load. Without an active workbench it
    // records nothing and closes nothing.
    QTimer::singleShot(500, &app, [&seen] {
        if (auto* pWorkbench = qobject_cast<corva::CWorkbench*>(QApplication::activeModalWidget())) {
            corva::CCorvaDlg& dlg = pWorkbench->Dialog();
            seen.nPlatform = dlg.GetCurSel(corva::IDC_COMBO_PLATFORM);
            seen.strSysInfoAddr = QString::fromStdString(dlg.GetDlgItemText(corva::IDC_EDIT_SYSINFO_ADDR));
            seen.strSysInfoGap = QString::fromStdString(dlg.GetDlgItemText(corva::IDC_EDIT_SYSINFO_GAP));
            seen.dwSysInfoAddr = dlg.Logic().State().m_nSysInfoAddr;
            seen.dwSysInfoGap = dlg.Logic().State().m_nSysInfoGap;
            for (int i = 0; i < dlg.Logic().State().FileCount(); ++i) {
                seen.rows << QString::fromStdString(dlg.GetDlgItemText(corva::kRowPathIds[static_cast<std::size_t>(i)]));
            }
            // Past the unsaved-changes question: the rows were never saved.
            pWorkbench->done(0);
        }
    });
    // InitInstance returns only once the window closes, so a window left open would hang the test;
    // this ends the process with a failure after ten seconds.
    QTimer::singleShot(10000, &app, [] {
        std::fputs("FAIL: the window did not close\n", stderr);
        std::exit(1);
    });
    app.InitInstance();

    // Rows show native separators, so on Windows the expected paths need backslashes too.
    QStringList expected;
    for (const QString& strFile : files) {
        expected << QDir::toNativeSeparators(strFile);
    }
    bool bPassed = true;
    // Notes a failure and carries on, so that one run reports every check that does not hold.
    const auto Check = [&bPassed](bool bHolds, const char* pszWhat) {
        if (!bHolds) {
            std::fprintf(stderr, "FAIL: %s\n", pszWhat);
            bPassed = false;
        }
    };
    Check(answerer.Messages().isEmpty(), qPrintable(QStringLiteral("no message: ") + answerer.Messages().join(QLatin1Char('|'))));
    Check(seen.nPlatform == static_cast<int>(corva::ChipPlatform::R260), "the platform is 417KR260");
    // The field and the state are compared separately: 0x3C000 must show padded to eight digits,
    // as 0x0003C000, and also have reached the logic as a number.
    Check(seen.strSysInfoAddr == QStringLiteral("0x0003C000") && seen.dwSysInfoAddr == 0x3C000,
          qPrintable(QStringLiteral("the SYSINFO address is 0x3C000: ") + seen.strSysInfoAddr));
    Check(seen.strSysInfoGap == QStringLiteral("0x00002000") && seen.dwSysInfoGap == 0x2000,
          qPrintable(QStringLiteral("the SYSINFO interval is 0x2000: ") + seen.strSysInfoGap));
    // Comparing whole lists also catches a missing or extra row and files loaded out of order.
    Check(seen.rows == expected, qPrintable(QStringLiteral("rows hold ") + seen.rows.join(QStringLiteral(", "))));
    if (!bPassed) {
        return 1;
    }
    std::puts("PASS: the options set up R260 and its SYSINFO fields, and the five files filled rows 1 to 5");
    return 0;
}
