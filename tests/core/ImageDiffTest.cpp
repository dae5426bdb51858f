#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/ImageDiff.h"

namespace corva {
namespace {

// What one part of a diff should say: its kind, name, span, how many bytes differ, the first.
struct PartFacts {
    DiffPartKind kind;
    std::string strName;
    std::uint64_t nStart;
    std::uint64_t nEnd;
    std::uint64_t nDiffering;
    std::optional<std::uint64_t> first;
};

struct DiffCase {
    const char* pszName;
    bool bFillKnown;
    std::size_t nLengthB;
    std::vector<std::size_t> changed;  // bytes of B that differ from A
    std::vector<PartFacts> parts;
    std::optional<std::uint64_t> first;
    std::vector<ByteRange> ranges;  // of the first Bytes part
};

// Row 1 at 2..8, row 2 at 12..20 with a record over 14..16; A is 24 bytes. The layout ends at 20:
// 0..2 and 8..12 are fill (or bytes nothing names), 20..24 bytes past the layout.
TEST(ImageDiff, EveryByteLiesInOnePartAndEachPartCountsItsOwnWithTheFirstAddress)
{
    const std::vector<CompareRegion> kRegions = {{"row 1", 2, 8, false}, {"row 2", 12, 20, false}, {"rec", 14, 16, true}};
    using K = DiffPartKind;
    const DiffCase kCases[] = {
        {"same", true, 24, {}, {{K::Fill, "", 0, 2, 0, {}}, {K::Row, "row 1", 2, 8, 0, {}}, {K::Fill, "", 8, 12, 0, {}},
                                 {K::Row, "row 2", 12, 20, 0, {}}, {K::Record, "rec", 14, 16, 0, {}}, {K::Bytes, "", 20, 24, 0, {}}},
         std::nullopt, {}},
        {"record over a row, fill, after the layout", true, 24, {15, 13, 9, 22, 21},
         {{K::Fill, "", 0, 2, 0, {}}, {K::Row, "row 1", 2, 8, 0, {}}, {K::Fill, "", 8, 12, 1, 9},
          {K::Row, "row 2", 12, 20, 1, 13}, {K::Record, "rec", 14, 16, 1, 15}, {K::Bytes, "", 20, 24, 2, 21}},
         9, {{21, 23, 2}}},
        {"fill unknown: bytes as ranges", false, 24, {0, 1, 10},
         {{K::Bytes, "", 0, 2, 2, 0}, {K::Row, "row 1", 2, 8, 0, {}}, {K::Bytes, "", 8, 12, 1, 10},
          {K::Row, "row 2", 12, 20, 0, {}}, {K::Record, "rec", 14, 16, 0, {}}, {K::Bytes, "", 20, 24, 0, {}}},
         0, {{0, 2, 2}}},
        {"B longer", true, 27, {},
         {{K::Fill, "", 0, 2, 0, {}}, {K::Row, "row 1", 2, 8, 0, {}}, {K::Fill, "", 8, 12, 0, {}},
          {K::Row, "row 2", 12, 20, 0, {}}, {K::Record, "rec", 14, 16, 0, {}}, {K::Bytes, "", 20, 24, 0, {}},
          {K::PastEnd, "", 24, 27, 3, 24}},
         24, {}},
        {"B shorter, into the layout", true, 17, {3},
         {{K::Fill, "", 0, 2, 0, {}}, {K::Row, "row 1", 2, 8, 1, 3}, {K::Fill, "", 8, 12, 0, {}},
          {K::Row, "row 2", 12, 20, 3, 17}, {K::Record, "rec", 14, 16, 0, {}}, {K::PastEnd, "", 20, 24, 4, 20}},
         3, {}},
    };
    std::vector<std::uint8_t> a(24);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<std::uint8_t>(0x30 + i);
    }
    for (const DiffCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::uint8_t> b = a;
        b.resize(c.nLengthB, 0xEE);
        for (std::size_t nByte : c.changed) {
            b[nByte] ^= 0x01;
        }
        const CMemoryByteSource sourceA(a);
        const CMemoryByteSource sourceB(b);
        const ImageDiff diff = DiffImages(sourceA, sourceB, {kRegions, c.bFillKnown});
        EXPECT_EQ(diff.Same(), c.changed.empty() && c.nLengthB == a.size());
        EXPECT_EQ(diff.nLengthA, a.size());
        EXPECT_EQ(diff.nLengthB, c.nLengthB);
        ASSERT_EQ(diff.parts.size(), c.parts.size());
        bool bRangesSeen = false;
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            SCOPED_TRACE(i);
            const DiffPart& part = diff.parts[i];
            EXPECT_EQ(part.kind, c.parts[i].kind);
            EXPECT_EQ(part.strName, c.parts[i].strName);
            EXPECT_EQ(part.nStart, c.parts[i].nStart);
            EXPECT_EQ(part.nEnd, c.parts[i].nEnd);
            EXPECT_EQ(part.count.nDiffering, c.parts[i].nDiffering);
            EXPECT_EQ(part.count.first, c.parts[i].first);
            if (part.kind == DiffPartKind::Bytes && !part.Same() && !bRangesSeen) {
                EXPECT_EQ(part.count.ranges, c.ranges);
                bRangesSeen = true;
            }
        }
        ASSERT_EQ(diff.first.has_value(), c.first.has_value());
        if (diff.first) {
            EXPECT_EQ(diff.first->nAddress, *c.first);
            // The part the first difference lies in is the one that counts it first.
            ASSERT_TRUE(diff.first->region.has_value());
            EXPECT_EQ(diff.parts[*diff.first->region].count.first, c.first);
        }
    }
}

// Without a layout the whole image is bytes, its differences as ranges; past the kept number of
// ranges, the last one grows to take in the rest, so memory stays bounded and no byte goes uncounted.
TEST(ImageDiff, WithoutALayoutDifferencesComeAsRangesBoundedInNumber)
{
    const std::size_t nRanges = RegionCount::kMaxRanges + 5;
    std::vector<std::uint8_t> a(nRanges * 4, 0xFF);
    std::vector<std::uint8_t> b = a;
    for (std::size_t i = 0; i < nRanges; ++i) {
        b[i * 4] = 0;
        b[i * 4 + 1] = i < 2 ? 0 : 0xFF;  // the first two ranges are two bytes long
    }
    const CMemoryByteSource sourceA(a);
    const CMemoryByteSource sourceB(b);
    const ImageDiff diff = DiffImages(sourceA, sourceB, {});
    ASSERT_EQ(diff.parts.size(), 1U);
    const RegionCount& count = diff.parts[0].count;
    EXPECT_EQ(diff.parts[0].kind, DiffPartKind::Bytes);
    EXPECT_EQ(count.nDiffering, nRanges + 2);
    ASSERT_EQ(count.ranges.size(), RegionCount::kMaxRanges);
    EXPECT_EQ(count.ranges[0], (ByteRange{0, 2, 2}));
    EXPECT_EQ(count.ranges[2], (ByteRange{8, 9, 1}));
    const std::uint64_t nLastStart = (RegionCount::kMaxRanges - 1) * 4;
    EXPECT_EQ(count.ranges.back(), (ByteRange{nLastStart, (nRanges - 1) * 4 + 1, 6}));
}

}  // namespace
}  // namespace corva
