// CORVA_SETTINGS naming a named pipe or a huge file: the window starts without waiting and without
// reading it, the status line says so, the places last this run, and the file stays as it was.
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "ui/Places.h"

using namespace corva;

namespace {

// Opens the pipe's writing end whenever a reader waits on it, after a grace period: a start that
// blocked in open() then goes on, and the test fails instead of hanging.
class CPipeUnblocker {
public:
    explicit CPipeUnblocker(const QByteArray& path)
        : m_thread([this, path] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (!m_bDone) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  if (std::chrono::steady_clock::now() < deadline) {
                      continue;
                  }
                  // Without a reader this fails at once (ENXIO).
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      m_bUnblocked = true;
                      ::close(fd);
                  }
              }
          })
    {
    }
    ~CPipeUnblocker()
    {
        m_bDone = true;
        m_thread.join();
    }
    CPipeUnblocker(const CPipeUnblocker&) = delete;
    CPipeUnblocker& operator=(const CPipeUnblocker&) = delete;

    bool Unblocked() const { return m_bUnblocked; }

private:
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bUnblocked{false};
    std::thread m_thread;
};

// The largest resident size the process has had, in bytes.
long long PeakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

}  // namespace

class CSettingsFilePosixTest : public QObject {
    Q_OBJECT

private slots:
    void pipeOrHugeFileIsNeverHandedToQt_data();
    void pipeOrHugeFileIsNeverHandedToQt();
};

void CSettingsFilePosixTest::pipeOrHugeFileIsNeverHandedToQt_data()
{
    QTest::addColumn<bool>("bPipe");
    QTest::newRow("a named pipe") << true;
    // Sparse: it takes no disk space, but whatever reads it whole takes its size in memory.
    QTest::newRow("a sparse file of 256 MiB") << false;
}

void CSettingsFilePosixTest::pipeOrHugeFileIsNeverHandedToQt()
{
    QFETCH(bool, bPipe);
    constexpr qint64 kHugeBytes = qint64{256} << 20;
    QTemporaryDir dir;
    const QString strSettings = dir.filePath(QStringLiteral("settings.ini"));
    const QByteArray path = QFile::encodeName(strSettings);
    if (bPipe) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else {
        QFile file(strSettings);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kHugeBytes));
    }
    qputenv("CORVA_SETTINGS", path);
    const long long nPeakBefore = PeakResidentBytes();
    {
        const CPipeUnblocker unblocker(path);
        CPlaces places;
        QVERIFY2(!unblocker.Unblocked(), "the settings waited for the pipe's writer");
        QCOMPARE(places.UnreadFile(), strSettings);
        places.RememberFolder(CPlaces::Kind::Output, dir.path());
        QCOMPARE(places.Folder(CPlaces::Kind::Output), dir.path());
        QVERIFY(!unblocker.Unblocked());
    }
    qunsetenv("CORVA_SETTINGS");
    // Reading the sparse file whole would take at least its size.
    QVERIFY2(PeakResidentBytes() - nPeakBefore < kHugeBytes / 4,
             qPrintable(QStringLiteral("the peak grew by %1 bytes").arg(PeakResidentBytes() - nPeakBefore)));
    struct stat st {};
    QCOMPARE(::lstat(path.constData(), &st), 0);
    if (bPipe) {
        QVERIFY(S_ISFIFO(st.st_mode));
    } else {
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(static_cast<qint64>(st.st_size), kHugeBytes);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList({QStringLiteral("settings.ini")}));
}

QTEST_GUILESS_MAIN(CSettingsFilePosixTest)
#include "SettingsFilePosixTest.moc"
