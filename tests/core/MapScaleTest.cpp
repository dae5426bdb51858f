// The map's bytes-to-pixels scale: linear, fit to rows, and zoomed around a pixel.
#include <gtest/gtest.h>

#include "core/image/MapScale.h"

using namespace corva;

namespace {

constexpr std::uint64_t kGiB = 1ULL << 30;
constexpr std::uint64_t kKiB4 = 0x1000;
constexpr int kWidth = 1000;

// A 1 GiB row 1, then rows 2 to 8 of 4 KiB, the last after a 0xFF gap; a record on row 1 and the
// checksum after the image.
struct BigAndSmallRows {
    std::vector<MapBlock> blocks;
    std::uint64_t nSpan = 0;

    BigAndSmallRows()
    {
        blocks.push_back({MapBlockKind::Row, 0, kGiB, 1, "big.bin", false});
        std::uint64_t nAt = kGiB;
        for (int nRow = 2; nRow <= 8; ++nRow) {
            if (nRow == 8) {
                blocks.push_back({MapBlockKind::Fill, nAt, nAt + 0x100, 0, {}, false});
                nAt += 0x100;
            }
            blocks.push_back({MapBlockKind::Row, nAt, nAt + kKiB4, nRow, "small.bin", false});
            nAt += kKiB4;
        }
        blocks.push_back({MapBlockKind::Record, 0x3C000, 0x3C058, 0, "SYSINFO", false});
        blocks.push_back({MapBlockKind::Checksum, nAt, nAt + 4, 0, "checksum", false});
        nSpan = nAt + 4;
    }
};

// Every row and record is drawn at least one pixel wide, rows apart from one another, and the
// address at the middle of each lies in it: what the user hovers is the block drawn there.
void ExpectEveryBlockSeenApart(const CMapScale& scale, const std::vector<MapBlock>& blocks)
{
    int nRowsRight = 0;
    for (const MapBlock& block : blocks) {
        if (block.kind == MapBlockKind::Fill) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "block at 0x" << std::hex << block.nStart);
        const std::optional<MapPixels> pixels = scale.Pixels(block.nStart, block.nEnd, 0);
        ASSERT_TRUE(pixels.has_value());
        EXPECT_GE(pixels->nRight - pixels->nLeft, 1);
        const std::uint64_t nMiddle = scale.AddressAt((pixels->nLeft + pixels->nRight) / 2.0);
        EXPECT_GE(nMiddle, block.nStart);
        EXPECT_LT(nMiddle, block.nEnd);
        if (block.kind == MapBlockKind::Row) {
            EXPECT_GE(pixels->nLeft, nRowsRight);
            nRowsRight = pixels->nRight;
        }
    }
}

}  // namespace

TEST(MapScaleTest, LinearScaleIsInProportionAndAddressesComeBack)
{
    const std::vector<MapBlock> blocks = {{MapBlockKind::Row, 0, 0x300, 1, "a.bin", false},
                                          {MapBlockKind::Fill, 0x300, 0x400, 0, {}, false},
                                          {MapBlockKind::Row, 0x400, 0x800, 2, "b.bin", false}};
    CMapScale scale;
    scale.SetWidth(kWidth);
    scale.SetLayout(blocks, 0x800);
    EXPECT_DOUBLE_EQ(scale.XOf(0x200), 250.0);
    EXPECT_DOUBLE_EQ(scale.XOf(0x800), 1000.0);
    EXPECT_DOUBLE_EQ(scale.XOf(0x5000), 1000.0);  // past the span: at its end
    EXPECT_EQ(scale.AddressAt(375.0), 0x300u);
    EXPECT_EQ(scale.Pixels(0x300, 0x400, 3), (MapPixels{375, 500}));
    // A stretch narrower than the minimum keeps it, inside the band at the right end too.
    EXPECT_EQ(scale.Pixels(0x7FF, 0x800, 3), (MapPixels{997, 1000}));
    EXPECT_FALSE(scale.IsZoomed());
}

TEST(MapScaleTest, LinearScaleSqueezesSmallRowsNextToAGibibyteRow)
{
    const BigAndSmallRows layout;
    CMapScale scale;
    scale.SetWidth(kWidth);
    scale.SetLayout(layout.blocks, layout.nSpan);
    // All seven small rows together are less than a pixel: the reason for the other views.
    EXPECT_LT(scale.XOf(layout.nSpan) - scale.XOf(kGiB), 1.0);
}

TEST(MapScaleTest, FitToRowsShowsEveryRowAndRecordWithGapsShortened)
{
    const BigAndSmallRows layout;
    CMapScale scale;
    scale.SetWidth(kWidth);
    scale.SetLayout(layout.blocks, layout.nSpan);
    scale.SetMode(CMapScale::Mode::FitToRows);
    ExpectEveryBlockSeenApart(scale, layout.blocks);
    // The big row stays the widest; every small row gets a share of its own, the gap less.
    const auto width = [&](std::uint64_t nStart, std::uint64_t nEnd) { return scale.XOf(nEnd) - scale.XOf(nStart); };
    const double dSmall = width(kGiB, kGiB + kKiB4);
    EXPECT_GT(width(0, kGiB), 2 * dSmall);
    EXPECT_GT(dSmall, 20.0);
    EXPECT_LT(width(kGiB + 6 * kKiB4, kGiB + 6 * kKiB4 + 0x100), dSmall / 3);
    EXPECT_DOUBLE_EQ(scale.XOf(layout.nSpan), kWidth);
}

TEST(MapScaleTest, ZoomKeepsTheAddressUnderTheCursorAndShowAllGoesBack)
{
    const BigAndSmallRows layout;
    CMapScale scale;
    scale.SetWidth(kWidth);
    scale.SetLayout(layout.blocks, layout.nSpan);
    // Wheel steps where the small rows are drawn, until they are apart; then the window is panned
    // to the image's end, which the anchor left a fraction of a pixel to the right.
    const double x = scale.XOf(kGiB + 3 * kKiB4);
    const std::uint64_t nUnder = scale.AddressAt(x);
    for (int i = 0; i < 80 && scale.XOf(kGiB + kKiB4) - scale.XOf(kGiB) < 20; ++i) {
        scale.ZoomAround(x, 1.25);
    }
    EXPECT_TRUE(scale.IsZoomed());
    EXPECT_NEAR(static_cast<double>(scale.AddressAt(x)), static_cast<double>(nUnder), 16.0);
    const std::uint64_t nLeft = scale.AddressAt(0);
    scale.Pan(-100.0);
    EXPECT_LT(scale.AddressAt(0), nLeft);
    scale.Pan(1e9);
    EXPECT_NEAR(scale.XOf(layout.nSpan), kWidth, 1e-6);
    // The small rows apart, the record at 0x3C000 out of the window.
    std::vector<MapBlock> tail(layout.blocks.begin() + 1, layout.blocks.end() - 2);
    ExpectEveryBlockSeenApart(scale, tail);
    EXPECT_FALSE(scale.Pixels(0x3C000, 0x3C058, 3).has_value());
    // Row 1, cut by the window's left edge, keeps what the window holds of it, and leaves row 2
    // its place.
    const std::optional<MapPixels> row1 = scale.Pixels(0, kGiB, 3);
    ASSERT_TRUE(row1.has_value());
    EXPECT_EQ(row1->nLeft, 0);
    EXPECT_LE(row1->nRight, scale.Pixels(kGiB, kGiB + kKiB4, 3)->nLeft);

    // Zooming in stops at a byte 16 pixels wide; out, at the whole image.
    for (int i = 0; i < 200; ++i) {
        scale.ZoomAround(x, 1.25);
    }
    EXPECT_NEAR(scale.XOf(nUnder + 1) - scale.XOf(nUnder), 16.0, 0.01);
    for (int i = 0; i < 200; ++i) {
        scale.ZoomAround(x, 0.8);
    }
    EXPECT_FALSE(scale.IsZoomed());

    scale.ZoomAround(x, 4.0);
    scale.ShowAll();
    EXPECT_FALSE(scale.IsZoomed());
    EXPECT_NEAR(scale.XOf(layout.nSpan), kWidth, 1e-6);
}

TEST(MapScaleTest, ZoomOnABlockDrawnAwayFromItsPlaceBringsItToTheCursor)
{
    const BigAndSmallRows layout;
    CMapScale scale;
    scale.SetWidth(kWidth);
    scale.SetLayout(layout.blocks, layout.nSpan);
    // Row 5 is drawn at its minimum width a few pixels left of where it lies.
    const double x = 995.0;
    const std::uint64_t nRow5Middle = kGiB + 3 * kKiB4 + kKiB4 / 2;
    for (int i = 0; i < 40; ++i) {
        scale.ZoomAround(x, 1.25, nRow5Middle);
    }
    EXPECT_NEAR(scale.XOf(nRow5Middle), x, 1e-6);
    EXPECT_GT(scale.XOf(nRow5Middle) - scale.XOf(kGiB + 3 * kKiB4), 5.0);
}

TEST(MapScaleTest, ZoomedWindowStaysOnItsAddressesWhenTheRowsChange)
{
    BigAndSmallRows layout;
    CMapScale scale;
    scale.SetWidth(kWidth);
    scale.SetLayout(layout.blocks, layout.nSpan);
    scale.ZoomAround(scale.XOf(kGiB), 1000.0);
    const std::uint64_t nLeft = scale.AddressAt(0);
    const std::uint64_t nRight = scale.AddressAt(kWidth);
    // Row 1 shrinks to half: the image ends earlier, the window still shows the same bytes.
    layout.blocks[0].nEnd = kGiB / 2;
    layout.blocks.insert(layout.blocks.begin() + 1, {MapBlockKind::Fill, kGiB / 2, kGiB, 0, {}, false});
    scale.SetLayout(layout.blocks, layout.nSpan);
    EXPECT_TRUE(scale.IsZoomed());
    EXPECT_NEAR(static_cast<double>(scale.AddressAt(0)), static_cast<double>(nLeft), 2.0);
    EXPECT_NEAR(static_cast<double>(scale.AddressAt(kWidth)), static_cast<double>(nRight), 2.0);
    // A new mode starts from the whole image.
    scale.SetMode(CMapScale::Mode::FitToRows);
    EXPECT_FALSE(scale.IsZoomed());
}

// The window's edges are the axis's end labels: a refresh of the same layout, again and again, or
// one whose changes lie outside the window, must not move them by a byte, in either mode.
TEST(MapScaleTest, RelayoutsLeaveTheZoomedWindowsEdgesWhereTheyWere)
{
    for (const CMapScale::Mode mode : {CMapScale::Mode::Linear, CMapScale::Mode::FitToRows}) {
        SCOPED_TRACE(mode == CMapScale::Mode::Linear ? "linear" : "fit to rows");
        BigAndSmallRows layout;
        CMapScale scale;
        scale.SetWidth(kWidth);
        scale.SetMode(mode);
        scale.SetLayout(layout.blocks, layout.nSpan);
        for (int i = 0; i < 5; ++i) {
            scale.ZoomAround(scale.XOf(kGiB + 3 * kKiB4) + 0.37, 2.0);
        }
        scale.Pan(13.3);
        const std::uint64_t nStart = scale.ViewStart();
        const std::uint64_t nEnd = scale.ViewEnd();
        ASSERT_LT(nStart, nEnd);
        for (int i = 0; i < 20; ++i) {
            scale.SetLayout(layout.blocks, layout.nSpan);
            scale.SetWidth(kWidth - i);
        }
        EXPECT_EQ(scale.ViewStart(), nStart);
        EXPECT_EQ(scale.ViewEnd(), nEnd);
        if (mode == CMapScale::Mode::Linear) {
            // Row 1's name changes and its bytes shrink, far left of the window: the edges stay.
            layout.blocks[0].nEnd = kGiB / 2;
            layout.blocks.insert(layout.blocks.begin() + 1, {MapBlockKind::Fill, kGiB / 2, kGiB, 0, {}, false});
            for (int i = 0; i < 20; ++i) {
                layout.blocks[0].strName = "big" + std::to_string(i) + ".bin";
                scale.SetLayout(layout.blocks, layout.nSpan);
            }
            EXPECT_EQ(scale.ViewStart(), nStart);
            EXPECT_EQ(scale.ViewEnd(), nEnd);
        }
    }
}

TEST(MapScaleTest, NoBlocksDrawNothingAtTheLeft)
{
    CMapScale scale;
    scale.SetWidth(kWidth);
    scale.SetLayout({}, 0);
    EXPECT_DOUBLE_EQ(scale.XOf(0x1000), 0.0);
    EXPECT_EQ(scale.AddressAt(500), 0u);
    scale.ZoomAround(500, 2.0);
    EXPECT_FALSE(scale.IsZoomed());
}
