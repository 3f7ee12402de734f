// The row filters: the vector Paeth against its plain twin, and every filter type
// against it, for each pixel size on random rows, in place and from another buffer.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "pipeline/png_filters.h"

using namespace vantile;

namespace {

// A row as the decoder holds one: zero bytes before it, room for whole-pixel loads after.
constexpr std::size_t kPad = 8;
using Row = std::array<std::uint8_t, kPad + 16 * 8 + 8>;

Row RandomRow(std::mt19937& rng, std::size_t count) {
    Row row{};
    for (std::size_t i = 0; i < count; ++i) row[kPad + i] = static_cast<std::uint8_t>(rng());
    return row;
}

struct FilterCase {
    int filter;
    int step;
};

class Filters : public testing::TestWithParam<FilterCase> {};

// Each form of the loops this processor can run, and the one Unfilter chose.
TEST_P(Filters, AgreeWithThePlainForm) {
    const auto [filter, step] = GetParam();
    std::vector<VectorLevel> levels;
    for (VectorLevel level : {VectorLevel::kSse2, VectorLevel::kSse41})
        if (level <= BestVectorLevel()) levels.push_back(level);
    std::mt19937 rng(static_cast<unsigned>(filter * 16 + step));
    for (int pixels = 1; pixels <= 16; ++pixels) {
        const auto count = static_cast<std::ptrdiff_t>(pixels * step);
        for (int trial = 0; trial < 20; ++trial) {
            const Row prev = RandomRow(rng, std::size_t(count));
            const Row src = RandomRow(rng, std::size_t(count));
            Row plain{};
            UnfilterScalar(filter, src.data() + kPad, plain.data() + kPad, prev.data() + kPad, count, step);
            Row chosen{};
            Unfilter(filter, src.data() + kPad, chosen.data() + kPad, prev.data() + kPad, count, step);
            ASSERT_EQ(chosen, plain) << pixels << " pixels, trial " << trial;
            for (VectorLevel level : levels) {
                const int form = static_cast<int>(level);
                Row fast{};
                UnfilterAt(level, filter, src.data() + kPad, fast.data() + kPad, prev.data() + kPad, count, step);
                ASSERT_EQ(fast, plain) << "form " << form << ", " << pixels << " pixels, trial " << trial;
                // In place, as when a row split across blocks was gathered first.
                Row in_place = src;
                UnfilterAt(level, filter, in_place.data() + kPad, in_place.data() + kPad, prev.data() + kPad, count, step);
                for (std::size_t i = 0; i < kPad + std::size_t(count); ++i)
                    ASSERT_EQ(in_place[i], plain[i])
                        << "form " << form << ", " << pixels << " pixels, trial " << trial << ", byte " << i;
            }
        }
    }
}

std::vector<FilterCase> AllCases() {
    std::vector<FilterCase> cases;
    for (int filter = 0; filter <= 5; ++filter)
        for (int step = 1; step <= 8; ++step) cases.push_back({filter, step});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Decoder, Filters, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<FilterCase>& info) {
                             return "Type" + std::to_string(info.param.filter) + "Step" + std::to_string(info.param.step);
                         });

// The commonest row, unfiltered and turned to blue, green, red in one step: the same
// bytes as the plain loops and a byte swap, for every type, in place and not.
TEST(Filters, RgbRowsInOneStep) {
    constexpr std::ptrdiff_t kBytes = 48;
    std::mt19937 rng(3);
    for (int filter = 0; filter <= 5; ++filter) {
        for (int trial = 0; trial < 20; ++trial) {
            for (const bool in_place : {false, true}) {
                SCOPED_TRACE(testing::Message() << "type " << filter << ", trial " << trial << (in_place ? ", in place" : ""));
                const Row prev = RandomRow(rng, kBytes);
                Row src = RandomRow(rng, kBytes);
                Row plain{};
                UnfilterScalar(filter, src.data() + kPad, plain.data() + kPad, prev.data() + kPad, kBytes, 3);
                Row cur{};
                std::uint8_t* const target = in_place ? src.data() : cur.data();
                std::array<std::uint8_t, kBytes> bgr{};
                if (!CanUnfilterRgb16()) GTEST_SKIP() << "no SSSE3";
                UnfilterRgb16(filter, src.data() + kPad, target + kPad, prev.data() + kPad, bgr.data());
                for (std::size_t i = 0; i < kPad + kBytes; ++i) ASSERT_EQ(target[i], plain[i]) << "byte " << i;
                for (std::ptrdiff_t i = 0; i < kBytes; ++i)
                    ASSERT_EQ(bgr[i], plain[kPad + i / 3 * 3 + 2 - i % 3]) << "pixel byte " << i;
            }
        }
    }
}

// The plain form against rows worked out by hand, pixels of one byte.
TEST(Filters, PlainFormUndoesEachType) {
    const auto undo = [](int filter, std::vector<std::uint8_t> above, std::vector<std::uint8_t> stored) {
        Row prev{}, cur{};
        std::copy(above.begin(), above.end(), prev.begin() + kPad);
        UnfilterScalar(filter, stored.data(), cur.data() + kPad, prev.data() + kPad, 4, 1);
        return std::vector<int>(cur.begin() + kPad, cur.begin() + kPad + 4);
    };
    const std::vector<std::uint8_t> above = {10, 20, 30, 40}, stored = {1, 2, 3, 250};
    EXPECT_EQ(undo(0, above, stored), (std::vector<int>{1, 2, 3, 250}));
    EXPECT_EQ(undo(1, above, stored), (std::vector<int>{1, 3, 6, 0}));      // running sum; 256 wraps to 0
    EXPECT_EQ(undo(2, above, stored), (std::vector<int>{11, 22, 33, 34}));  // 250 + 40 - 256
    EXPECT_EQ(undo(3, above, stored), (std::vector<int>{6, 15, 25, 26}));   // 1 + 10/2, 2 + 26/2, 3 + 45/2, 250 + 65/2 - 256
    EXPECT_EQ(undo(7, above, stored), (std::vector<int>{1, 2, 3, 250}));    // above 4: as stored
    // Paeth, p = a + b - c and the nearest of left a, above b, above-left c, ties in
    // that order. Here b each time (p - b = a - c is 1 to 3).
    EXPECT_EQ(undo(4, above, stored), (std::vector<int>{11, 22, 33, 34}));
    // A tie at 0 goes to a; then a (p 150: 50, 100, 150), a (p 110: 10, 50, 60), c (p 40: 60, 40, 20).
    EXPECT_EQ(undo(4, {0, 50, 60, 0}, {100, 0, 0, 0}), (std::vector<int>{100, 100, 100, 60}));
}

}  // namespace
