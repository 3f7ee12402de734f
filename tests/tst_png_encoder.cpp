#include <gtest/gtest.h>

#include <random>

#include "cli/png_file.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_encoder.h"
#include "preview/rgb_image.h"

using namespace vantile;

namespace {

// A picture of `colours` random colours, in runs, as mapped and spin pictures are.
RgbImage Sample(int width, int height, int colours, unsigned seed) {
    std::mt19937 random(seed);
    RgbImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        const int k = static_cast<int>(random() % static_cast<unsigned>(colours));
        const Rgb c = PaletteRgb(k);
        const int run = 1 + static_cast<int>(random() % 40);
        for (int r = 0; r < run && static_cast<int>(image.rgb.size()) < 3 * width * height; ++r, ++i)
            image.rgb.insert(image.rgb.end(), {c.red, c.green, c.blue});
    }
    image.rgb.resize(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return image;
}

std::string Encoded(const RgbImage& image) { return EncodeRgbPng(image.width, image.height, image.rgb); }

}  // namespace

// The window writes with its own encoder, the command through libpng: the files must
// be the same, across libpng's narrowed windows (under 16 KiB of rows) and its IDAT
// splits (every 8192 bytes).
TEST(PngEncoder, SameBytesAsLibpng) {
    struct Case {
        int width, height, colours;
    };
    const Case cases[] = {
        {16, 1, 1},      // 49 bytes of rows: the least window, CINFO 0
        {16, 2, 3},      {16, 5, 16}, {16, 6, 16}, {16, 11, 16}, {16, 21, 16}, {16, 42, 16}, {16, 84, 16},
        {16, 167, 16},   // 8183 bytes: just under 8 KiB + 262
        {16, 329, 16},   // 16121: the last narrowed size
        {16, 334, 16},   // 16366: over 16384 - 262, window 15
        {16, 335, 16},   // 16415: over 16 KiB, nothing narrowed
        {16, 4000, 16},  // several IDATs
        {16, 65535, 16}, {17, 17, 2}, {31, 31, 16}, {64, 64, 17}, {1, 1, 1}, {1000, 3, 16},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const RgbImage image = Sample(c.width, c.height, c.colours, seed);
            EXPECT_EQ(Encoded(image), cli::LibpngFile(image)) << c.width << " x " << c.height << ", seed " << seed;
        }
    }
}

// Every height of the mapped picture up to past the narrowed sizes, one colour and many.
TEST(PngEncoder, SameBytesAsLibpngForEveryShortHeight) {
    for (int height = 1; height <= 400; ++height) {
        for (const int colours : {1, 16}) {
            const RgbImage image = Sample(16, height, colours, static_cast<unsigned>(height));
            ASSERT_EQ(Encoded(image), cli::LibpngFile(image)) << "height " << height << ", " << colours << " colours";
        }
    }
}

// What it writes loads back to the same pixels.
TEST(PngEncoder, LoadsBack) {
    const RgbImage image = Sample(16, 300, 16, 7);
    const std::string file = Encoded(image);
    const Picture loaded = LoadSourcePictureFromMemory(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_EQ(loaded.Height(), 300);
    EXPECT_EQ(MappedImage(loaded).rgb, image.rgb);
}
