// The text forms of line codes: one formatter for the window's pane and the command.
#pragma once

#include <string>
#include <vector>

#include "stages.h"

namespace vantile {

// Signed decimal, "-" before a negative value, no padding: "-1", "0", "81985529216486895".
std::string LineText(LineCode code);

// The 16 upper-case hex digits of the code: "FEDCBA9876543210".
std::string LineHex(LineCode code);

// Every code's decimal text followed by a line break, the last one included.
std::string LinesText(const std::vector<LineCode>& codes);

}  // namespace vantile
