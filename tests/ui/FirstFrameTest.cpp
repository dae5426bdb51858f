// Opening a project whose row 1 is large, on R260 with a fastboot file: the window is shown without
// its own thread reading row 1 for the BurnImage copy; the copy reaches the map once the search
// ends, and a file that has not changed is not searched again.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <QtTest>

#include "core/files/OsFile.h"
#include "core/image/LayoutMap.h"
#include "core/project/ProjectFile.h"
#include "ui/CorvaDlg.h"
#include "ui/LayoutMapStrip.h"
#include "ui/Workbench.h"

namespace corva {
namespace {

constexpr std::uint64_t kRow1Bytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kFastbootBytes = 0x10000;
constexpr char kBurnHead[] = "BIMG-header-block-0123456789abcd";
// A search reads 32 bytes at every multiple of 4096; the window's thread may read a row's first
// words, never that many.
constexpr std::uint64_t kSearchReads = kRow1Bytes / 4096;

// A sparse file of nLength bytes with the 32-byte head at 0 and again at nCopyAt.
void MakeRow1(const std::filesystem::path& path, std::uint64_t nCopyAt)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(kBurnHead, 32);
        out.seekp(static_cast<std::streamoff>(nCopyAt));
        out.write(kBurnHead, 32);
    }
    std::filesystem::resize_file(path, kRow1Bytes);
}

// Where the map shows the BurnImage header's second copy; nothing while it shows none.
std::optional<std::uint64_t> MapCopyStart(CWorkbench& wb, std::uint64_t nRow1Offset)
{
    const LayoutMapView& view = wb.MapStrip().View();
    const auto it = std::find_if(view.blocks.begin(), view.blocks.end(), [&](const MapBlock& block) {
        return block.kind == MapBlockKind::Record && block.nStart > nRow1Offset && block.nStart < nRow1Offset + kRow1Bytes &&
               block.nEnd - block.nStart == 32;
    });
    return it == view.blocks.end() ? std::nullopt : std::optional<std::uint64_t>(it->nStart - nRow1Offset);
}

}  // namespace

class CFirstFrameTest : public QObject {
    Q_OBJECT

private slots:
    void ShownBeforeRow1IsSearchedAndSearchedOnlyWhenItChanged()
    {
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        const std::filesystem::path row1 = folder / "image.bin";
        MakeRow1(row1, kRow1Bytes - 4096);
        {
            std::ofstream fastboot(folder / "fastboot.bin", std::ios::binary);
            fastboot << std::string(kFastbootBytes, '\x5A');
        }
        BuildChoices choices;
        choices.platform = ChipPlatform::R260;
        choices.mode = PackMode::Normal;
        choices.sysInfoAddr = static_cast<std::uint32_t>(kRow1Bytes + kFastbootBytes);
        choices.sysInfoGap = 0x1000;
        choices.files.push_back(row1.string());
        choices.fastboot = (folder / "fastboot.bin").string();
        choices.strOutput = (folder / "out.bin").string();
        const std::string strProject = (folder / "big.json").string();
        QVERIFY(SaveProjectFile(strProject, choices));

        CWorkbench wb(dir.filePath(QStringLiteral("settings.ini")));
        const std::uint64_t nReadsBefore = os::ReadCountOnThisThread();
        QVERIFY(wb.OpenProject(strProject));
        wb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wb));
        QVERIFY2(os::ReadCountOnThisThread() - nReadsBefore < kSearchReads / 16,
                 qPrintable(QStringLiteral("%1 reads on the window's thread").arg(os::ReadCountOnThisThread() - nReadsBefore)));
        // Opening a project makes the dialog, and its logic, anew.
        const auto logic = [&wb]() -> const CCorvaLogic& { return wb.Dialog().Logic(); };
        const std::uint64_t nRow1Offset = logic().State().Entry(0).dwOffset;

        // Until the search ends, the map claims neither a copy nor its absence.
        QTRY_COMPARE_WITH_TIMEOUT(MapCopyStart(wb, nRow1Offset), std::optional<std::uint64_t>(kRow1Bytes - 4096), 20000);
        QVERIFY(!logic().BurnImageCopyPending());
        QVERIFY(!wb.StatusText().contains(QStringLiteral("BurnImage")));

        // The same file again: the copy is known at once, and nothing reads for it.
        const std::uint64_t nReadsAll = os::ReadCount();
        QVERIFY(wb.OpenProject(strProject));
        QVERIFY(!logic().BurnImageCopyPending());
        QCOMPARE(MapCopyStart(wb, nRow1Offset), std::optional<std::uint64_t>(kRow1Bytes - 4096));
        QVERIFY(os::ReadCount() - nReadsAll < kSearchReads / 16);

        // Changed in place, the file is searched again and the map follows it.
        MakeRow1(row1, 0x10000);
        std::filesystem::last_write_time(row1, std::filesystem::last_write_time(row1) + std::chrono::seconds(2));
        QVERIFY(wb.OpenProject(strProject));
        QVERIFY(logic().BurnImageCopyPending());
        QTRY_COMPARE_WITH_TIMEOUT(MapCopyStart(wb, nRow1Offset), std::optional<std::uint64_t>(0x10000), 20000);
    }
};

}  // namespace corva

QTEST_MAIN(corva::CFirstFrameTest)
#include "FirstFrameTest.moc"
