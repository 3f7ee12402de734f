#include "output.h"

#include <limits>

#include "line_text.h"

namespace vantile::cli {

namespace {

// A C literal for the code. The smallest value has no literal of its own: its
// digits alone overflow a signed 64-bit type before the minus applies.
std::string CLiteral(LineCode code) {
    if (code == std::numeric_limits<LineCode>::min()) return "(-9223372036854775807 - 1)";
    return LineText(code);
}

}  // namespace

std::string FormatLines(const std::vector<LineCode>& codes, Format format) {
    std::string text;
    switch (format) {
        case Format::kDecimal:
            // The text pane's formatter, so both are identical byte for byte.
            return LinesText(codes);
        case Format::kHex:
            text.reserve(codes.size() * 17);
            for (const LineCode code : codes) text += LineHex(code) + "\n";
            return text;
        case Format::kC:
            text = "#include <stdint.h>\n\n// One code per pixel row, top row first.\nconst int64_t vantile_lines[" +
                   std::to_string(codes.size()) + "] = {\n";
            for (const LineCode code : codes) text += "    " + CLiteral(code) + ",\n";
            text += "};\n";
            return text;
    }
    return text;
}

std::string ColoursText(const ColourMap& map) {
    std::string text;
    for (int i = 0; i < map.Count(); ++i) text += map.EntryText(i) + "\n";
    return text;
}

}  // namespace vantile::cli
