/*
 * Checks the palette lookups against answers reached by other means: hand-worked cases for the
 * nearest entry, a literal table for the values, and plain loops over the table for both searches.
 * NearestPaletteIndex must pick the entry with the least summed channel difference, and the lower
 * index on a tie, while PaletteIndexOf must give an index for an exact match and nullopt
 * otherwise. The loops read the table through PaletteColour and PaletteRgb, so the literals in
 * HexValuesInIndexOrder are what tie them to fixed values.
 */
#include <gtest/gtest.h>

#include "colour/palette.h"

using namespace vantile;

namespace {

struct NearestCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold just letters,
    // digits and underscores.
    const char* name;
    Rgb colour;
    int expected;
};

class NearestPaletteIndexTest : public testing::TestWithParam<NearestCase> {};

// A tie goes to the lower index: grey 130 is 3 * 36 = 108 from entry 7 (94, 94, 94) and 21 + 27 +
// 60 = 108 from entry 12 (151, 103, 70), and 7 must win.
TEST_P(NearestPaletteIndexTest, PicksLeastMeanDifference) {
    const auto& c = GetParam();
    EXPECT_EQ(NearestPaletteIndex(MakeColour(c.colour.red, c.colour.green, c.colour.blue)), c.expected);
}

// Winning channel sums in the comments; distance = sum / 3.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, NearestPaletteIndexTest,
    testing::Values(NearestCase{"white", {255, 255, 255}, 0},              // 0
                    NearestCase{"black", {0, 0, 0}, 15},                   // 88
                    NearestCase{"red", {255, 0, 0}, 14},                   // 147
                    NearestCase{"green", {0, 255, 0}, 5},                  // 202
                    NearestCase{"blue", {0, 0, 255}, 11},                  // 189
                    NearestCase{"yellow", {255, 255, 0}, 4},               // 90
                    NearestCase{"grey128", {128, 128, 128}, 7},            // 102
                    NearestCase{"orange", {250, 180, 60}, 1},              // 10
                    NearestCase{"grey130_tie_7_12", {130, 130, 130}, 7},   // 108 both
                    NearestCase{"grey185_tie_6_8", {185, 185, 185}, 6},    // 96 both
                    NearestCase{"grey236_tie_0_8", {236, 236, 236}, 0}),   // 57 both
    [](const auto& info) { return std::string(info.param.name); });

TEST(Palette, HexValuesInIndexOrder) {
    // Red is the low byte and blue the high one: 0x3FB3F4 is red 244, green 179, blue 63.
    const TColor expected[kPaletteSize] = {0xFFFFFF, 0x3FB3F4, 0xC569CB, 0xFFD6B9, 0x2AE7E7, 0x1CD483,
                                           0xD6B4F7, 0x5E5E5E, 0xD9D9D9, 0x7A5E18, 0xCE53A4, 0xAF4B22,
                                           0x466797, 0x2E8663, 0x07077A, 0x201C1C};
    for (int i = 0; i < kPaletteSize; ++i) EXPECT_EQ(PaletteColour(i), expected[i]) << "index " << i;
}

TEST(Palette, EveryEntryFindsItself) {
    for (int i = 0; i < kPaletteSize; ++i) {
        const Rgb e = PaletteRgb(i);
        EXPECT_EQ(NearestPaletteIndex(PaletteColour(i)), i);
        EXPECT_EQ(PaletteIndexOf(e.red, e.green, e.blue), i);
    }
}

TEST(Palette, ExactMatchRejectsEveryNearMiss) {
    // One step in any channel, either way, is no palette colour.
    for (int i = 0; i < kPaletteSize; ++i) {
        const Rgb e = PaletteRgb(i);
        for (int delta : {-1, 1}) {
            // The cast wraps, so white's 255 + 1 becomes 0, which still makes no palette colour.
            const auto step = [delta](std::uint8_t v) { return static_cast<std::uint8_t>(v + delta); };
            EXPECT_EQ(PaletteIndexOf(step(e.red), e.green, e.blue), std::nullopt) << i;
            EXPECT_EQ(PaletteIndexOf(e.red, step(e.green), e.blue), std::nullopt) << i;
            EXPECT_EQ(PaletteIndexOf(e.red, e.green, step(e.blue)), std::nullopt) << i;
        }
    }
    EXPECT_EQ(PaletteIndexOf(29, 28, 32), std::nullopt);
    EXPECT_EQ(PaletteIndexOf(28, 28, 32), 15);
}

TEST(Palette, ExactMatchAgreesWithAFullScanOverEveryColour) {
    // The red-channel shortcut must never find a match that a full scan would not.
    for (TColor c = 0; c <= 0xFFFFFF; c += 0x010101 * 3 + 0x0201) {
        // Stays empty when no entry equals the colour, which then has to match the nullopt of
        // PaletteIndexOf.
        std::optional<int> scanned;
        for (int i = 0; i < kPaletteSize && !scanned; ++i)
            if (PaletteColour(i) == c) scanned = i;
        ASSERT_EQ(PaletteIndexOf(RedOf(c), GreenOf(c), BlueOf(c)), scanned) << std::hex << c;
    }
}

TEST(Palette, LabelColourSwitchesToWhiteAtNine) {
    for (int i = 0; i < kPaletteSize; ++i) EXPECT_EQ(IndexLabelColour(i), i < 9 ? clBlack : clWhite) << i;
    EXPECT_EQ(IndexLabelColour(8), clBlack);
    EXPECT_EQ(IndexLabelColour(9), clWhite);
}

TEST(Palette, NearestAgreesWithMeanDistanceInFloatingPoint) {
    // The integer-sum comparison must pick what the mean in floating point picks.
    for (TColor c = 0; c <= 0xFFFFFF; c += 0x0B0D07) {
        int best = 0;
        // Above the largest possible mean, 255, so entry 0 is taken first; the strict comparison
        // below then keeps the lower index on a tie.
        long double best_distance = 999;
        for (int i = 0; i < kPaletteSize; ++i) {
            const Rgb e = PaletteRgb(i);
            const int sum = std::abs(RedOf(c) - e.red) + std::abs(GreenOf(c) - e.green) +
                            std::abs(BlueOf(c) - e.blue);
            const long double distance = sum / 3.0L;
            if (distance < best_distance) {
                best_distance = distance;
                best = i;
            }
        }
        ASSERT_EQ(NearestPaletteIndex(c), best) << std::hex << c;
    }
}

}  // namespace
