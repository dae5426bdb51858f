#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/base/ByteCompare.h"

namespace corva {
namespace {

// Differences at the ends, on and beside word edges, none at all and everywhere, at odd starts:
// each routine against the byte loop it stands for.
TEST(ByteCompare, AgreesWithTheByteLoopWhereverTheDifferencesLie)
{
    std::mt19937 rng(5);
    const std::vector<std::vector<std::size_t>> kDiffering = {
        {}, {0}, {7}, {8}, {63}, {64}, {7, 8}, {1, 30, 31, 32, 62}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
    };
    for (std::size_t nStart : {0U, 3U}) {
        for (std::size_t nLength : {0U, 1U, 7U, 8U, 9U, 16U, 64U, 65U}) {
            for (int nCase = 0; nCase <= static_cast<int>(kDiffering.size()); ++nCase) {
                std::vector<std::uint8_t> a(nStart + nLength), b;
                for (std::uint8_t& byte : a) {
                    byte = static_cast<std::uint8_t>(rng());
                }
                b = a;
                for (std::size_t i = 0; i < nLength; ++i) {
                    // The case past the table's end differs everywhere.
                    const bool bDiffers = nCase == static_cast<int>(kDiffering.size()) ||
                                          std::find(kDiffering[nCase].begin(), kDiffering[nCase].end(), i) != kDiffering[nCase].end();
                    // Every bit alike in turn, so that no single bit goes unseen.
                    b[nStart + i] ^= bDiffers ? static_cast<std::uint8_t>(1U << (i % 8)) : 0;
                }
                const std::uint8_t* pA = a.data() + nStart;
                const std::uint8_t* pB = b.data() + nStart;
                std::size_t nCount = 0, nFirst = nLength, nLast = nLength, nFirstEqual = nLength;
                for (std::size_t i = 0; i < nLength; ++i) {
                    if (pA[i] != pB[i]) {
                        ++nCount;
                        nFirst = nFirst == nLength ? i : nFirst;
                        nLast = i;
                    } else if (nFirstEqual == nLength) {
                        nFirstEqual = i;
                    }
                }
                SCOPED_TRACE(testing::Message() << "start " << nStart << " length " << nLength << " case " << nCase);
                EXPECT_EQ(CountDifferingBytes(pA, pB, nLength), nCount);
                EXPECT_EQ(FirstDifferingByte(pA, pB, nLength), nFirst);
                EXPECT_EQ(LastDifferingByte(pA, pB, nLength), nLast);
                EXPECT_EQ(FirstEqualByte(pA, pB, nLength), nFirstEqual);
            }
        }
    }
}

}  // namespace
}  // namespace corva
