// A decimal number read as std::from_chars reads a double, without the C++ runtime's
// reader: that one sets the rounding mode through libm, which would then be loaded at
// every start of the command for the one option that takes a fraction.
#pragma once

#include <optional>
#include <string_view>

namespace vantile::cli {

// The double that std::from_chars (general format) reads from the whole of `text`, or
// nothing where it reads none, stops short or is out of range. Infinities and NaNs,
// which no option takes, are not read.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace vantile::cli
