#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "preview/palette_image.h"
#include "preview/spin_image.h"

using namespace vantile;

namespace {

// Each cell an index that differs from all eight neighbours': a cell drawn in its
// neighbour's place shows.
std::uint8_t CellIndex(int row, int led) { return static_cast<std::uint8_t>((row * 5 + led * 3) % 16); }

Picture CellPicture(int rows) {
    Picture p(kLineColumns, rows);
    for (int y = 0; y < rows; ++y)
        for (int k = 0; k < kLineColumns; ++k) p.ScanLine(y)[k] = TripleOf(PaletteColour(CellIndex(y, k)));
    return p;
}

// The pixel whose square holds the centre of cell (row, led).
std::pair<int, int> PixelAtCellCentre(int size, double hub, int rows, int row, int led) {
    const double rim = size / 2.0;
    const double ring = (rim - hub * rim) / 16;
    const double radius = rim - (led + 0.5) * ring;
    const double angle = 2 * std::numbers::pi * (row + 0.5) / rows;  // clockwise from up
    return {static_cast<int>(std::floor(rim + radius * std::sin(angle))),
            static_cast<int>(std::floor(rim - radius * std::cos(angle)))};
}

}  // namespace

TEST(MappedImage, EveryPixelItsPaletteIndex) {
    Picture mapped(16, 2, TripleOf(PaletteColour(15)));
    for (int c = 0; c < 16; ++c) mapped.ScanLine(0)[c] = TripleOf(PaletteColour(c));
    mapped.ScanLine(1)[3] = {1, 2, 3};  // no palette colour: read as 0, as its nibble
    mapped.Transparent = true;          // not carried: the codes know no transparency
    const PaletteImage image = MappedImage(mapped);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.colours, 16);
    ASSERT_EQ(image.indexes.size(), 32u);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(image.At(c, 0), c);
        EXPECT_EQ(image.At(c, 1), c == 3 ? 0 : 15);
    }
    // The file's colours: the palette in index order, then black for the spin.
    const std::vector<Rgb> colours = ImageColours(17);
    ASSERT_EQ(colours.size(), 17u);
    EXPECT_EQ(colours[14].red, 122);
    EXPECT_EQ(colours[14].blue, 7);
    EXPECT_EQ(colours[16].red + colours[16].green + colours[16].blue, 0);
    EXPECT_EQ(ImageColours(16).size(), 16u);
}

// The pixel holding each cell's centre shows that cell, for even and odd sizes and
// hubs, and every row count that leaves each cell a few pixels across.
TEST(SpinImage, CellCentresShowTheirCell) {
    struct Case {
        int size;
        double hub;
        int rows;
    };
    const Case cases[] = {{256, 0.25, 1}, {256, 0.25, 2}, {257, 0.25, 3}, {256, 0.0, 5},   {257, 0.5, 8},
                          {300, 0.25, 7}, {301, 0.6, 4},  {512, 0.25, 16}, {1201, 0.9, 4}};  // 600.5 x 0.1 / 16 = 3.75 px rings
    for (const Case& c : cases) {
        const PaletteImage spin = SpinImage(CellPicture(c.rows), c.size, c.hub);
        ASSERT_EQ(spin.width, c.size);
        ASSERT_EQ(spin.height, c.size);
        EXPECT_EQ(spin.colours, 17);
        for (int row = 0; row < c.rows; ++row)
            for (int led = 0; led < 16; ++led) {
                const auto [x, y] = PixelAtCellCentre(c.size, c.hub, c.rows, row, led);
                EXPECT_EQ(spin.At(x, y), CellIndex(row, led))
                    << "size " << c.size << " hub " << c.hub << " rows " << c.rows << ": row " << row << " led " << led;
            }
    }
}

// The hub and everything outside the disc are black, or `outside` beyond the disc;
// the rest is lit.
TEST(SpinImage, HubAndOutsideAreBlack) {
    constexpr std::uint8_t kAround = 17;
    for (const int size : {64, 65}) {
        const PaletteImage spin = SpinImage(CellPicture(3), size, 0.25);
        const PaletteImage framed = SpinImage(CellPicture(3), size, 0.25, kAround);
        const double centre = size / 2.0;
        int hub_pixels = 0, outside_pixels = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
                const int expected = r > centre ? kBlackIndex : r <= 0.25 * centre ? kBlackIndex : -1;
                if (expected >= 0) {
                    ++(r > centre ? outside_pixels : hub_pixels);
                    EXPECT_EQ(spin.At(x, y), kBlackIndex) << size << ": " << x << "," << y;
                    EXPECT_EQ(framed.At(x, y), r > centre ? kAround : kBlackIndex) << size << ": " << x << "," << y;
                } else {
                    EXPECT_LT(spin.At(x, y), 16) << size << ": " << x << "," << y;
                    EXPECT_EQ(framed.At(x, y), spin.At(x, y)) << size << ": " << x << "," << y;
                }
            }
        EXPECT_GT(hub_pixels, 0);
        EXPECT_GT(outside_pixels, 0);
    }
    const PaletteImage spin = SpinImage(CellPicture(3), 65, 0.0);
    EXPECT_EQ(spin.At(0, 0), kBlackIndex);
    EXPECT_EQ(spin.At(64, 64), kBlackIndex);
    EXPECT_EQ(spin.At(32, 32), kBlackIndex);  // an odd size's centre pixel: the hub's point even at hub 0
}

// On an odd size the axes pass through pixel centres: a centre on a sector's
// boundary belongs to the later row.
TEST(SpinImage, SectorBoundariesGoToTheLaterRow) {
    const PaletteImage spin = SpinImage(CellPicture(4), 33, 0.25);  // centre 16.5; radius 16 is LED 0
    struct Case {
        int x, y, row;
    };
    const Case cases[] = {
        {16, 0, 0},   // straight up: angle 0, row 0's start
        {32, 16, 1},  // 3 o'clock: a quarter turn, row 1's start
        {16, 32, 2},  // 6 o'clock: half a turn
        {0, 16, 3},   // 9 o'clock: three quarters
    };
    for (const Case& c : cases) EXPECT_EQ(spin.At(c.x, c.y), CellIndex(c.row, 0)) << c.x << "," << c.y;
}

// One row fills every ring all the way round, LED 0 at the rim.
TEST(SpinImage, OneRowMakesRings) {
    const PaletteImage spin = SpinImage(CellPicture(1), 128, 0.25);  // rim 64, hub 16, rings 3 px
    for (int k = 0; k < 16; ++k) {
        const double radius = 64 - (k + 0.5) * 3;
        for (int step = 0; step < 64; ++step) {
            const double a = 2 * std::numbers::pi * step / 64;
            const int x = static_cast<int>(std::floor(64 + radius * std::sin(a)));
            const int y = static_cast<int>(std::floor(64 - radius * std::cos(a)));
            ASSERT_EQ(spin.At(x, y), CellIndex(0, k)) << "led " << k << " step " << step;
        }
    }
}

// 65535 rows on 48 px: far more rows than pixels round the rim, and the two sides of
// 12 o'clock are the first rows and the last.
TEST(SpinImage, TallPictureOnASmallDisc) {
    const PaletteImage spin = SpinImage(CellPicture(65535), 48, 0.25);
    // Pixel (24, 0): centre (24.5, 0.5), dx 0.5, dy -23.5: atan(0.5 / 23.5) / 2 pi =
    // 0.0033857 of a turn, row floor(0.0033857 * 65535) = 221. Its mirror (23, 0)
    // is at 1 - 0.0033857, row 65535 - 222 = 65313. Both at LED 0 (radius 23.505).
    EXPECT_EQ(spin.At(24, 0), CellIndex(221, 0));
    EXPECT_EQ(spin.At(23, 0), CellIndex(65313, 0));
    // Below the centre the same offsets from half a turn: rows floor(32767.5 - 221.88)
    // and floor(32767.5 + 221.88).
    EXPECT_EQ(spin.At(24, 47), CellIndex(32545, 0));
    EXPECT_EQ(spin.At(23, 47), CellIndex(32989, 0));
    for (const std::uint8_t index : spin.indexes) ASSERT_LE(index, kBlackIndex);
}

// An empty picture gives a black disc.
TEST(SpinImage, EmptyPictureIsABlackDisc) {
    const PaletteImage empty = SpinImage(Picture(), 40, 0.25, 17);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_TRUE(empty.At(x, y) == kBlackIndex || empty.At(x, y) == 17) << x << "," << y;
    EXPECT_EQ(empty.At(20, 20), kBlackIndex);
    EXPECT_EQ(empty.At(20, 1), kBlackIndex);
    EXPECT_EQ(empty.At(0, 0), 17);
    EXPECT_EQ(SpinImage(Picture(), 0).indexes.size(), 0u);
}

// The window's kept layout draws what SpinImage draws (in bands from 256 px), for any picture.
TEST(SpinLayout, DrawsAsSpinImage) {
    Picture odd(16, 3);
    for (int y = 0; y < 3; ++y)
        for (int k = 0; k < 16; ++k) odd.ScanLine(y)[k] = k == 5 ? PixelTriple{1, 2, 3} : TripleOf(PaletteColour(k));
    for (const int size : {0, 1, 16, 17, 100, 255, 256, 401, 1024})
        for (const double hub : {0.0, 0.25, 0.9}) {
            const SpinLayout layout(size, hub);
            for (const Picture* picture : {static_cast<const Picture*>(&odd), static_cast<const Picture*>(nullptr)}) {
                const Picture cells = picture ? *picture : CellPicture(1000);
                EXPECT_EQ(layout.Draw(cells, 17).indexes, SpinImage(cells, size, hub, 17).indexes) << size << " " << hub;
            }
            EXPECT_EQ(layout.Draw(Picture()).indexes, SpinImage(Picture(), size, hub).indexes) << size << " " << hub;
        }
}
