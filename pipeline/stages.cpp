#include "stages.h"

#include <algorithm>

namespace vantile {

namespace {

int UsedColumns(const Picture& picture) { return std::min(picture.Width(), kLineColumns); }

}  // namespace

void CollectColours(const Picture& source, ColourMap& map) {
    map.Clear();
    const int columns = UsedColumns(source);
    for (int r = 0; r < source.Height(); ++r) {
        const PixelTriple* row = source.ScanLine(r);
        for (int c = 0; c < columns; ++c) map.AddColour(ColourOf(row[c]));
    }
}

PixelTriple MappedPixel(PixelTriple pixel, const ColourMap& map) {
    const int index = map.MappedIndex(ColourOf(pixel));
    return TripleOf(PaletteColour(index < 0 ? 0 : index));
}

Picture MapPicture(const Picture& source, const ColourMap& map) {
    Picture mapped = source;
    const int columns = UsedColumns(source);
    // Pictures are mostly runs of one colour, so the last lookup is kept.
    bool have_last = false;
    PixelTriple last_in{};
    PixelTriple last_out{};
    for (int r = 0; r < mapped.Height(); ++r) {
        const PixelTriple* in = source.ScanLine(r);
        PixelTriple* out = mapped.ScanLine(r);
        for (int c = 0; c < columns; ++c) {
            if (!have_last || !(in[c] == last_in)) {
                last_in = in[c];
                last_out = MappedPixel(in[c], map);
                have_last = true;
            }
            out[c] = last_out;
        }
    }
    return mapped;
}

std::int64_t PixelNibble(int shift, PixelTriple pixel) {
    const std::optional<int> index = PaletteIndexOf(pixel.red, pixel.green, pixel.blue);
    if (!index) return 0;
    // Shift as unsigned: index 8..15 in nibble 15 sets the sign bit.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(*index) << (4 * shift));
}

std::optional<std::vector<LineCode>> EncodeLines(const Picture& picture) {
    if (picture.Width() < kLineColumns) return std::nullopt;
    std::vector<LineCode> lines;
    lines.reserve(static_cast<std::size_t>(picture.Height()));
    for (int r = 0; r < picture.Height(); ++r) {
        const PixelTriple* row = picture.ScanLine(r);
        std::uint64_t v = 0;
        for (int c = kLineColumns - 1; c >= 0; --c)
            v += static_cast<std::uint64_t>(PixelNibble(kLineColumns - 1 - c, row[c]));
        lines.push_back(static_cast<LineCode>(v));
    }
    return lines;
}

}  // namespace vantile
