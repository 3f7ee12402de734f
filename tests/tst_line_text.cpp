/*
 * Tests the way from a mapped row of 16 pixels to its 64-bit code, and from codes to decimal text,
 * hex text and C source. A pixel's palette index is one hex digit, the leftmost pixel being the
 * highest, so the sign of the printed number depends on that pixel. The cases centre on the ends
 * of the signed range, on changes of length and on repeated codes, and the last table covers the C
 * names made from file names.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pipeline/line_text.h"
#include "pipeline/stages.h"

using namespace vantile;

namespace {

// `indexes` must hold 16 palette indexes, as the test reads that many without checking.
struct LineCase {
    std::vector<int> indexes;  // left to right
    const char* hex;
    const char* text;
};

class LineValues : public testing::TestWithParam<LineCase> {};

// A mapped row of the given palette indexes encodes to the row's hex digits and text.
TEST_P(LineValues, EncodeAndFormat) {
    const auto& c = GetParam();
    Picture row(16, 1);
    // Writes exact palette colours, so each pixel stands for the index it was given.
    for (int col = 0; col < 16; ++col) row.ScanLine(0)[col] = TripleOf(PaletteColour(c.indexes[col]));
    const auto lines = EncodeLines(row);
    // Encoding can yield no result, so this is asserted before the line is read.
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(LineHex(lines->at(0)), c.hex);
    EXPECT_EQ(LineText(lines->at(0)), c.text);
}

// An 8 followed by zeros is 2^63, which as a signed number is the minimum. Changing the last digit
// of FEDCBA9876543210 from 0 to F adds 15. The hex digits also name the cases, so they must differ
// from row to row.
INSTANTIATE_TEST_SUITE_P(
    Table, LineValues,
    testing::Values(
        LineCase{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "0123456789ABCDEF", "81985529216486895"},
        LineCase{{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, "FEDCBA9876543210", "-81985529216486896"},
        LineCase{{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 15}, "FEDCBA987654321F", "-81985529216486881"},
        LineCase{{8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "8000000000000000", "-9223372036854775808"},
        LineCase{{7, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}, "7FFFFFFFFFFFFFFF", "9223372036854775807"},
        LineCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "0000000000000001", "1"},
        LineCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "0000000000000000", "0"},
        // Leftmost 7 or less prints non-negative, 8 or more negative.
        LineCase{{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "7000000000000000", "8070450532247928832"},
        LineCase{{15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}, "FFFFFFFFFFFFFFFF", "-1"}),
    [](const auto& info) { return std::string("hex_") + info.param.hex; });

// The break ends a line and doesn't separate two, so no codes give no text at all.
TEST(LinesText, EveryLineEndsInABreak) {
    EXPECT_EQ(LinesText({}), "");
    EXPECT_EQ(LinesText({0}), "0\n");
    EXPECT_EQ(LinesText({std::numeric_limits<LineCode>::min(), -1, std::numeric_limits<LineCode>::max()}),
              "-9223372036854775808\n-1\n9223372036854775807\n");
}

// Values at every change of length, each repeated, as rows repeat: the text std::to_chars gives.
TEST(LinesText, AsToCharsAtEveryLength) {
    // The two limits are listed by hand: the loop also adds -v, and the minimum has no positive
    // counterpart.
    std::vector<LineCode> codes = {0, std::numeric_limits<LineCode>::min(), std::numeric_limits<LineCode>::max()};
    // 10^18 is the largest power of ten that fits in a signed 64-bit code.
    for (int zeros = 0; zeros <= 18; ++zeros) {
        LineCode power = 1;
        for (int i = 0; i < zeros; ++i) power *= 10;
        // For three zeros this adds 999, 1000 and 1001, each as v, -v, v, v: a change of sign
        // first, then a direct repeat.
        for (const LineCode v : {power - 1, power, power + 1}) codes.insert(codes.end(), {v, -v, v, v});
    }
    std::string expected;
    for (const LineCode code : codes) expected += std::to_string(code) + "\n";
    EXPECT_EQ(LinesText(codes), expected);
    for (const LineCode code : codes) ASSERT_EQ(LineText(code), std::to_string(code));
}

// A line the same as the one before is copied, whatever its length, in every format.
TEST(LinesText, RepeatedCodesInEveryFormat) {
    // Short, 7-digit, 15-digit and 20-character lines, each next to its equal. The later -1
    // follows a different line, so it can't be taken from its neighbour.
    const std::vector<LineCode> codes = {-1, -1, 1234567, 1234567, 123456789012345, 123456789012345,
                                         std::numeric_limits<LineCode>::min(), std::numeric_limits<LineCode>::min(),
                                         -1, 7, 7, 7};
    EXPECT_EQ(LinesText(codes),
              "-1\n-1\n1234567\n1234567\n123456789012345\n123456789012345\n-9223372036854775808\n"
              "-9223372036854775808\n-1\n7\n7\n7\n");
    EXPECT_EQ(LinesHex({5, 5, -1, -1}), "0000000000000005\n0000000000000005\nFFFFFFFFFFFFFFFF\nFFFFFFFFFFFFFFFF\n");
    std::string c;
    // The minimum is written as a subtraction because C has no negative literals, and
    // 9223372036854775808 alone doesn't fit in int64_t.
    AppendCInitializers(c, std::vector<LineCode>{std::numeric_limits<LineCode>::min(),
                                                 std::numeric_limits<LineCode>::min(), 3, 3});
    EXPECT_EQ(c, "    (-9223372036854775807 - 1),\n    (-9223372036854775807 - 1),\n    3,\n    3,\n");
}

TEST(LinesHex, SixteenDigitsALine) {
    EXPECT_EQ(LinesHex({}), "");
    EXPECT_EQ(LinesHex({std::numeric_limits<LineCode>::min(), -1, 0x0123456789ABCDEF}),
              "8000000000000000\nFFFFFFFFFFFFFFFF\n0123456789ABCDEF\n");
    // Appending keeps what the buffer held.
    std::string text = "# a.png\n";
    AppendLinesHex(text, std::vector<LineCode>{1});
    AppendLinesText(text, std::vector<LineCode>{-2});
    EXPECT_EQ(text, "# a.png\n0000000000000001\n-2\n");
}

TEST(LinesCArray, OneDefinitionAfterThePreamble) {
    // The bound in brackets is the number of codes, here 3.
    EXPECT_EQ(LinesCArray({std::numeric_limits<LineCode>::min(), std::numeric_limits<LineCode>::max(), -1}, "sprite"),
              "#include <stdint.h>\n#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n\n// One code per pixel row, top row first; on AVR in flash, read with memcpy_P.\n"
              "const int64_t sprite[3]\n#if defined(__AVR__)\n    PROGMEM\n#endif\n    = {\n    (-9223372036854775807 - 1),\n    9223372036854775807,\n    -1,\n};\n");
    // A second array follows the first with one blank line between.
    std::string text = LinesCArray({0}, "a");
    // The appended array comes without the includes, which the first one already wrote.
    AppendCArray(text, std::vector<LineCode>{5}, "b");
    // Skips past the end of the first array, so the comparison starts at the blank line.
    EXPECT_EQ(text.substr(text.find("};\n") + 3),
              "\n// One code per pixel row, top row first; on AVR in flash, read with memcpy_P.\nconst int64_t b[1]\n#if defined(__AVR__)\n    PROGMEM\n#endif\n    = {\n    5,\n};\n");
}

struct IdentifierCase {
    const char* file;
    const char* name;
};

class CIdentifiers : public testing::TestWithParam<IdentifierCase> {};

// The directory and the last extension go, and other characters become "_": "art/v2/Red
// Ball.v3.png" leaves "Red Ball.v3", then "Red_Ball_v3".
TEST_P(CIdentifiers, FromTheFileName) { EXPECT_EQ(CIdentifier(GetParam().file), GetParam().name); }

// A leading digit or underscore, or a C or C++ keyword, brings the prefix "vantile"; an empty name
// becomes "vantile_lines". The literal with UTF-8 bytes is split because the "c" after \xA9 would
// be read as another hex digit. Cases are named by index, as file names hold characters a test
// name may not.
INSTANTIATE_TEST_SUITE_P(
    Files, CIdentifiers,
    testing::Values(IdentifierCase{"sprite.png", "sprite"},
                    IdentifierCase{"art/v2/Red Ball.v3.png", "Red_Ball_v3"},
                    IdentifierCase{"/tmp/no_extension", "no_extension"},
                    // Runs of odd bytes, UTF-8 included, give one "_": C++ keeps "__" names.
                    IdentifierCase{"a--b\xC3\xA9" "c.png", "a_b_c"},
                    IdentifierCase{"keep__one.png", "keep_one"},
                    IdentifierCase{"_hidden.png", "vantile_hidden"},
                    IdentifierCase{".png", "vantile_png"},
                    IdentifierCase{"8x16.png", "vantile_8x16"},
                    IdentifierCase{"int.png", "vantile_int"},
                    IdentifierCase{"class.png", "vantile_class"},
                    IdentifierCase{"", "vantile_lines"},
                    IdentifierCase{"dir/", "vantile_lines"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
