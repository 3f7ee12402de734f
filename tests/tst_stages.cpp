#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "pipeline/failures.h"
#include "pipeline/line_text.h"
#include "pipeline/stages.h"

using namespace vantile;

namespace {

constexpr PixelTriple kRed{0, 0, 255};
constexpr PixelTriple kWhite{255, 255, 255};
constexpr PixelTriple kBlack{0, 0, 0};

// Row 0: red in columns 0..7, white in 8..15; row 1: black throughout.
Picture TwoRowExample() {
    Picture p(16, 2, kBlack);
    for (int c = 0; c < 16; ++c) p.ScanLine(0)[c] = c < 8 ? kRed : kWhite;
    return p;
}

std::vector<std::string> Texts(const std::vector<LineCode>& codes) {
    std::vector<std::string> texts;
    for (const LineCode code : codes) texts.push_back(LineText(code));
    return texts;
}

TEST(Stages, TwoRowExampleBeforeAndAfterRemap) {
    const Picture source = TwoRowExample();
    ColourMap map;
    CollectColours(source, map);
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.EntryText(0), "0000FF - 14");
    EXPECT_EQ(map.EntryText(1), "FFFFFF - 0");
    EXPECT_EQ(map.EntryText(2), "000000 - 15");

    const Picture mapped = MapPicture(source, map);
    EXPECT_EQ(mapped.ScanLine(0)[0], TripleOf(PaletteColour(14)));
    EXPECT_EQ(mapped.ScanLine(0)[15], TripleOf(PaletteColour(0)));
    EXPECT_EQ(mapped.ScanLine(1)[5], TripleOf(PaletteColour(15)));
    EXPECT_EQ(Texts(*EncodeLines(mapped)),
              (std::vector<std::string>{"-1229782942255939584", "-1"}));

    map.RemapEntry(1, 3);
    EXPECT_EQ(Texts(*EncodeLines(MapPicture(source, map))),
              (std::vector<std::string>{"-1229782941396946125", "-1"}));
}

TEST(Stages, MapLeavesSourceUntouchedAndCopiesMark) {
    Picture source = TwoRowExample();
    source.Transparent = true;
    source.TransparentColor = 0x0000FF;
    const Picture before = source;
    ColourMap map;
    CollectColours(source, map);
    const Picture mapped = MapPicture(source, map);
    EXPECT_EQ(source, before);
    EXPECT_TRUE(mapped.Transparent);
    EXPECT_EQ(mapped.TransparentColor, 0x0000FFu);
    EXPECT_EQ(mapped.Width(), 16);
    EXPECT_EQ(mapped.Height(), 2);
}

TEST(Stages, OneColourPictureGivesOneEntryAndEqualLines) {
    Picture source(16, 5, PixelTriple{30, 20, 10});
    ColourMap map;
    CollectColours(source, map);
    EXPECT_EQ(map.Count(), 1);
    const auto lines = *EncodeLines(MapPicture(source, map));
    ASSERT_EQ(lines.size(), 5u);
    for (const LineCode code : lines) EXPECT_EQ(code, lines[0]);
}

TEST(Stages, CollectScansRowsThenColumns) {
    Picture source(16, 2, kWhite);
    source.ScanLine(1)[0] = kRed;    // first met in row 1
    source.ScanLine(0)[15] = kBlack; // first met in row 0, last column
    ColourMap map;
    map.AddColour(0x123456);  // cleared by the collect
    CollectColours(source, map);
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.EntryColour(0), 0xFFFFFFu);
    EXPECT_EQ(map.EntryColour(1), 0x000000u);
    EXPECT_EQ(map.EntryColour(2), 0x0000FFu);
}

TEST(Stages, RemapChangesOnlyRowsHoldingTheColour) {
    Picture source(16, 3, kWhite);
    source.ScanLine(1)[4] = kRed;
    ColourMap map;
    CollectColours(source, map);
    const auto before = *EncodeLines(MapPicture(source, map));
    map.RemapEntry(map.PositionOf(0x0000FF), 9);
    const auto after = *EncodeLines(MapPicture(source, map));
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(LineHex(after[1]), "0000900000000000");
}

TEST(Stages, SharedIndexGivesSamePixelAndNibble) {
    Picture source(16, 1, kWhite);
    source.ScanLine(0)[0] = kRed;
    source.ScanLine(0)[1] = PixelTriple{1, 2, 250};
    ColourMap map;
    CollectColours(source, map);
    map.RemapEntry(map.PositionOf(ColourOf(source.ScanLine(0)[1])), 14);
    const Picture mapped = MapPicture(source, map);
    EXPECT_EQ(mapped.ScanLine(0)[0], mapped.ScanLine(0)[1]);
    EXPECT_EQ(LineHex((*EncodeLines(mapped))[0]), "EE00000000000000");
}

TEST(Stages, ColourWithoutEntryMapsToPaletteZero) {
    Picture source(16, 1, kRed);
    const ColourMap empty;
    const Picture mapped = MapPicture(source, empty);
    EXPECT_EQ(mapped.ScanLine(0)[0], TripleOf(PaletteColour(0)));
    EXPECT_EQ((*EncodeLines(mapped))[0], 0);
}

TEST(Stages, NibbleOfNonPaletteColourIsZero) {
    EXPECT_EQ(PixelNibble(15, PixelTriple{32, 28, 29}), 0);
    EXPECT_EQ(PixelNibble(0, TripleOf(PaletteColour(15))), 15);
    EXPECT_EQ(PixelNibble(15, TripleOf(PaletteColour(8))), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(PixelNibble(3, TripleOf(PaletteColour(1))), 0x1000);
}

TEST(Stages, EncodeNeedsSixteenColumns) {
    EXPECT_FALSE(EncodeLines(Picture()).has_value());
    EXPECT_FALSE(EncodeLines(Picture(15, 4, kWhite)).has_value());
    const auto empty = EncodeLines(Picture(16, 0));
    ASSERT_TRUE(empty.has_value());  // a result, with no lines
    EXPECT_TRUE(empty->empty());
}

TEST(Stages, LineNBelongsToRowN) {
    Picture source(16, 16, kWhite);
    for (int r = 0; r < 16; ++r) source.ScanLine(r)[15] = TripleOf(PaletteColour(r));
    ColourMap map;
    CollectColours(source, map);
    for (int p = 0; p < map.Count(); ++p) map.RemapEntry(p, PaletteIndexOf(RedOf(map.EntryColour(p)),
                                                                           GreenOf(map.EntryColour(p)),
                                                                           BlueOf(map.EntryColour(p))).value());
    const auto lines = *EncodeLines(MapPicture(source, map));
    ASSERT_EQ(lines.size(), 16u);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(lines[r], r) << "row " << r;
}

TEST(Stages, BulkStagesMatchPixelByPixelWork) {
    // Many distinct colours with repeats, over a height that is no multiple of any block size.
    Picture source(16, 1000);
    std::uint32_t n = 0;
    for (int r = 0; r < source.Height(); ++r)
        for (int c = 0; c < 16; ++c, ++n) source.ScanLine(r)[c] = TripleOf((n % 5 == 0 ? n / 7 : n * 40503u) & 0xFFFFFF);
    ColourMap collected;
    CollectColours(source, collected);
    ColourMap one_by_one;
    for (int r = 0; r < source.Height(); ++r)
        for (int c = 0; c < 16; ++c) one_by_one.AddColour(ColourOf(source.ScanLine(r)[c]));
    ASSERT_EQ(collected.Count(), one_by_one.Count());
    for (int p = 0; p < collected.Count(); ++p) ASSERT_EQ(collected.EntryText(p), one_by_one.EntryText(p));

    for (int p = 0; p < collected.Count(); p += 3) collected.RemapEntry(p, p % 16);
    // The same map over the picture and over it upside down, whose colours come in
    // another order than the entries.
    Picture upside_down(16, source.Height());
    for (int r = 0; r < source.Height(); ++r)
        std::copy_n(source.ScanLine(source.Height() - 1 - r), 16, upside_down.ScanLine(r));
    for (const Picture* picture : {&source, &upside_down}) {
        const Picture mapped = MapPicture(*picture, collected);
        for (int r = 0; r < picture->Height(); ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(mapped.ScanLine(r)[c], MappedPixel(picture->ScanLine(r)[c], collected)) << r << "," << c;
    }
}

// Pictures for the one-pass stages: each row says what it tries.
struct OnePassCase {
    const char* name;
    int width;
    int height;
    TColor (*colour)(int n);  // the colour of pixel n in scan order
};

const OnePassCase kOnePassCases[] = {
    // One colour: one entry, every row the same.
    {"one colour", 16, 7, [](int) { return TColor{0x123456}; }},
    // 40 colours over and over: the first 15 keep their nearest index when met again.
    {"repeats past fifteen", 16, 50, [](int n) { return static_cast<TColor>((n % 40) * 0x050301); }},
    // The first colours come back after many others, in runs of 3.
    {"runs and returns", 16, 64, [](int n) { return n % 97 < 48 ? PaletteColour(n / 3 % 16) : static_cast<TColor>(n * 2654435761u >> 8); }},
    // Every pixel its own colour, black first (the colour the scan starts from).
    {"all distinct", 16, 300, [](int n) { return static_cast<TColor>(n) * 0x010203u & 0xFFFFFF; }},
    // Columns 16 on are neither collected nor encoded.
    {"wider", 20, 9, [](int n) { return static_cast<TColor>(n % 20 < 16 ? n % 5 : 0xABCDEF); }},
    // Narrower than 16: a collect, and no codes at all.
    {"narrow", 15, 4, [](int n) { return static_cast<TColor>(n % 31); }},
    {"no rows", 16, 0, [](int n) { return static_cast<TColor>(n); }},
};

Picture OnePassPicture(const OnePassCase& c) {
    Picture p(c.width, c.height);
    int n = 0;
    for (int r = 0; r < c.height; ++r)
        for (int x = 0; x < c.width; ++x) p.ScanLine(r)[x] = TripleOf(c.colour(n++));
    return p;
}

TEST(Stages, OnePassStagesMatchMapThenEncode) {
    for (const OnePassCase& c : kOnePassCases) {
        SCOPED_TRACE(c.name);
        const Picture source = OnePassPicture(c);
        ColourMap map;
        CollectColours(source, map);
        const auto expected = EncodeLines(MapPicture(source, map));
        EXPECT_EQ(EncodeCollectedLines(source), expected);
        EXPECT_EQ(EncodeMappedLines(source, map), expected);
        const MappedPicture collected = MapCollected(source);
        EXPECT_EQ(collected.picture, MapPicture(source, map));
        EXPECT_EQ(collected.codes, expected);
        Picture marked = source;
        marked.Transparent = true;
        marked.TransparentColor = 0x123456;
        EXPECT_EQ(MapCollected(marked).picture, MapPicture(marked, map));
        // Re-mapped, and over the picture upside down, whose colours come in another
        // order than the entries.
        // The encoder that takes the rows a block at a time knows the re-maps up front;
        // one colour is re-mapped twice, its last index counting, and one is absent.
        std::vector<std::pair<TColor, int>> remapped;
        for (int p = 0; p < map.Count(); p += 2) {
            if (p == 0) remapped.emplace_back(map.EntryColour(p), 4);
            remapped.emplace_back(map.EntryColour(p), (p * 7 + 3) % 16);
            map.RemapEntry(p, (p * 7 + 3) % 16);
        }
        const TColor absent = 0xFEDCBA;
        if (map.PositionOf(absent) < 0) remapped.emplace_back(absent, 9);
        for (const bool with_remaps : {false, true}) {
            if (source.Width() != kLineColumns) break;
            ColourMap plain;
            CollectColours(source, plain);
            LineEncoder encoder(with_remaps ? std::span(remapped) : std::span<const std::pair<TColor, int>>());
            std::vector<LineCode> codes(static_cast<std::size_t>(source.Height()));
            for (int first = 0, count = 1; first < source.Height(); first += count, count = count * 3 + 2) {
                count = std::min(count, source.Height() - first);
                encoder.Encode(source.ScanLine(first), count, codes.data() + first);
            }
            EXPECT_EQ(codes, EncodeMappedLines(source, with_remaps ? map : plain).value());
            if (with_remaps && map.Count() > 0) EXPECT_TRUE(encoder.Met(map.EntryColour(0)));
            if (with_remaps) EXPECT_FALSE(encoder.Met(absent));
        }
        Picture upside_down(source.Width(), source.Height());
        for (int r = 0; r < source.Height(); ++r)
            std::copy_n(source.ScanLine(source.Height() - 1 - r), source.Width(), upside_down.ScanLine(r));
        for (const Picture* picture : {&source, static_cast<const Picture*>(&upside_down)})
            EXPECT_EQ(EncodeMappedLines(*picture, map), EncodeLines(MapPicture(*picture, map)));
    }
}

// Many small pictures of random colours: the scan keeps its first colours in a table of
// its own once all are met, and some pictures' first colours share a slot under a hash.
TEST(Stages, OnePassStagesOverRandomFirstColours) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 3000; ++trial) {
        Picture source(16, 3);
        // Colours from a small pool, so the first ones come back after the fifteenth.
        std::array<TColor, 24> pool;
        for (TColor& colour : pool) colour = rng() & 0xFFFFFF;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 16; ++c) source.ScanLine(r)[c] = TripleOf(pool[rng() % pool.size()]);
        ColourMap map;
        CollectColours(source, map);
        const MappedPicture collected = MapCollected(source);
        ASSERT_EQ(collected.picture, MapPicture(source, map)) << "trial " << trial;
        ASSERT_EQ(collected.codes, EncodeLines(collected.picture)) << "trial " << trial;
        ASSERT_EQ(EncodeCollectedLines(source), collected.codes) << "trial " << trial;
    }
}

// Colours without an entry read as index 0, as their mapped pixels do.
TEST(Stages, MappedLinesOfColoursWithoutEntry) {
    Picture source(16, 3, kWhite);
    source.ScanLine(1)[2] = kRed;
    ColourMap partial;
    partial.AddColour(ColourOf(kRed));
    partial.RemapEntry(0, 9);
    const ColourMap empty;
    for (const ColourMap* map : {static_cast<const ColourMap*>(&partial), &empty})
        EXPECT_EQ(EncodeMappedLines(source, *map), EncodeLines(MapPicture(source, *map)));
    EXPECT_EQ(LineHex((*EncodeMappedLines(source, partial))[1]), "0090000000000000");
}

TEST(Stages, WiderPictureKeepsColumnsBeyondSixteen) {
    Picture source(20, 2, kRed);
    ColourMap map;
    CollectColours(source, map);
    const Picture mapped = MapPicture(source, map);
    EXPECT_EQ(mapped.ScanLine(1)[15], TripleOf(PaletteColour(14)));
    EXPECT_EQ(mapped.ScanLine(1)[16], kRed);
}

TEST(Picture, CopiesAreIndependentAndRowsAreChecked) {
    Picture a(16, 2, kWhite);
    Picture b = a;
    b.ScanLine(1)[3] = kRed;
    EXPECT_EQ(a.ScanLine(1)[3], kWhite);
    EXPECT_THROW(a.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(a.ScanLine(-1), EInvalidGraphicOperation);
    try {
        a.ScanLine(2);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Scan line index out of range");
    }
}

}  // namespace
