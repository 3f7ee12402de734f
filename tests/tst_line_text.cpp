#include <gtest/gtest.h>

#include "line_text.h"
#include "stages.h"

using namespace vantile;

namespace {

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
    for (int col = 0; col < 16; ++col) row.ScanLine(0)[col] = TripleOf(PaletteColour(c.indexes[col]));
    const auto lines = EncodeLines(row);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(LineHex(lines->at(0)), c.hex);
    EXPECT_EQ(LineText(lines->at(0)), c.text);
}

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

TEST(LinesText, EveryLineEndsInABreak) {
    EXPECT_EQ(LinesText({}), "");
    EXPECT_EQ(LinesText({0}), "0\n");
    EXPECT_EQ(LinesText({std::numeric_limits<LineCode>::min(), -1, std::numeric_limits<LineCode>::max()}),
              "-9223372036854775808\n-1\n9223372036854775807\n");
}

}  // namespace
