#include "core/image/DigestWorker.h"

namespace corva {

CDigestWorker::CDigestWorker()
{
    if (HasSpareCore()) {
        m_thread = std::thread([this] { Loop(); });
    }
}

CDigestWorker::~CDigestWorker()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_bQuit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

bool CDigestWorker::HasSpareCore()
{
    return std::thread::hardware_concurrency() > 1;
}

void CDigestWorker::Add(StreamDigest& digest, const std::uint8_t* pData, std::size_t nCount)
{
    if (nCount != 0) {
        m_pending.push_back({&digest, nullptr, pData, nCount});
    }
}

void CDigestWorker::Add(CSha256& sha256, const std::uint8_t* pData, std::size_t nCount)
{
    if (nCount != 0) {
        m_pending.push_back({nullptr, &sha256, pData, nCount});
    }
}

void CDigestWorker::Feed(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.pDigest) {
            run.pDigest->Update(run.pData, run.nCount);
        } else {
            run.pSha256->Update(run.pData, run.nCount);
        }
    }
}

void CDigestWorker::Post()
{
    if (!m_thread.joinable()) {
        Feed(m_pending);
        m_pending.clear();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_bBusy; });
    m_posted.swap(m_pending);
    m_pending.clear();
    m_bBusy = !m_posted.empty();
    lock.unlock();
    m_changed.notify_all();
}

void CDigestWorker::Wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_bBusy; });
}

void CDigestWorker::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bBusy || m_bQuit; });
        if (!m_bBusy) {
            return;
        }
        lock.unlock();
        Feed(m_posted);
        lock.lock();
        m_bBusy = false;
        m_changed.notify_all();
    }
}

}  // namespace corva
