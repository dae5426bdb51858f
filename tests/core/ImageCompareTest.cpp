#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/ImageCompare.h"

namespace corva {
namespace {

// Rows 1 (0..8) and 2 (6..12) overlap; a record lies over row 1 at 2..4; 12..16 is fill.
const std::vector<CompareRegion> kRegions = {
    {"row 1", 0, 8, false}, {"row 2", 6, 12, false}, {"record", 2, 4, true}};

struct CompareCase {
    const char* pszName;
    std::vector<std::size_t> changed;  // bytes of the image given that differ from the expected
    std::size_t nFoundLength;
    std::string strFirst;
    std::uint64_t nFirst;
    std::vector<RegionDifference> differences;
    std::uint64_t nPastEnd;
};

// The expected image fed in pieces of every size gives the same counts: each byte counts for the
// record over it, else the last row over it, else the fill.
TEST(ImageCompare, EachDifferingByteCountsWhereItLiesAndTheFirstIsNamed)
{
    const CompareCase kCases[] = {
        {"same", {}, 16, "", 0, {}, 0},
        {"record over row 1", {3, 1}, 16, "row 1", 1, {{"row 1", 1}, {"record", 1}}, 0},
        {"the later row where two overlap", {7, 6, 5}, 16, "row 1", 5, {{"row 1", 1}, {"row 2", 2}}, 0},
        {"fill", {14}, 16, "", 14, {{"", 1}}, 0},
        {"image too short", {}, 11, "row 2", 11, {{"row 2", 1}, {"", 4}}, 0},
        {"image too long", {}, 19, "", 16, {}, 3},
    };
    std::vector<std::uint8_t> expected(16);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i] = static_cast<std::uint8_t>(0x40 + i);
    }
    for (const CompareCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::uint8_t> found = expected;
        found.resize(c.nFoundLength, 0xEE);
        for (std::size_t nByte : c.changed) {
            found[nByte] ^= 0x80;
        }
        const CMemoryByteSource source(found);
        for (std::size_t nPiece : {1U, 3U, 16U}) {
            CImageComparer comparer(source, kRegions);
            for (std::size_t nPos = 0; nPos < expected.size(); nPos += nPiece) {
                ASSERT_TRUE(comparer.Feed(expected.data() + nPos, std::min(nPiece, expected.size() - nPos)));
            }
            const CompareResult result = comparer.Finish();
            EXPECT_EQ(result.Same(), std::string(c.pszName) == "same");
            EXPECT_EQ(result.nExpectedLength, 16U);
            EXPECT_EQ(result.nFoundLength, c.nFoundLength);
            EXPECT_EQ(result.nPastEnd, c.nPastEnd);
            ASSERT_EQ(result.differences.size(), c.differences.size()) << nPiece;
            for (std::size_t i = 0; i < c.differences.size(); ++i) {
                EXPECT_EQ(result.differences[i].strName, c.differences[i].strName);
                EXPECT_EQ(result.differences[i].nDiffering, c.differences[i].nDiffering);
            }
            if (result.first) {
                EXPECT_EQ(result.first->strName, c.strFirst);
                EXPECT_EQ(result.first->nAddress, c.nFirst);
                EXPECT_EQ(result.first->expected.has_value(), c.nFirst < 16);
                EXPECT_EQ(result.first->found.has_value(), c.nFirst < c.nFoundLength);
            }
        }
    }
}

// Differences on both sides of the edges of the blocks compared as a whole and of the pieces the
// image given is read in, in chunks that do and do not line up with them: every one is counted,
// and the first is the lowest.
TEST(ImageCompare, CountsEveryDifferenceAcrossLargeChunks)
{
    const std::vector<std::vector<std::size_t>> kChanged = {
        {}, {0}, {4095}, {4096}, {4095, 4096}, {65535, 65536}, {131071, 131072, 139999}, {1, 70000, 139998}};
    std::vector<std::uint8_t> expected(140000);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::vector<CompareRegion> regions = {{"row 1", 0, 140000, false}};
    for (const std::vector<std::size_t>& changed : kChanged) {
        std::vector<std::uint8_t> found = expected;
        for (std::size_t nByte : changed) {
            found[nByte] ^= 0x01;
        }
        const CMemoryByteSource source(found);
        for (std::size_t nPiece : {4096U, 5000U, 100000U, 140000U}) {
            SCOPED_TRACE(testing::Message() << changed.size() << " changed, pieces of " << nPiece);
            CImageComparer comparer(source, regions);
            for (std::size_t nPos = 0; nPos < expected.size(); nPos += nPiece) {
                comparer.Feed(expected.data() + nPos, std::min(nPiece, expected.size() - nPos));
            }
            const CompareResult result = comparer.Finish();
            EXPECT_EQ(result.Same(), changed.empty());
            if (changed.empty()) {
                EXPECT_TRUE(result.differences.empty());
                continue;
            }
            ASSERT_EQ(result.differences.size(), 1U);
            EXPECT_EQ(result.differences[0].nDiffering, changed.size());
            ASSERT_TRUE(result.first);
            EXPECT_EQ(result.first->nAddress, *std::min_element(changed.begin(), changed.end()));
            EXPECT_EQ(result.first->found, found[result.first->nAddress]);
        }
    }
}

}  // namespace
}  // namespace corva
