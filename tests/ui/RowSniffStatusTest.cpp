// A large row that holds nothing but 0x00 (sparse where the system allows, as the BurnImage test's
// row 1): the window is shown without its own thread reading the file, the warning reaches the status line once the sniff ends, and the same file opened
// again warns at once without being read again.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <QtTest>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/files/OsFile.h"
#include "core/project/ProjectFile.h"
#include "ui/Workbench.h"

namespace corva {
namespace {

constexpr std::uint64_t kRowBytes = std::uint64_t{256} << 20;
// The sniff reads the file in blocks of 1 MiB; the window's thread may read a row's first words.
constexpr std::uint64_t kSniffReads = kRowBytes >> 20;

}  // namespace

class CRowSniffStatusTest : public QObject {
    Q_OBJECT

private slots:
    void AHugeRowIsSniffedOffTheWindowsThreadAndOnceOnly()
    {
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        {
            std::ofstream row1(folder / "boot.bin", std::ios::binary);
            row1 << std::string(0x1000, '\x5A');
        }
        const std::filesystem::path zeros = folder / "zeros.bin";
        { std::ofstream(zeros, std::ios::binary); }
        std::filesystem::resize_file(zeros, kRowBytes);  // sparse: all 0x00
        BuildChoices choices;
        choices.platform = ChipPlatform::R200;
        choices.files = {(folder / "boot.bin").string(), zeros.string()};
        choices.strOutput = (folder / "out.bin").string();
        const std::string strProject = (folder / "zeros.json").string();
        QVERIFY(SaveProjectFile(strProject, choices));
        // The Chinese text of the warning, as the status line shows it.
        const QString strWarning = QString::fromStdString(FormatText(texts::kFmtRowAllZero, 2, "zeros.bin",
                                                                     static_cast<unsigned long long>(kRowBytes)));

        CWorkbench wb(dir.filePath(QStringLiteral("settings.ini")));
        const std::uint64_t nReadsBefore = os::ReadCountOnThisThread();
        QVERIFY(wb.OpenProject(strProject));
        wb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wb));
        QVERIFY2(os::ReadCountOnThisThread() - nReadsBefore < kSniffReads / 16,
                 qPrintable(QStringLiteral("%1 reads on the window's thread").arg(os::ReadCountOnThisThread() - nReadsBefore)));
        QTRY_VERIFY_WITH_TIMEOUT(wb.StatusText().contains(strWarning), 30000);

        const std::uint64_t nReadsAll = os::ReadCount();
        QVERIFY(wb.OpenProject(strProject));
        QVERIFY2(wb.StatusText().contains(strWarning), qPrintable(wb.StatusText()));
        QVERIFY(os::ReadCount() - nReadsAll < kSniffReads / 16);
    }
};

}  // namespace corva

QTEST_MAIN(corva::CRowSniffStatusTest)
#include "RowSniffStatusTest.moc"
