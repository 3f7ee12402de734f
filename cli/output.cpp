#include "output.h"

#include "line_text.h"

namespace vantile::cli {

std::string FormatLines(const std::vector<LineCode>& codes, Format format) {
    // The text pane's formatters, so the window's texts are identical byte for byte.
    switch (format) {
        case Format::kDecimal:
            return LinesText(codes);
        case Format::kHex:
            return LinesHex(codes);
        case Format::kC:
            return LinesCArray(codes, "vantile_lines");
    }
    return {};
}

std::string ColoursText(const ColourMap& map) {
    std::string text;
    for (int i = 0; i < map.Count(); ++i) {
        text += map.EntryText(i);
        text += '\n';
    }
    return text;
}

}  // namespace vantile::cli
