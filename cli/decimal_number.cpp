#include "decimal_number.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace vantile::cli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    // from_chars' grammar first, as strtod takes more: spaces, '+', hexadecimal, words.
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    bool digits = false;
    bool nonzero = false;
    for (bool point = false; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            digits = true;
            nonzero = nonzero || text[i] != '0';
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == text.size() || !IsDigit(text[i])) return std::nullopt;
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
    if (i != text.size()) return std::nullopt;
    // Both round correctly, so the value is the same. The command sets no locale, so
    // the point is '.' for strtod too.
    const std::string terminated(text);
    const double value = std::strtod(terminated.c_str(), nullptr);
    // As from_chars: what rounds to zero or past the largest double is out of range;
    // a subnormal is not.
    constexpr double kLargest = std::numeric_limits<double>::max();
    if ((value == 0 && nonzero) || value > kLargest || value < -kLargest) return std::nullopt;
    return value;
}

}  // namespace vantile::cli
