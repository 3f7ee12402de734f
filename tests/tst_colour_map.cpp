#include <gtest/gtest.h>

#include "colour/colour_map.h"
#include "colour/colour_set.h"

using namespace vantile;

namespace {

// The 16 palette colours in the order 15, 14, ..., 0.
ColourMap CollectReversedPalette() {
    ColourMap map;
    for (int i = 15; i >= 0; --i) map.AddColour(PaletteColour(i));
    return map;
}

TEST(ColourMap, SixteenthDistinctColourGetsFifteen) {
    const ColourMap map = CollectReversedPalette();
    const char* expected[] = {"201C1C - 15", "07077A - 14", "2E8663 - 13", "466797 - 12",
                              "AF4B22 - 11", "CE53A4 - 10", "7A5E18 - 9",  "D9D9D9 - 8",
                              "5E5E5E - 7",  "D6B4F7 - 6",  "1CD483 - 5",  "2AE7E7 - 4",
                              "FFD6B9 - 3",  "C569CB - 2",  "3FB3F4 - 1",  "FFFFFF - 15"};
    ASSERT_EQ(map.Count(), 16);
    for (int p = 0; p < 16; ++p) EXPECT_EQ(map.EntryText(p), expected[p]) << "position " << p;
}

TEST(ColourMap, RemapChangesOnlyThatEntry) {
    ColourMap map = CollectReversedPalette();
    map.RemapEntry(15, 0);
    EXPECT_EQ(map.EntryText(15), "FFFFFF - 0");
    EXPECT_EQ(map.MappedIndex(0xFFFFFF), 0);
    EXPECT_EQ(map.EntryText(14), "3FB3F4 - 1");
    const auto choice = map.EntryPaletteColour(14);
    EXPECT_EQ(choice.index, 1);
    EXPECT_EQ(choice.colour, 0x3FB3F4u);

    map.RemapEntry(3, 12);  // the index it already has
    EXPECT_EQ(map.EntryText(3), "466797 - 12");
}

TEST(ColourMap, RepeatedColourAddsNothingEvenAfterRemap) {
    ColourMap map;
    map.AddColour(0x0000FF);
    map.RemapEntry(0, 3);
    map.AddColour(0x0000FF);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.EntryText(0), "0000FF - 3");
}

TEST(ColourMap, NearColoursAreNotMerged) {
    ColourMap map;
    map.AddColour(MakeColour(10, 20, 30));
    map.AddColour(MakeColour(10, 20, 31));
    map.AddColour(MakeColour(255, 0, 0));
    map.AddColour(MakeColour(0, 0, 255));
    ASSERT_EQ(map.Count(), 4);
    EXPECT_EQ(map.EntryText(2), "0000FF - 14");  // red is the low byte
    EXPECT_EQ(map.EntryText(3), "FF0000 - 11");
}

TEST(ColourMap, TextLengthFollowsIndexDigits) {
    ColourMap map;
    map.AddColour(0x123456);
    for (int i = 0; i < kPaletteSize; ++i) {
        map.RemapEntry(0, i);
        EXPECT_EQ(map.EntryText(0).size(), i < 10 ? 10u : 11u) << i;
    }
}

TEST(ColourMap, AbsentColoursAndClear) {
    ColourMap map;
    EXPECT_EQ(map.MappedIndex(0), -1);
    EXPECT_EQ(map.PositionOf(0), -1);
    for (int i = 0; i < 20; ++i) map.AddColour(static_cast<TColor>(i));
    EXPECT_EQ(map.MappedIndex(0x777777), -1);
    EXPECT_EQ(map.EntryText(19), "000013 - 15");

    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.MappedIndex(0), -1);
    map.AddColour(0xFFFFFF);  // matched against the palette again
    EXPECT_EQ(map.EntryText(0), "FFFFFF - 0");
}

// The position table is built on first use: it must follow every later add, a re-map and a clear.
TEST(ColourMap, PositionsFollowAddsRemapsAndClear) {
    ColourMap map;
    for (int i = 0; i < 3; ++i) map.AddColour(static_cast<TColor>(0x010101 * i));
    EXPECT_EQ(map.PositionOf(0x020202), 2);
    EXPECT_EQ(map.PositionOf(0x030303), -1);
    for (int i = 3; i < 100; ++i) map.AddColour(static_cast<TColor>(0x010101 * i));
    EXPECT_EQ(map.PositionOf(0x030303), 3);
    EXPECT_EQ(map.PositionOf(0x636363), 99);
    EXPECT_EQ(map.PositionOf(0xFF636363), 99);  // the top byte is no part of a colour
    map.RemapEntry(99, 4);
    EXPECT_EQ(map.PositionOf(0x636363), 99);
    map.Clear();
    EXPECT_EQ(map.PositionOf(0x636363), -1);
    map.AddColour(0x636363);
    EXPECT_EQ(map.PositionOf(0x636363), 0);
    EXPECT_EQ(map.PositionOf(0), -1);
    // A copy answers from its own entries.
    ColourMap copy = map;
    map.AddColour(0);
    EXPECT_EQ(copy.PositionOf(0), -1);
    EXPECT_EQ(map.PositionOf(0), 1);
}

TEST(ColourMap, RefusesIndexOutsidePalette) {
    ColourMap map;
    map.AddColour(0);
    EXPECT_THROW(map.RemapEntry(0, 16), std::out_of_range);
    EXPECT_THROW(map.RemapEntry(0, -1), std::out_of_range);
    EXPECT_THROW(map.RemapEntry(1, 0), std::out_of_range);
    EXPECT_EQ(map.EntryText(0), "000000 - 15");
}

// The first lookup builds the table for the entries there are, at most half full, so
// finding them never rebuilds it; the next entry that would fill more than half does.
TEST(ColourMap, TableIsBuiltOnceForItsEntries) {
    struct Case {
        std::size_t entries;
        std::size_t slots;  // the least power of two >= 2 * entries, 64 at least
    };
    const auto colour = [](std::size_t i) { return static_cast<TColor>(i * 16 + 7); };
    for (const Case c : {Case{1, 64}, Case{32, 64}, Case{33, 128}, Case{1000, 2048},
                         Case{16 * 65535, std::size_t{1} << 21}}) {
        ColourMap map;
        map.Reserve(c.entries);
        for (std::size_t i = 0; i < c.entries; ++i) map.AddColour(colour(i));
        EXPECT_EQ(map.SlotCount(), 0u) << c.entries;  // no lookup yet
        EXPECT_EQ(map.MappedIndex(colour(0)), NearestPaletteIndex(colour(0)));
        ASSERT_EQ(map.SlotCount(), c.slots) << c.entries;
        for (std::size_t i = 0; i < c.entries; i += 1 + c.entries / 100) {
            map.AddColour(colour(i));  // found: nothing changes
            ASSERT_EQ(map.MappedIndex(colour(i)), i < 15 ? NearestPaletteIndex(colour(i)) : 15) << i;
        }
        EXPECT_EQ(map.SlotCount(), c.slots) << c.entries;
        map.AddColour(0xFFFFFF);
        EXPECT_EQ(map.SlotCount(), 2 * (c.entries + 1) > c.slots ? 2 * c.slots : c.slots) << c.entries;
        EXPECT_EQ(map.MappedIndex(0xFFFFFF), c.entries < 15 ? 0 : 15);
        EXPECT_EQ(map.MappedIndex(colour(c.entries - 1)), c.entries <= 15 ? NearestPaletteIndex(colour(c.entries - 1)) : 15);
        EXPECT_EQ(map.Count(), static_cast<int>(c.entries) + 1);
    }
}

// Copies share nothing: re-mapping one leaves the other as it was.
TEST(ColourMap, CopiesAreIndependent) {
    ColourMap map = CollectReversedPalette();
    ColourMap copy = map;
    copy.RemapEntry(15, 3);
    EXPECT_EQ(map.MappedIndex(0xFFFFFF), 15);
    EXPECT_EQ(copy.MappedIndex(0xFFFFFF), 3);
    map = copy;
    EXPECT_EQ(map.EntryText(15), "FFFFFF - 3");
    EXPECT_EQ(map.MappedIndex(0xFFFFFF), 3);
    map = ColourMap();
    EXPECT_EQ(map.MappedIndex(0xFFFFFF), -1);
}

// The set moves from its small table to one bit a colour at kFewColours; colours put
// in before, at and after the move are found, and none twice.
TEST(ColourSet, KeepsEveryColourAcrossTheMoveToBits) {
    const auto colour = [](std::size_t i) { return static_cast<TColor>((i * 2654435761u) >> 8); };
    for (const std::size_t n : {ColourSet::kFewColours - 1, ColourSet::kFewColours, ColourSet::kFewColours + 1}) {
        ColourSet set;
        EXPECT_FALSE(set.Contains(colour(0)));
        for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(set.Insert(colour(i))) << n << ": " << i;
        const ColourSet copy = set;
        for (const ColourSet* s : {static_cast<const ColourSet*>(&set), &copy}) {
            for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(s->Contains(colour(i))) << n << ": " << i;
            EXPECT_FALSE(s->Contains(colour(n))) << n;
        }
        for (std::size_t i = 0; i < n; ++i) ASSERT_FALSE(set.Insert(colour(i) | 0xFF000000u)) << n << ": " << i;
        set.Clear();
        EXPECT_FALSE(set.Contains(colour(1)));
        EXPECT_TRUE(set.Insert(colour(1)));
    }
}

TEST(ColourMap, MillionEntriesKeepOrderAndLookups) {
    // As many distinct colours as a 16 x 65535 picture can hold, across many table growths.
    constexpr int kEntries = 16 * 65535;
    ColourMap map;
    for (int i = 0; i < kEntries; ++i) map.AddColour(static_cast<TColor>(i * 16 + 7));
    for (int i = 0; i < kEntries; ++i) map.AddColour(static_cast<TColor>(i * 16 + 7));
    ASSERT_EQ(map.Count(), kEntries);
    map.RemapEntry(kEntries - 1, 2);
    for (int i = 0; i < kEntries; i += 4099) {
        const TColor colour = static_cast<TColor>(i * 16 + 7);
        ASSERT_EQ(map.EntryColour(i), colour);
        ASSERT_EQ(map.PositionOf(colour), i);
        ASSERT_EQ(map.MappedIndex(colour), i < 15 ? NearestPaletteIndex(colour) : 15);
    }
    EXPECT_EQ(map.MappedIndex(static_cast<TColor>((kEntries - 1) * 16 + 7)), 2);
    EXPECT_EQ(map.MappedIndex(8), -1);
}

}  // namespace
