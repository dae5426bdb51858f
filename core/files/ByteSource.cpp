#include "core/files/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace corva {

std::size_t CMemoryByteSource::ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const
{
    // Keeps the subtraction below from wrapping.
    if (nPos >= m_bytes.size()) {
        return 0;
    }
    const std::size_t nStart = static_cast<std::size_t>(nPos);
    const std::size_t nDone = std::min(nCount, m_bytes.size() - nStart);
    std::memcpy(pBuffer, m_bytes.data() + nStart, nDone);
    return nDone;
}

std::size_t CObservedByteSource::ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const
{
    const std::size_t nDone = m_source.ReadAt(nPos, pBuffer, nCount);
    if (m_observer) {
        m_observer(nPos, nDone);
    }
    return nDone;
}

}  // namespace corva
