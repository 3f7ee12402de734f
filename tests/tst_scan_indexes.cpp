// A scan's indexes a row at a time: the 16 lookups made at once against the same
// colours added one by one and against a ColourMap, through every state of the
// scan's table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "colour/scan_indexes.h"

using namespace vantile;

namespace {

using Row = std::array<TColor, ScanIndexes::kRowPixels>;

// A row as the pictures store it: blue, green, red a pixel.
std::array<std::uint8_t, 3 * ScanIndexes::kRowPixels> Stored(const Row& row) {
    std::array<std::uint8_t, 3 * ScanIndexes::kRowPixels> bytes{};
    for (std::size_t c = 0; c < row.size(); ++c) {
        bytes[3 * c] = BlueOf(row[c]);
        bytes[3 * c + 1] = GreenOf(row[c]);
        bytes[3 * c + 2] = RedOf(row[c]);
    }
    return bytes;
}

// The slot of the table's first hash, as the scan uses it while its first colours are met.
std::uint32_t FirstSlot(TColor colour) { return (colour * 0x9E3779B1u) >> 20; }

// A colour other than `colour` that the first hash puts in the same slot.
TColor SlotMate(TColor colour) {
    for (TColor other = colour + 1;; other = (other + 1) & 0xFFFFFF)
        if (FirstSlot(other) == FirstSlot(colour)) return other;
}

Row Palette(bool reversed) {
    Row row;
    for (int c = 0; c < 16; ++c) row[c] = PaletteColour(reversed ? 15 - c : c);
    return row;
}

struct RowsCase {
    const char* name;
    std::vector<Row> rows;
};

std::vector<RowsCase> Cases() {
    std::vector<RowsCase> cases;
    const Row palette = Palette(false);
    // Black is 0, as the table's empty slots are.
    cases.push_back({"black before and after the first colours", {Row{}, palette, Row{}}});
    // Rows of colours met before and colours not: the table answers for some only.
    Row half = palette;
    for (int c = 8; c < 16; ++c) half[c] = 0x010101u * static_cast<TColor>(c);
    Row again = half;
    for (int c = 0; c < 8; ++c) again[c] = 0x020202u * static_cast<TColor>(c + 1);
    cases.push_back({"some answers known", {half, half, again, palette}});
    // Once the first 15 are met, colours sharing a first colour's slot are strangers.
    Row mates;
    for (int c = 0; c < 16; ++c) mates[c] = SlotMate(palette[c % 15]);
    cases.push_back({"slot mates of the first colours", {palette, mates, palette, mates}});
    // First colours that share a slot under every hash the scan tries (a chain of
    // pairs, one pair a hash), so that their answers are kept as they come.
    {
        constexpr std::uint32_t kHashes[] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu,
                                             0x165667B1u, 0xD3A2646Du, 0xFD7046C5u, 0xB55A4F09u};
        std::vector<TColor> firsts = {0x102030};
        for (const std::uint32_t hash : kHashes) {
            const auto slot = [&](TColor c) { return (c * hash) >> 20; };
            TColor next = firsts.back() + 1;
            while (slot(next) != slot(firsts.back())) ++next;
            firsts.push_back(next & 0xFFFFFF);
        }
        for (TColor c = 1; firsts.size() < 15; ++c) firsts.push_back(c * 0x050709u & 0xFFFFFF);
        Row first_row{}, second_row{}, third_row{};
        for (int c = 0; c < 16; ++c) {
            first_row[c] = c < 15 ? firsts[c] : 0xABCDEF;
            second_row[c] = firsts[(c * 7) % 15];
            third_row[c] = c % 2 ? 0x123456 : firsts[14 - c % 15];
        }
        cases.push_back({"first colours that clash under every hash", {first_row, second_row, third_row, second_row}});
    }
    // Random rows from a small pool, so that the first colours come back.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 200; ++trial) {
        std::array<TColor, 24> pool;
        for (TColor& colour : pool) colour = rng() & 0xFFFFFF;
        std::vector<Row> rows(4);
        for (Row& row : rows)
            for (TColor& colour : row) colour = pool[rng() % pool.size()];
        cases.push_back({"random pool", rows});
    }
    return cases;
}

TEST(ScanIndexes, RowsAtOnceAgreeWithOneByOne) {
    for (const RowsCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ScanIndexes at_once, by_row, one_by_one;
        ColourMap map;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            const auto stored = Stored(c.rows[r]);
            std::uint64_t expected = 0;
            for (const TColor colour : c.rows[r]) {
                map.AddColour(colour);
                ASSERT_EQ(one_by_one.Add(colour), map.MappedIndex(colour)) << "row " << r;
                expected = expected << 4 | static_cast<std::uint64_t>(map.MappedIndex(colour));
            }
            ASSERT_EQ(by_row.AddRowPlain(stored.data()), expected) << "row " << r;
            ASSERT_EQ(at_once.AddRow(stored.data()), expected) << "row " << r;
        }
    }
}

TEST(ScanIndexes, RowCodesOfThePalette) {
    ScanIndexes indexes;
    // Palette colours are their own nearest; the 16th distinct colour has index 15 however near.
    EXPECT_EQ(indexes.AddRow(Stored(Palette(false)).data()), 0x0123456789ABCDEFu);
    EXPECT_EQ(indexes.AddRow(Stored(Palette(true)).data()), 0xFEDCBA9876543210u);
    // The 17th is 15 as well, and white stays 0.
    Row row{};
    row.fill(PaletteColour(0));
    row[3] = 0x123456;
    EXPECT_EQ(indexes.AddRow(Stored(row).data()), 0x000F000000000000u);
}

}  // namespace
