#include "core/base/ByteCompare.h"

#include <bit>
#include <cstring>

namespace corva {

namespace {

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Word(const std::uint8_t* p)
{
    std::uint64_t qw = 0;
    std::memcpy(&qw, p, sizeof qw);
    return qw;
}

// The top bit of each byte of the word that is not zero, and no other bit: adding 0x7F to the low
// seven bits carries into the top bit unless they are all zero, and the top bit itself is or-ed in.
std::uint64_t NonZeroBytes(std::uint64_t qw)
{
    return (((qw & kLowBits) + kLowBits) | qw) & kHighBits;
}

// Byte order within a loaded word is the machine's; the index of the lowest-addressed marked byte.
std::size_t FirstMarked(std::uint64_t qwMarks)
{
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(qwMarks)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(qwMarks)) / 8;
    }
}

// The index of the highest-addressed marked byte.
std::size_t LastMarked(std::uint64_t qwMarks)
{
    if constexpr (std::endian::native == std::endian::little) {
        return 7 - static_cast<std::size_t>(std::countl_zero(qwMarks)) / 8;
    } else {
        return 7 - static_cast<std::size_t>(std::countr_zero(qwMarks)) / 8;
    }
}

}  // namespace

std::size_t CountDifferingBytes(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength)
{
    std::size_t nCount = 0;
    std::size_t i = 0;
    for (; i + 8 <= nLength; i += 8) {
        // One in the low bit of each differing byte, summed into the top byte by the multiply.
        const std::uint64_t qwOnes = NonZeroBytes(Word(pA + i) ^ Word(pB + i)) >> 7;
        nCount += static_cast<std::size_t>((qwOnes * 0x0101010101010101ULL) >> 56);
    }
    for (; i < nLength; ++i) {
        nCount += pA[i] != pB[i] ? 1 : 0;
    }
    return nCount;
}

std::size_t FirstDifferingByte(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength)
{
    std::size_t i = 0;
    for (; i + 8 <= nLength; i += 8) {
        if (const std::uint64_t qwMarks = NonZeroBytes(Word(pA + i) ^ Word(pB + i)); qwMarks != 0) {
            return i + FirstMarked(qwMarks);
        }
    }
    for (; i < nLength && pA[i] == pB[i]; ++i) {
    }
    return i;
}

std::size_t LastDifferingByte(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength)
{
    std::size_t i = nLength;
    for (; i % 8 != 0; --i) {
        if (pA[i - 1] != pB[i - 1]) {
            return i - 1;
        }
    }
    for (; i != 0; i -= 8) {
        if (const std::uint64_t qwMarks = NonZeroBytes(Word(pA + i - 8) ^ Word(pB + i - 8)); qwMarks != 0) {
            return i - 8 + LastMarked(qwMarks);
        }
    }
    return nLength;
}

std::size_t FirstEqualByte(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength)
{
    std::size_t i = 0;
    for (; i + 8 <= nLength; i += 8) {
        if (const std::uint64_t qwMarks = ~NonZeroBytes(Word(pA + i) ^ Word(pB + i)) & kHighBits; qwMarks != 0) {
            return i + FirstMarked(qwMarks);
        }
    }
    for (; i < nLength && pA[i] != pB[i]; ++i) {
    }
    return i;
}

}  // namespace corva
