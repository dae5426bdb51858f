#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "core/image/ImageWriter.h"

namespace corva {

// The long part of an output build: the described image rendered into its file. It touches no
// control and shows nothing, so a window may run it on a thread of its own and go on handling
// its events; how far it has come and the request to stop are read and made from any thread.
class COutputWriteJob {
public:
    COutputWriteJob(CImageWriter& writer, std::string strTarget) : m_writer(writer), m_strTarget(std::move(strTarget)) {}
    COutputWriteJob(const COutputWriteJob&) = delete;
    COutputWriteJob& operator=(const COutputWriteJob&) = delete;

    // Renders the image into the target, once, on whichever thread runs it.
    void Run();
    // Renders every byte as Run does and writes none: a dry run, whose target stays as it is.
    void RunWithoutWriting();
    // Renders the bytes Run writes into the sink in place of the target, which is not touched.
    void RunToSink(const CImageWriter::Sink& sink);
    // Called on the rendering thread after each chunk with Done and ImageLength, for a caller that
    // runs the job on its own thread and has no loop to poll from.
    void SetProgressObserver(CImageWriter::ProgressCallback observer) { m_observer = std::move(observer); }
    // The write stops after the chunk it is at; the target stays as it was. A paused write
    // wakes to stop.
    void Cancel();
    // The write waits after the chunk it is at until Resume or Cancel, so that a question put
    // to the user meanwhile still decides about an image not yet complete.
    void Pause();
    void Resume();
    // Whether Run has returned: the image is in place (or the write failed) whatever is asked now.
    bool IsFinished() const { return m_bFinished.load(std::memory_order_acquire); }
    bool IsCancelRequested() const { return m_stop.Requested(); }
    // Image bytes written so far, of ImageLength.
    std::uint64_t Done() const { return m_nDone.load(std::memory_order_relaxed); }
    std::uint64_t ImageLength() const { return m_writer.ImageLength(); }

    // After Run has returned, on the thread that waited for it: the outcome. What the render
    // threw is thrown here, where the build's handler catches it as before.
    RenderResult TakeResult();

private:
    void RunRender(const std::function<RenderResult()>& render);
    void WaitWhilePaused();

    CImageWriter& m_writer;
    std::string m_strTarget;
    CRenderStop m_stop;
    CImageWriter::ProgressCallback m_observer;
    std::atomic<std::uint64_t> m_nDone{0};
    std::atomic<bool> m_bFinished{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged;
    bool m_bPaused = false;
    RenderResult m_result;
    std::exception_ptr m_failure;
};

// How far a write has come, for the window's progress area: bytes written of the image's length,
// and the speed once some time has passed.
std::string ImageWriteProgressText(std::uint64_t nDone, std::uint64_t nTotal, std::uint64_t nElapsedMs);

}  // namespace corva
