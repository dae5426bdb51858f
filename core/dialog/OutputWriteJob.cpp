#include "core/dialog/OutputWriteJob.h"

#include <utility>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/WindowServices.h"

namespace corva {

void IWindowServices::RunOutputWriteJob(COutputWriteJob& write)
{
    write.Run();
}

void COutputWriteJob::Run()
{
    RunRender([this] { return m_writer.RenderToFile(m_strTarget); });
}

void COutputWriteJob::RunWithoutWriting()
{
    RunRender([this] { return m_writer.RenderToSink([](const std::uint8_t*, std::size_t) { return true; }); });
}

void COutputWriteJob::RunToSink(const CImageWriter::Sink& sink)
{
    RunRender([this, &sink] { return m_writer.RenderFileToSink(sink); });
}

void COutputWriteJob::RunRender(const std::function<RenderResult()>& render)
{
    m_writer.SetProgress([this](std::uint64_t nDone, std::uint64_t nTotal) {
        m_nDone.store(nDone, std::memory_order_relaxed);
        if (m_observer) {
            m_observer(nDone, nTotal);
        }
        // The writer looks for a stop right after this: a cancel that ends the pause takes effect.
        WaitWhilePaused();
    });
    m_writer.SetStop(&m_stop);
    // Nothing may leave a thread of its own: the exception waits for the thread that reads the result.
    try {
        m_result = render();
    } catch (...) {
        m_failure = std::current_exception();
    }
    m_writer.SetProgress({});
    m_writer.SetStop(nullptr);
    m_bFinished.store(true, std::memory_order_release);
}

void COutputWriteJob::Cancel()
{
    m_stop.Request();
    Resume();
}

void COutputWriteJob::Pause()
{
    const std::lock_guard<std::mutex> lock(m_pauseMutex);
    m_bPaused = true;
}

void COutputWriteJob::Resume()
{
    {
        const std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_bPaused = false;
    }
    m_pauseChanged.notify_all();
}

void COutputWriteJob::WaitWhilePaused()
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseChanged.wait(lock, [this] { return !m_bPaused; });
}

RenderResult COutputWriteJob::TakeResult()
{
    if (m_failure) {
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
    return m_result;
}

std::string ImageWriteProgressText(std::uint64_t nDone, std::uint64_t nTotal, std::uint64_t nElapsedMs)
{
    constexpr double kMiB = 1024.0 * 1024.0;
    const double dDone = static_cast<double>(nDone) / kMiB;
    const double dTotal = static_cast<double>(nTotal) / kMiB;
    // A speed from the first few chunks says more about the disk cache than about the write.
    constexpr std::uint64_t kMinSpeedMs = 200;
    if (nElapsedMs < kMinSpeedMs) {
        return FormatText(texts::kFmtWriteProgress, dDone, dTotal);
    }
    return FormatText(texts::kFmtWriteProgressSpeed, dDone, dTotal, dDone * 1000.0 / static_cast<double>(nElapsedMs));
}

}  // namespace corva
