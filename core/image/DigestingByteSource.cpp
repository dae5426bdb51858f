#include "core/image/DigestingByteSource.h"

#include <algorithm>
#include <cstring>

namespace corva {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

}  // namespace

CDigestingByteSource::CDigestingByteSource(const IByteSource& source) : m_source(source)
{
    for (std::vector<std::uint8_t>& buffer : m_buffers) {
        buffer.resize(kBufferBytes);
    }
}

void CDigestingByteSource::PostBuffer() const
{
    m_worker.Add(m_sha256, m_buffers[m_nBuffer].data(), m_nFilled);
    m_worker.Post();
    m_nBuffer ^= 1;
    m_nFilled = 0;
}

void CDigestingByteSource::Take(const std::uint8_t* pData, std::size_t nCount) const
{
    while (nCount != 0) {
        const std::size_t nPart = std::min(nCount, kBufferBytes - m_nFilled);
        std::memcpy(m_buffers[m_nBuffer].data() + m_nFilled, pData, nPart);
        m_nFilled += nPart;
        m_nHashed += nPart;
        pData += nPart;
        nCount -= nPart;
        if (m_nFilled == kBufferBytes) {
            PostBuffer();
        }
    }
}

bool CDigestingByteSource::HashUpTo(std::uint64_t nEnd) const
{
    while (!m_bEnded && m_nHashed < nEnd) {
        // Straight into the buffer the worker is not hashing.
        const auto nAsk = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes - m_nFilled, nEnd - m_nHashed));
        const std::size_t nGot = m_source.ReadAt(m_nHashed, m_buffers[m_nBuffer].data() + m_nFilled, nAsk);
        if (nGot == 0) {
            m_bEnded = true;
            break;
        }
        m_nFilled += nGot;
        m_nHashed += nGot;
        if (m_nFilled == kBufferBytes) {
            PostBuffer();
        }
    }
    return !m_bEnded;
}

std::size_t CDigestingByteSource::ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const
{
    const std::size_t nGot = m_source.ReadAt(nPos, pBuffer, nCount);
    const std::uint64_t nEnd = nPos + nGot;
    if (nGot == 0 || nEnd <= m_nHashed || !HashUpTo(nPos)) {
        return nGot;
    }
    const auto nSkip = static_cast<std::size_t>(m_nHashed - nPos);
    Take(static_cast<const std::uint8_t*>(pBuffer) + nSkip, nGot - nSkip);
    return nGot;
}

ImageDigest CDigestingByteSource::Finish() const
{
    HashUpTo(m_source.Length());
    if (m_nFilled != 0) {
        PostBuffer();
    }
    m_worker.Wait();
    return {HexText(m_sha256.Final()), m_nHashed};
}

ImageDigest DigestOfWhole(const IByteSource& source)
{
    return CDigestingByteSource(source).Finish();
}

}  // namespace corva
