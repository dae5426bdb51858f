#include "core/base/ByteSum.h"

#include <algorithm>
#include <cstring>

namespace corva {

std::uint32_t AddByteSum(std::uint32_t dwSum, const void* pData, std::size_t nLength)
{
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
    // Four 16-bit lanes, each taking two bytes (at most 510) a word: 128 words fit before a lane
    // could carry into the next.
    constexpr std::size_t kWordsPerRound = 128;
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    while (nLength >= 8) {
        const std::size_t nWords = std::min(nLength / 8, kWordsPerRound);
        std::uint64_t qwLanes = 0;
        for (std::size_t i = 0; i < nWords; ++i) {
            std::uint64_t qwWord = 0;
            std::memcpy(&qwWord, pBytes + 8 * i, 8);
            qwLanes += (qwWord & kEvenBytes) + ((qwWord >> 8) & kEvenBytes);
        }
        for (int k = 0; k < 4; ++k) {
            dwSum += static_cast<std::uint32_t>((qwLanes >> (16 * k)) & 0xFFFF);
        }
        pBytes += 8 * nWords;
        nLength -= 8 * nWords;
    }
    for (; nLength != 0; --nLength) {
        dwSum += *pBytes++;
    }
    return dwSum;
}

}  // namespace corva
