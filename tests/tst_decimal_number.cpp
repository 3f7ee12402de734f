// The command's decimal reader against std::from_chars, which it stands in for: the
// same texts taken, to the same double, and the same turned away.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>

#include "cli/decimal_number.h"

namespace {

using vantile::cli::ParseDecimal;

// from_chars' reading of the whole text, as the command used it.
std::optional<double> FromChars(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

TEST(DecimalNumber, ReadsAsFromChars) {
    const char* const texts[] = {
        "0", "-0", "0.5", ".5", "5.", "0.9", "00000.25", "-0.1", "1e-1", "1E-1", "9e-1", "0.09e1", "1e+0", "1e0",
        "0.0", "0e5", "000", ".0",
        // Ties and near-ties of the last bit: 0.1's exact value, and one past it.
        "0.1000000000000000055511151231257827021181583404541015625",
        "0.1000000000000000055511151231257827021181583404541015626",
        "0.90000000000000002220446049250313080847263336181640625",
        "0.899999999999999966693309261245303787291049957275390625",
        "123456789012345678901234567890", "1.7976931348623157e308",
        // Subnormals are read; below half the least of them is out of range, as is past the largest.
        "1e-310", "4.9406564584124654e-324", "3e-324", "2e-324", "1e-400", "-1e-400", "1e309", "1.8e308",
        // Not numbers from end to end.
        "", "-", ".", "-.", "e1", "1e", "1e+", "1e-", "+1", "+0.5", " 1", "1 ", "0x1p-1", "0,5", "1..2", "--1",
        "1.2.3", "1e1.5", "0.5f", "1_0"};
    for (const std::string text : texts) {
        const std::optional<double> expected = FromChars(text);
        const std::optional<double> got = ParseDecimal(text);
        ASSERT_EQ(got.has_value(), expected.has_value()) << "'" << text << "'";
        // Bit for bit, so that -0 and 0 differ.
        if (expected) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*expected)) << text;
        }
    }
}

// from_chars reads these; no option takes them, so they are turned away.
TEST(DecimalNumber, NoInfinitiesOrNaNs) {
    for (const char* text : {"inf", "-inf", "infinity", "INF", "nan", "-nan", "NaN", "nan(1)"})
        EXPECT_FALSE(ParseDecimal(text).has_value()) << text;
}

}  // namespace
