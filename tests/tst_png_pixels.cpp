// What lands in the picture: sample kinds, gamma, transparency mark, Adam7 and
// IDAT splits against a plain file, and the fit to 16 columns.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_header.h"
#include "tests/support/png_writer.h"

using namespace vantile;
using namespace pngtest;

namespace {

constexpr PixelTriple kWhite{255, 255, 255};

Picture Load(const Bytes& file) { return LoadSourcePictureFromMemory(file); }

// The red, green, blue of a loaded pixel as 0xRRGGBB.
std::uint32_t Rgb(PixelTriple p) { return std::uint32_t(p.red) << 16 | p.green << 8 | p.blue; }

struct KindCase {
    const char* name;
    int bit_depth;
    int colour_type;
    std::vector<std::uint32_t> samples;  // one pixel's samples, channel by channel
    std::uint32_t expected;              // 0xRRGGBB
};

class Kinds : public testing::TestWithParam<KindCase> {};

// A palette of three entries, for the indexed rows.
const Bytes kPlte = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xA0, 0xB0, 0xC0};

TEST_P(Kinds, PixelValue) {
    const KindCase& c = GetParam();
    const Image image = SampleImage(3, 2, c.bit_depth, c.colour_type,
                                    [&](std::uint32_t, std::uint32_t, int ch) { return c.samples[ch]; });
    PngOptions options;
    if (c.colour_type == 3) options.before_idat = {Chunk("PLTE", kPlte)};
    const Picture picture = Load(MakePng(image, options));
    ASSERT_EQ(picture.Width(), 16);
    EXPECT_EQ(Rgb(picture.ScanLine(1)[2]), c.expected);
    EXPECT_FALSE(picture.Transparent);
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, Kinds,
    testing::Values(
        KindCase{"Rgb8", 8, 2, {0x12, 0x34, 0x56}, 0x123456},
        KindCase{"Rgb16HighByteOnly", 16, 2, {0x12FF, 0x3400, 0x56AB}, 0x123456},  // 0x12FF gives 0x12, not 0x13
        KindCase{"Rgba8AlphaIgnored", 8, 6, {10, 20, 30, 0}, 0x0A141E},
        KindCase{"Rgba16AlphaIgnored", 16, 6, {0xFE01, 0x0280, 0x7F7F, 0}, 0xFE027F},
        KindCase{"Grey1", 1, 0, {1}, 0xFFFFFF},
        KindCase{"Grey2", 2, 0, {1}, 0x555555},   // 1 * 255 / 3 = 85
        KindCase{"Grey4", 4, 0, {7}, 0x777777},   // 7 * 255 / 15 = 119
        KindCase{"Grey8", 8, 0, {200}, 0xC8C8C8},
        KindCase{"Grey16", 16, 0, {0xABFF}, 0xABABAB},
        KindCase{"GreyAlpha8", 8, 4, {0x40, 0}, 0x404040},
        KindCase{"GreyAlpha16", 16, 4, {0x40FF, 0xFFFF}, 0x404040},
        KindCase{"Indexed1", 1, 3, {1}, 0x445566},
        KindCase{"Indexed2", 2, 3, {2}, 0xA0B0C0},
        KindCase{"Indexed4PastLastEntry", 4, 3, {3}, 0x000000},
        KindCase{"Indexed8PastLastEntry", 8, 3, {255}, 0x000000},
        KindCase{"Indexed8", 8, 3, {0}, 0x112233}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// A 16-bit truecolour image whose every sample's high byte is `v`, with a gAMA chunk.
struct GammaCase {
    const char* name;
    std::vector<Bytes> before_idat;
    std::vector<Bytes> after_idat;
    int sample;
    int expected;
};

class Gamma : public testing::TestWithParam<GammaCase> {};

TEST_P(Gamma, SampleThroughTable) {
    const GammaCase& c = GetParam();
    const Image image = SampleImage(1, 1, 8, 2, [&](auto, auto, int) { return std::uint32_t(c.sample); });
    const Picture picture = Load(MakePng(image, {.before_idat = c.before_idat, .after_idat = c.after_idat}));
    EXPECT_EQ(picture.ScanLine(0)[0], (PixelTriple{std::uint8_t(c.expected), std::uint8_t(c.expected), std::uint8_t(c.expected)}));
}

Bytes GammaChunk(std::uint32_t g) { return Chunk("gAMA", Be32(g)); }

INSTANTIATE_TEST_SUITE_P(
    Decoder, Gamma,
    testing::Values(
        GammaCase{"NoGamma", {}, {}, 128, 128},
        GammaCase{"G100000Of1", {GammaChunk(100000)}, {}, 1, 21},      // 255 * (1/255)^(1/2.2) = 20.5
        GammaCase{"G100000Of128", {GammaChunk(100000)}, {}, 128, 186},  // 255 * (128/255)^(1/2.2) = 186.4
        GammaCase{"G100000Of0", {GammaChunk(100000)}, {}, 0, 0},
        GammaCase{"G100000Of255", {GammaChunk(100000)}, {}, 255, 255},
        GammaCase{"G50000Of128", {GammaChunk(50000)}, {}, 128, 136},    // 255 * (128/255)^(1/1.1) = 136.2
        GammaCase{"G0LeavesTable", {GammaChunk(0)}, {}, 77, 77},
        GammaCase{"G45455Identity", {GammaChunk(45455)}, {}, 254, 254},
        GammaCase{"G45454Identity", {GammaChunk(45454)}, {}, 1, 1},
        GammaCase{"ZeroAfterRealKeepsTable", {GammaChunk(100000), GammaChunk(0)}, {}, 128, 186},
        GammaCase{"LastChunkWins", {GammaChunk(100000), GammaChunk(50000)}, {}, 128, 136},
        // Data not 4 bytes long counts as g = 1: exponent 45454.5, all but 255 to 0.
        GammaCase{"WrongLengthCountsAs1", {Chunk("gAMA", {0, 1, 0x86})}, {}, 254, 0},
        GammaCase{"WrongLengthKeeps255", {Chunk("gAMA", {0, 1, 0x86})}, {}, 255, 255},
        GammaCase{"AfterIdatChangesNothing", {}, {GammaChunk(100000)}, 128, 128}),
    [](const testing::TestParamInfo<GammaCase>& info) { return std::string(info.param.name); });

TEST(Decoder, GammaActsOnGreyAndIndexedToo) {
    const Bytes g = Chunk("gAMA", Be32(100000));
    const Image grey = SampleImage(1, 1, 8, 0, [](auto, auto, int) { return 128u; });
    EXPECT_EQ(Rgb(Load(MakePng(grey, {.before_idat = {g}})).ScanLine(0)[0]), 0xBABABAu);  // 186
    const Image indexed = SampleImage(1, 1, 8, 3, [](auto, auto, int) { return 0u; });
    EXPECT_EQ(Rgb(Load(MakePng(indexed, {.before_idat = {g, Chunk("PLTE", {1, 128, 255})}})).ScanLine(0)[0]),
              0x15BAFFu);  // 1 -> 21, 128 -> 186, 255 -> 255
}

// Entry i of the gAMA table for `g`, computed apart from the decoder: in long double,
// through exp and log, rounded by hand with exact halves to the even neighbour.
int IndependentGammaEntry(std::uint32_t g, int i) {
    if (i == 0) return 0;
    const long double v = 255.0L * std::exp(100000.0L / (2.2L * g) * std::log(i / 255.0L));
    const long double below = std::floor(v);
    const long double fraction = v - below;
    const bool up = fraction > 0.5L || (fraction == 0.5L && std::fmod(below, 2.0L) != 0);
    return static_cast<int>(below) + (up ? 1 : 0);
}

// The whole table at any value equals the independent one, entry for entry.
TEST(Decoder, GammaTableAgreesWithFormula) {
    for (const std::uint32_t g : {1u, 22000u, 45454u, 45455u, 50000u, 100000u, 250000u, 4000000000u,
                                  20096u, 88211u, 343529u, 1632650u}) {
        GammaTable table = IdentityGamma();
        ApplyGamma(g, table);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], IndependentGammaEntry(g, i)) << "g " << g << " entry " << i;
    }
}

// No gAMA value puts an entry exactly on a half: 255 (i / 255)^e is a half only for
// an exponent that no whole g gives. These are the entries nearest a half for g up
// to 2,000,000 (and 2,000,000 random g): rounding must fall on the right side.
struct NearHalf {
    const char* name;
    std::uint32_t g;
    int i;
    int expected;
};

class GammaNearHalf : public testing::TestWithParam<NearHalf> {};

TEST_P(GammaNearHalf, RoundsToTheNearerSide) {
    GammaTable table = IdentityGamma();
    ApplyGamma(GetParam().g, table);
    EXPECT_EQ(table[GetParam().i], GetParam().expected);
    EXPECT_EQ(IndependentGammaEntry(GetParam().g, GetParam().i), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, GammaNearHalf,
    testing::Values(NearHalf{"G20096Of33", 20096, 33, 2},          // 2.49999998
                    NearHalf{"G88211Of78", 88211, 78, 138},        // 138.499999991
                    NearHalf{"G343529Of149", 343529, 149, 238},    // 237.500000005
                    NearHalf{"G767871Of154", 767871, 154, 247},    // 247.4999999989
                    NearHalf{"G1632650Of179", 1632650, 179, 253}),  // 252.50000000008
    [](const testing::TestParamInfo<NearHalf>& info) { return std::string(info.param.name); });

TEST(Decoder, TransparencyMarkForTruecolourOnly) {
    const Image rgb8 = RgbImage(2, 1, [](auto x, auto) { return x ? 0x010203u : 0xAABBCCu; });
    // Two-byte values: the low bytes make the colour, untouched by gamma.
    const Bytes trns = Chunk("tRNS", {0x12, 0xAA, 0x34, 0xBB, 0x56, 0xCC});
    const Picture marked = Load(MakePng(rgb8, {.before_idat = {Chunk("gAMA", Be32(100000)), trns}}));
    EXPECT_TRUE(marked.Transparent);
    EXPECT_EQ(marked.TransparentColor, MakeColour(0xAA, 0xBB, 0xCC));

    const Image rgb16 = SampleImage(2, 1, 16, 2, [](auto, auto, int) { return 0x1234u; });
    const Picture marked16 = Load(MakePng(rgb16, {.after_idat = {trns}}));
    EXPECT_TRUE(marked16.Transparent);
    EXPECT_EQ(marked16.TransparentColor, MakeColour(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(Rgb(marked16.ScanLine(0)[0]), 0x121212u);

    const Image indexed = SampleImage(2, 1, 8, 3, [](auto, auto, int) { return 0u; });
    EXPECT_FALSE(Load(MakePng(indexed, {.before_idat = {Chunk("PLTE", {1, 2, 3}), Chunk("tRNS", {0})}})).Transparent);
}

// The image of `image` as the decoder must deliver it after the fit, computed
// directly from its 8-bit truecolour samples.
Picture Expected(const Image& image) {
    Picture picture(16, static_cast<int>(image.height), kWhite);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < std::min<std::uint32_t>(image.width, 16); ++x) {
            const std::uint8_t* p = &image.rows[y][x * image.Channels()];
            picture.ScanLine(static_cast<int>(y))[x] = {p[2], p[1], p[0]};
        }
    return picture;
}

struct SizeCase {
    std::uint32_t width, height;
};

class Layouts : public testing::TestWithParam<SizeCase> {};

// Interlaced or not, one IDAT or many (empty ones included), each filter type:
// the same picture, equal to the samples.
TEST_P(Layouts, SamePictureEveryWay) {
    const auto [w, h] = GetParam();
    const Image image = SampleImage(w, h, 8, 6, [](std::uint32_t x, std::uint32_t y, int c) {
        return (x * 37 + y * 101 + c * 53 + x * y * 7) & 0xFF;
    });
    const Picture expected = Expected(image);
    for (const bool interlaced : {false, true}) {
        for (int filter = -1; filter <= 5; ++filter) {
            SCOPED_TRACE(testing::Message() << "interlaced " << interlaced << " filter " << filter);
            if (filter == 5) continue;  // type 5 is checked on its own below
            EXPECT_EQ(Load(MakePng(image, {.interlaced = interlaced, .filter = filter})), expected);
        }
        EXPECT_EQ(Load(MakePng(image, {.interlaced = interlaced, .idat_sizes = {0, 1, 0, 2, 3, 0, 5, 8, 13}})), expected);
        EXPECT_EQ(Load(MakePng(image, {.interlaced = interlaced, .idat_sizes = std::vector<std::size_t>(4000, 1)})), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Decoder, Layouts,
                         testing::Values(SizeCase{1, 1}, SizeCase{3, 5}, SizeCase{16, 9}, SizeCase{17, 8},
                                         SizeCase{37, 19}, SizeCase{9, 1}, SizeCase{1, 11}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Adam7 at low bit depths: the passes pick bits, not bytes, out of each row.
TEST(Decoder, InterlacedLowDepthsMatchPlain) {
    for (const int depth : {1, 2, 4}) {
        for (const int type : {0, 3}) {
            const Image image = SampleImage(23, 13, depth, type, [](std::uint32_t x, std::uint32_t y, int) { return x * 3 + y; });
            PngOptions options;
            if (type == 3) options.before_idat = {Chunk("PLTE", Bytes(48, 0x5A))};
            const Picture plain = Load(MakePng(image, options));
            options.interlaced = true;
            EXPECT_EQ(Load(MakePng(image, options)), plain) << "depth " << depth << " type " << type;
        }
    }
}

// A filter type above 4 leaves the row as stored.
TEST(Decoder, UnknownFilterTypeLeavesRowAsStored) {
    const Image image = RgbImage(2, 2, [](auto x, auto y) { return 0x102030u * (x + 1) + y; });
    EXPECT_EQ(Load(MakePng(image, {.filter = 7})), Expected(image));
}

// The fit: 20 wide loses columns 16..19, 10 wide gains white 10..15, 1 x 1 grows to 16 x 1;
// interlaced too, where each pass writes only some pixels of the rows.
TEST(Decoder, FitsToSixteenColumns) {
    const auto colour = [](std::uint32_t x, std::uint32_t y) { return 0x010101u * (x + 1) + 0x100000u * y; };
    for (const bool interlaced : {false, true}) {
        for (const auto& [w, h] : {std::pair{20u, 3u}, {10u, 2u}, {1u, 1u}, {16u, 2u}, {15u, 9u}, {3u, 13u}}) {
            const Picture picture = Load(MakePng(RgbImage(w, h, colour), {.interlaced = interlaced}));
            ASSERT_EQ(picture.Width(), 16);
            ASSERT_EQ(picture.Height(), int(h));
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < 16; ++x)
                    EXPECT_EQ(Rgb(picture.ScanLine(int(y))[x]), x < w ? colour(x, y) : 0xFFFFFFu)
                        << w << " wide, " << x << "," << y << (interlaced ? ", interlaced" : "");
        }
    }
}

TEST(Decoder, FitColumnsKeepsHeightAndMark) {
    Picture wide(20, 2, {1, 2, 3});
    wide.ScanLine(1)[15] = {9, 9, 9};
    wide.Transparent = true;
    wide.TransparentColor = 0x030201;
    const Picture fitted = FitColumns(wide);
    EXPECT_EQ(fitted.Width(), 16);
    EXPECT_EQ(fitted.Height(), 2);
    EXPECT_EQ(fitted.ScanLine(1)[15], (PixelTriple{9, 9, 9}));
    EXPECT_TRUE(fitted.Transparent);
    EXPECT_EQ(fitted.TransparentColor, 0x030201u);
    EXPECT_EQ(FitColumns(Picture(5, 0)).Width(), 16);
}

// Narrow pictures gain white columns on every row, whatever was in memory before.
TEST(Decoder, FitColumnsFillsNewColumnsWhite) {
    constexpr PixelTriple kGiven{1, 2, 3};
    constexpr PixelTriple kWhite{255, 255, 255};
    for (const int width : {0, 1, 15}) {
        const Picture fitted = FitColumns(Picture(width, 3, kGiven));
        ASSERT_EQ(fitted.Width(), 16);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 16; ++c)
                EXPECT_EQ(fitted.ScanLine(r)[c], c < width ? kGiven : kWhite)
                    << width << " wide, " << c << "," << r;
    }
}

// The largest allowed width: the rows stream through, only 16 columns are kept.
TEST(Decoder, Width65535Loads) {
    const Image image = RgbImage(65535, 2, [](auto x, auto y) { return x * 7 + y; });
    EXPECT_EQ(Load(MakePng(image, {.interlaced = true})), Expected(image));
}

}  // namespace
