#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pipeline/stages.h"
#include "preview/rgb_image.h"
#include "preview/spin_image.h"

using namespace vantile;

namespace {

constexpr Rgb kBlack{0, 0, 0};

bool operator==(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

std::string Text(Rgb c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Every cell its own colour: red and green carry the row, blue the LED (column).
Rgb CellColour(int row, int led) {
    return {static_cast<std::uint8_t>(row & 0xFF), static_cast<std::uint8_t>(row >> 8),
            static_cast<std::uint8_t>(10 + 15 * led)};
}

Picture CellPicture(int rows) {
    Picture p(kLineColumns, rows);
    for (int y = 0; y < rows; ++y)
        for (int k = 0; k < kLineColumns; ++k) {
            const Rgb c = CellColour(y, k);
            p.ScanLine(y)[k] = {c.blue, c.green, c.red};
        }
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

TEST(MappedImage, EveryPixelItsColourInRgbOrder) {
    Picture mapped(16, 2, TripleOf(PaletteColour(15)));
    for (int c = 0; c < 16; ++c) mapped.ScanLine(0)[c] = TripleOf(PaletteColour(c));
    mapped.Transparent = true;  // not carried: the codes know no transparency
    const RgbImage image = MappedImage(mapped);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 2);
    ASSERT_EQ(image.rgb.size(), 16u * 2 * 3);
    for (int c = 0; c < 16; ++c) {
        EXPECT_TRUE(image.At(c, 0) == PaletteRgb(c)) << c;
        EXPECT_TRUE(image.At(c, 1) == PaletteRgb(15)) << c;
    }
    EXPECT_EQ(image.rgb[0 * 3 + 1], 255);  // palette 0 is white
    EXPECT_EQ(image.rgb[14 * 3 + 0], 122);  // palette 14 is (122, 7, 7): red first
    EXPECT_EQ(image.rgb[14 * 3 + 2], 7);
}

// The pixel holding each cell's centre shows that cell, for even and odd sizes and
// hubs, and every row count that leaves each cell a few pixels across.
TEST(SpinImage, CellCentresShowTheirCell) {
    struct Case {
        int size;
        double hub;
        int rows;
    };
    const Case cases[] = {{256, 0.25, 1}, {256, 0.25, 2}, {257, 0.25, 3}, {256, 0.0, 5},
                          {257, 0.5, 8},  {300, 0.25, 7}, {301, 0.6, 4},  {512, 0.25, 16},
                          {1201, 0.9, 4}};  // rings of 600.5 x 0.1 / 16 = 3.75 px
    for (const Case& c : cases) {
        const RgbImage spin = SpinImage(CellPicture(c.rows), c.size, c.hub);
        ASSERT_EQ(spin.width, c.size);
        ASSERT_EQ(spin.height, c.size);
        for (int row = 0; row < c.rows; ++row)
            for (int led = 0; led < 16; ++led) {
                const auto [x, y] = PixelAtCellCentre(c.size, c.hub, c.rows, row, led);
                EXPECT_EQ(Text(spin.At(x, y)), Text(CellColour(row, led)))
                    << "size " << c.size << " hub " << c.hub << " rows " << c.rows << ": row " << row << " led " << led;
            }
    }
}

// The hub and everything outside the disc are black, or `outside` beyond the disc.
TEST(SpinImage, HubAndOutsideAreBlack) {
    const Rgb grey{100, 100, 100};
    for (const int size : {64, 65}) {
        const RgbImage spin = SpinImage(CellPicture(3), size, 0.25);
        const RgbImage framed = SpinImage(CellPicture(3), size, 0.25, grey);
        const double centre = size / 2.0;
        int hub_pixels = 0, outside_pixels = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
                if (r > centre) {
                    ++outside_pixels;
                    EXPECT_TRUE(spin.At(x, y) == kBlack) << size << ": " << x << "," << y;
                    EXPECT_TRUE(framed.At(x, y) == grey) << size << ": " << x << "," << y;
                } else if (r <= 0.25 * centre) {
                    ++hub_pixels;
                    EXPECT_TRUE(spin.At(x, y) == kBlack) << size << ": " << x << "," << y;
                    EXPECT_TRUE(framed.At(x, y) == kBlack) << size << ": " << x << "," << y;
                } else {
                    EXPECT_FALSE(spin.At(x, y) == kBlack) << size << ": " << x << "," << y;
                    EXPECT_TRUE(framed.At(x, y) == spin.At(x, y)) << size << ": " << x << "," << y;
                }
            }
        EXPECT_GT(hub_pixels, 0);
        EXPECT_GT(outside_pixels, 0);
    }
    // The four corners and the centre, by name.
    const RgbImage spin = SpinImage(CellPicture(3), 65, 0.0);
    EXPECT_TRUE(spin.At(0, 0) == kBlack);
    EXPECT_TRUE(spin.At(64, 64) == kBlack);
    EXPECT_TRUE(spin.At(32, 32) == kBlack);  // an odd size's centre pixel: the hub's point even at hub 0
}

// On an odd size the axes pass through pixel centres: a centre on a sector's
// boundary belongs to the later row.
TEST(SpinImage, SectorBoundariesGoToTheLaterRow) {
    const RgbImage spin = SpinImage(CellPicture(4), 33, 0.25);  // centre 16.5: pixel 16 straddles each axis; radius 16 is LED 0
    struct Case {
        int x, y, row;
    };
    const Case cases[] = {
        {16, 0, 0},   // straight up: angle 0, row 0's start
        {32, 16, 1},  // 3 o'clock: a quarter turn, row 1's start
        {16, 32, 2},  // 6 o'clock: half a turn
        {0, 16, 3},   // 9 o'clock: three quarters
    };
    for (const Case& c : cases) EXPECT_EQ(Text(spin.At(c.x, c.y)), Text(CellColour(c.row, 0))) << c.x << "," << c.y;
}

// One row fills every ring all the way round, LED 0 at the rim.
TEST(SpinImage, OneRowMakesRings) {
    const RgbImage spin = SpinImage(CellPicture(1), 128, 0.25);  // rim 64, hub 16, rings 3 px
    for (int k = 0; k < 16; ++k) {
        const double radius = 64 - (k + 0.5) * 3;
        for (int step = 0; step < 64; ++step) {
            const double a = 2 * std::numbers::pi * step / 64;
            const int x = static_cast<int>(std::floor(64 + radius * std::sin(a)));
            const int y = static_cast<int>(std::floor(64 - radius * std::cos(a)));
            ASSERT_EQ(Text(spin.At(x, y)), Text(CellColour(0, k))) << "led " << k << " step " << step;
        }
    }
}

// 65535 rows on 48 px: far more rows than pixels round the rim, yet each pixel
// shows one cell and no blend, and the sides of 12 o'clock are the first and last rows.
TEST(SpinImage, TallPictureOnASmallDisc) {
    const RgbImage spin = SpinImage(CellPicture(65535), 48, 0.25);
    // Pixel (24, 0): centre (24.5, 0.5), dx 0.5, dy -23.5: atan(0.5 / 23.5) / 2 pi =
    // 0.0033857 of a turn, row floor(0.0033857 * 65535) = 221. Its mirror (23, 0)
    // is at 1 - 0.0033857, row 65535 - 222 = 65313. Both at LED 0 (radius 23.505).
    EXPECT_EQ(Text(spin.At(24, 0)), Text(CellColour(221, 0)));
    EXPECT_EQ(Text(spin.At(23, 0)), Text(CellColour(65313, 0)));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const Rgb c = spin.At(x, y);
            if (c == kBlack) continue;
            EXPECT_EQ((c.blue - 10) % 15, 0) << x << "," << y;  // a LED's own blue
        }
}

// Every lit pixel of a mapped picture's spin is a palette colour; an empty picture
// gives a black disc.
TEST(SpinImage, OnlyPaletteColoursAndBlack) {
    Picture mapped(16, 10);
    for (int y = 0; y < 10; ++y)
        for (int k = 0; k < 16; ++k) mapped.ScanLine(y)[k] = TripleOf(PaletteColour((y + k) % 16));
    const RgbImage spin = SpinImage(mapped, 99, 0.3);
    int lit = 0;
    for (int y = 0; y < 99; ++y)
        for (int x = 0; x < 99; ++x) {
            const Rgb c = spin.At(x, y);
            if (c == kBlack) continue;
            ++lit;
            bool in_palette = false;
            for (int i = 0; i < 16; ++i) in_palette = in_palette || c == PaletteRgb(i);
            ASSERT_TRUE(in_palette) << x << "," << y << ": " << Text(c);
        }
    EXPECT_GT(lit, 99 * 99 / 2);

    const RgbImage empty = SpinImage(Picture(), 40, 0.25, {1, 2, 3});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgb c = empty.At(x, y);
            ASSERT_TRUE(c == kBlack || c == (Rgb{1, 2, 3})) << x << "," << y;
        }
    EXPECT_TRUE(empty.At(20, 20) == kBlack);
    EXPECT_TRUE(empty.At(0, 0) == (Rgb{1, 2, 3}));
}
