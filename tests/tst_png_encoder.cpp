#include <gtest/gtest.h>

#include <random>

#include "cli/png_file.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_encoder.h"
#include "preview/palette_image.h"

using namespace vantile;

namespace {

// A picture of `colours` random indexes, in runs, as mapped and spin pictures are.
PaletteImage Sample(int width, int height, int colours, unsigned seed) {
    std::mt19937 random(seed);
    PaletteImage image{width, height, colours, {}};
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    while (image.indexes.size() < size) {
        const auto index = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
        image.indexes.insert(image.indexes.end(), 1 + random() % 40, index);
    }
    image.indexes.resize(size);
    return image;
}

std::string Encoded(const PaletteImage& image) {
    return EncodeIndexedPng(image.width, image.height, ImageColours(image.colours), image.indexes);
}

}  // namespace

// The window writes with its own encoder, the command through libpng: the files must
// be the same, across libpng's narrowed windows (under 16 KiB of rows) and its IDAT
// splits (every 8192 bytes). A mapped picture's row is 17 bytes with its filter byte.
TEST(PngEncoder, SameBytesAsLibpng) {
    struct Case {
        int width, height, colours;
    };
    const Case cases[] = {
        {16, 1, 1},       // 17 bytes of rows: the least window, CINFO 0
        {16, 2, 3},       {16, 8, 16}, {16, 15, 16}, {16, 16, 16}, {16, 30, 16}, {16, 31, 16}, {16, 61, 16},
        {16, 466, 16},    // 7922 bytes: with deflate's 262 of look-ahead, just within 8 KiB
        {16, 467, 16},    // 7939: just over, the next window
        {16, 948, 16},    // 16116: the last narrowed window
        {16, 949, 16},    // 16133: window 15, its header's CINFO still narrowed
        {16, 964, 16},    // 16388: over 16 KiB, nothing narrowed
        {16, 20000, 16},  // several IDATs
        {16, 65535, 16}, {17, 17, 2}, {31, 31, 17}, {64, 64, 17}, {1, 1, 1}, {1000, 3, 17}, {1024, 1024, 17},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const PaletteImage image = Sample(c.width, c.height, c.colours, seed);
            EXPECT_EQ(Encoded(image), cli::LibpngFile(image)) << c.width << " x " << c.height << ", seed " << seed;
        }
    }
}

// Every height of the mapped picture up to past the narrowed sizes, one colour and many.
TEST(PngEncoder, SameBytesAsLibpngForEveryShortHeight) {
    for (int height = 1; height <= 1000; ++height) {
        for (const int colours : {1, 16}) {
            const PaletteImage image = Sample(16, height, colours, static_cast<unsigned>(height));
            ASSERT_EQ(Encoded(image), cli::LibpngFile(image)) << "height " << height << ", " << colours << " colours";
        }
    }
}

// What it writes loads back to the same pixels, black included.
TEST(PngEncoder, LoadsBack) {
    const PaletteImage image = Sample(16, 300, 17, 7);
    const std::string file = Encoded(image);
    const Picture loaded = LoadSourcePictureFromMemory(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_EQ(loaded.Height(), 300);
    const std::vector<Rgb> colours = ImageColours(17);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgb c = colours[image.At(x, y)];
            ASSERT_EQ(loaded.ScanLine(y)[x], (PixelTriple{c.blue, c.green, c.red})) << x << "," << y;
        }
}
