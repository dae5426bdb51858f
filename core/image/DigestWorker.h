#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/image/StreamDigest.h"

namespace corva {

// Feeds runs of bytes to digests on a thread of its own, a batch at a time, so that one pass over
// an image hashes each byte for the image and for its row on separate cores. Without a core to
// spare it feeds each batch on the caller's thread as it is posted.
class CDigestWorker {
public:
    CDigestWorker();
    ~CDigestWorker();
    CDigestWorker(const CDigestWorker&) = delete;
    CDigestWorker& operator=(const CDigestWorker&) = delete;

    // A run for the next batch; its bytes must stay as they are until that batch is done. Runs
    // into one digest are fed in the order they were added.
    void Add(StreamDigest& digest, const std::uint8_t* pData, std::size_t nCount);
    // As above, into a SHA-256 alone: a file's digest that needs no CRC or sum.
    void Add(CSha256& sha256, const std::uint8_t* pData, std::size_t nCount);
    // Waits until the batch posted before is done, then hands over the runs added since: a caller
    // that posts once a chunk may refill the chunk before last.
    void Post();
    // Waits until every batch posted is done; the digests may then be read.
    void Wait();

    // Whether the machine has cores enough to hash on a thread beside the caller's.
    static bool HasSpareCore();

private:
    struct Run {
        StreamDigest* pDigest;  // or, without it, pSha256
        CSha256* pSha256;
        const std::uint8_t* pData;
        std::size_t nCount;
    };
    static void Feed(const std::vector<Run>& runs);
    void Loop();

    std::vector<Run> m_pending;
    std::vector<Run> m_posted;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bBusy = false;
    bool m_bQuit = false;
    std::thread m_thread;
};

}  // namespace corva
