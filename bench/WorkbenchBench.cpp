// One keystroke in the window as a user gives it, on R260 with a fastboot file and rows of nearly
// 4 GiB: the time the window takes for it and the reads of row files it makes. And the window's
// first frame with that project opened, beside a QLabel in a QMainWindow: in this process, and
// from the start of a process of its own, as a user who opens the project waits for it. Run
// offscreen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "core/dialog/ControlIds.h"
#include "core/files/OsFile.h"
#include "core/project/ProjectFile.h"
#include "ui/CorvaDlg.h"
#include "ui/Workbench.h"

namespace {

using namespace corva;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kRow1Bytes = 1024 * kMiB;
constexpr std::uint64_t kOtherRowBytes = 400 * kMiB;
constexpr int kOtherFiles = 6;  // rows 3 to 8
// Past row 1 and the fastboot row; the SYSINFO blocks go there and rows 3 to 8 after them.
constexpr std::uint32_t kSysInfoAddr = static_cast<std::uint32_t>(kRow1Bytes + kOtherRowBytes);
constexpr std::uint32_t kSysInfoGap = 0x1000;

// A sparse file of nLength bytes holding abHead at 0 and, when nCopyAt is not 0, again there.
void MakeSparseFile(const std::filesystem::path& path, std::uint64_t nLength, const std::string& strHead,
                    std::uint64_t nCopyAt = 0)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(strHead.data(), static_cast<std::streamsize>(strHead.size()));
        if (nCopyAt != 0) {
            out.seekp(static_cast<std::streamoff>(nCopyAt));
            out.write(strHead.data(), static_cast<std::streamsize>(strHead.size()));
        }
    }
    std::filesystem::resize_file(path, nLength);
}

// The project and its files, in a temporary folder removed with it.
class CBigProject {
public:
    CBigProject()
    {
        const std::filesystem::path folder = m_dir.path().toStdString();
        // The BurnImage header block: 32 bytes, its copy at the last multiple of 4096 in row 1.
        const std::string strBurnHead = "BIMG-header-block-0123456789abcd";
        static_assert(sizeof "BIMG-header-block-0123456789abcd" - 1 == 32);
        const std::string strRow1 = (folder / "image.bin").string();
        MakeSparseFile(strRow1, kRow1Bytes, strBurnHead, kRow1Bytes - 4096);
        const std::string strFastboot = (folder / "fastboot.bin").string();
        MakeSparseFile(strFastboot, kOtherRowBytes, std::string(32, '\x5A'));

        BuildChoices choices;
        choices.platform = ChipPlatform::R260;
        choices.mode = PackMode::Normal;
        choices.sysInfoAddr = kSysInfoAddr;
        choices.sysInfoGap = kSysInfoGap;
        choices.files.push_back(strRow1);
        choices.fastboot = strFastboot;
        for (int i = 0; i < kOtherFiles; ++i) {
            const std::string strRow = (folder / ("row" + std::to_string(i + 3) + ".bin")).string();
            MakeSparseFile(strRow, kOtherRowBytes, "ROW" + std::to_string(i + 3));
            choices.files.push_back(strRow);
        }
        choices.strOutput = (folder / "out.bin").string();
        m_strProject = (folder / "big.json").string();
        if (!SaveProjectFile(m_strProject, choices)) {
            m_strProject.clear();
        }
    }

    CBigProject(const CBigProject&) = delete;
    CBigProject& operator=(const CBigProject&) = delete;

    // Empty when the project could not be written.
    const std::string& Path() const { return m_strProject; }
    QString SettingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

private:
    QTemporaryDir m_dir;
    std::string m_strProject;
};

// The window as a user sets it up, by opening a project that names every file.
class CKeystrokeWindow {
public:
    CKeystrokeWindow()
    {
        if (m_project.Path().empty()) {
            m_strError = "the project could not be written";
            return;
        }

        // A box would wait for a user; it is closed and named as an error instead.
        m_boxCloser.setInterval(50);
        QObject::connect(&m_boxCloser, &QTimer::timeout, [this] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_strError = "a message box: " + pBox->text().toStdString();
                pBox->reject();
            }
        });
        m_boxCloser.start();

        m_pWindow = std::make_unique<CWorkbench>(m_project.SettingsFile());
        m_pWindow->show();
        m_pWindow->activateWindow();
        if (!m_pWindow->OpenProject(m_project.Path()) || m_pWindow->Dialog().Logic().State().FileCount() != 8) {
            m_strError = "the project did not open whole";
        }
        Settle();
    }

    CKeystrokeWindow(const CKeystrokeWindow&) = delete;
    CKeystrokeWindow& operator=(const CKeystrokeWindow&) = delete;

    const std::string& Error() const { return m_strError; }

    QLineEdit* Field(int nId)
    {
        auto* pField = qobject_cast<QLineEdit*>(m_pWindow->Dialog().Control(nId));
        pField->setFocus();
        pField->end(false);
        return pField;
    }

    // Lets the refresh timers that the last commit started run out, so that none fires while
    // keystrokes are timed.
    static void Settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

private:
    CBigProject m_project;
    QTimer m_boxCloser;
    std::unique_ptr<CWorkbench> m_pWindow;
    std::string m_strError;
};

// Made at the first benchmark, gone before the application.
std::unique_ptr<CKeystrokeWindow> g_pWindow;

CKeystrokeWindow& Window()
{
    if (!g_pWindow) {
        g_pWindow = std::make_unique<CKeystrokeWindow>();
    }
    return *g_pWindow;
}

// A digit typed at the end of the field, then taken away again with Backspace: each is one
// keystroke, and the field holds its old text after every second one.
void Keystroke(QLineEdit* pField, bool bDigit)
{
    const int nKey = bDigit ? Qt::Key_0 : Qt::Key_Backspace;
    const QString strText = bDigit ? QStringLiteral("0") : QString();
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pField, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pField, &release);
    // The key report the field posts, and the repaint.
    QCoreApplication::processEvents();
}

void RunKeystrokes(benchmark::State& state, int nFieldId)
{
    CKeystrokeWindow& window = Window();
    if (!window.Error().empty()) {
        state.SkipWithError(window.Error().c_str());
        return;
    }
    QLineEdit* pField = window.Field(nFieldId);
    const QString strBefore = pField->text();
    const std::uint64_t nReadsBefore = os::ReadCount();
    bool bDigit = true;
    for (auto _ : state) {
        Keystroke(pField, bDigit);
        bDigit = !bDigit;
    }
    const auto nReads = static_cast<double>(os::ReadCount() - nReadsBefore);
    state.counters["reads_per_keystroke"] = benchmark::Counter(nReads, benchmark::Counter::kAvgIterations);
    if (!bDigit) {
        Keystroke(pField, false);
    }
    if (pField->text() != strBefore || !window.Error().empty()) {
        state.SkipWithError(window.Error().empty() ? "the field did not take the keys" : window.Error().c_str());
    }
    CKeystrokeWindow::Settle();
}

void BM_KeystrokeInOffsetField(benchmark::State& state)
{
    RunKeystrokes(state, kRowOffsetIds[4]);
}

void BM_KeystrokeInAlignmentField(benchmark::State& state)
{
    RunKeystrokes(state, IDC_EDIT_ALIGN);
}

// Shows the window and waits until it is on the screen and painted.
void ShowAndPaint(QWidget& window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    window.repaint();
    QCoreApplication::processEvents();
}

// The floor: a window with nothing to read.
void BM_FirstFrameOfALabel(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QMainWindow window;
        window.setCentralWidget(new QLabel(QStringLiteral("Corva")));
        ShowAndPaint(window);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

// As the application opens a project named on its command line: the workbench shown, the project
// opened by an event queued before the first frame. The time is that to the first frame, until
// the window is on the screen and painted; the reads are those of the window's own thread until
// then, the search for the BurnImage copy on its other thread left out.
void BM_FirstFrameWithTheProject(benchmark::State& state)
{
    static const CBigProject s_project;
    if (s_project.Path().empty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    std::uint64_t nReads = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::uint64_t nReadsBefore = os::ReadCountOnThisThread();
        auto pWindow = std::make_unique<CWorkbench>(s_project.SettingsFile());
        bool bOpened = false;
        QTimer::singleShot(0, pWindow.get(), [&] { bOpened = pWindow->OpenProject(s_project.Path()); });
        ShowAndPaint(*pWindow);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        nReads += os::ReadCountOnThisThread() - nReadsBefore;
        // Untimed: the rest of the opening, and the window gone once its search has ended.
        while (!bOpened) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        pWindow.reset();
    }
    state.counters["window_thread_reads"] = benchmark::Counter(static_cast<double>(nReads), benchmark::Counter::kAvgIterations);
}

std::int64_t MonotonicNanoseconds()
{
    // steady_clock is the system's monotonic clock, the same in every process.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr char kChildOption[] = "--first-frame-child";

// In the child: the window of its kind shown and painted, the time of that printed; nothing after
// the first frame counts.
[[noreturn]] void RunFirstFrameChild(const std::string& strKind, const std::string& strProject, const QString& settings)
{
    std::unique_ptr<QWidget> pWindow;
    if (strKind == "label") {
        auto pMain = std::make_unique<QMainWindow>();
        // The same script as the window's, so that the floor loads the same fonts.
        pMain->setCentralWidget(new QLabel(QStringLiteral("Corva 输出文件")));
        pWindow = std::move(pMain);
    } else {
        auto pWorkbench = std::make_unique<CWorkbench>(settings);
        CWorkbench* pRaw = pWorkbench.get();
        QTimer::singleShot(0, pRaw, [pRaw, strProject] { pRaw->OpenProject(strProject); });
        pWindow = std::move(pWorkbench);
    }
    ShowAndPaint(*pWindow);
    std::printf("%lld\n", static_cast<long long>(MonotonicNanoseconds()));
    std::fflush(stdout);
    std::_Exit(0);
}

// From the start of a process to its first frame: this program again, in its child mode.
void RunFirstFrameOfAProcess(benchmark::State& state, const QStringList& childArguments)
{
    for (auto _ : state) {
        QProcess child;
        const std::int64_t nStart = MonotonicNanoseconds();
        child.start(QCoreApplication::applicationFilePath(), childArguments);
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the child gave no first frame");
            return;
        }
        const std::int64_t nFrame = std::atoll(child.readAllStandardOutput().constData());
        state.SetIterationTime(static_cast<double>(nFrame - nStart) / 1e9);
    }
}

void BM_ProcessFirstFrameOfALabel(benchmark::State& state)
{
    RunFirstFrameOfAProcess(state, {QString::fromLatin1(kChildOption), QStringLiteral("label")});
}

void BM_ProcessFirstFrameWithTheProject(benchmark::State& state)
{
    static const CBigProject s_project;
    if (s_project.Path().empty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    RunFirstFrameOfAProcess(state, {QString::fromLatin1(kChildOption), QStringLiteral("project"),
                                    QString::fromStdString(s_project.Path()), s_project.SettingsFile()});
}

BENCHMARK(BM_FirstFrameOfALabel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameWithTheProject)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessFirstFrameOfALabel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessFirstFrameWithTheProject)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInOffsetField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInAlignmentField)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == kChildOption) {
        RunFirstFrameChild(argv[2], argc >= 4 ? argv[3] : "", argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    g_pWindow.reset();
    benchmark::Shutdown();
    return 0;
}
