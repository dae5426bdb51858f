#include "core/base/ByteSum.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corva {

namespace {

#if defined(__SSE2__)
// Sixteen bytes a step: each sum of absolute differences against zero adds eight bytes into a
// 64-bit lane, which no image can carry out of.
std::uint32_t AddWideSum(std::uint32_t dwSum, const std::uint8_t*& pBytes, std::size_t& nLength)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    for (; nLength >= 16; nLength -= 16, pBytes += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBytes));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(bytes, zero));
    }
    std::uint64_t aqwLanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(aqwLanes), lanes);
    return dwSum + static_cast<std::uint32_t>(aqwLanes[0] + aqwLanes[1]);
}
#else
// Four 16-bit lanes, each taking two bytes (at most 510) a word: 128 words fit before a lane could
// carry into the next.
std::uint32_t AddWideSum(std::uint32_t dwSum, const std::uint8_t*& pBytes, std::size_t& nLength)
{
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
    constexpr std::size_t kWordsPerRound = 128;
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
    return dwSum;
}
#endif

}  // namespace

std::uint32_t AddByteSum(std::uint32_t dwSum, const void* pData, std::size_t nLength)
{
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    dwSum = AddWideSum(dwSum, pBytes, nLength);
    for (; nLength != 0; --nLength) {
        dwSum += *pBytes++;
    }
    return dwSum;
}

}  // namespace corva
