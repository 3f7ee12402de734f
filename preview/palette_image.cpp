/*
 * Turns a mapped picture into one palette index per pixel and builds the colour table those
 * indexes point into, in the same order.
 */
#include "palette_image.h"

namespace vantile {

std::vector<Rgb> ImageColours(int colours) {
    std::vector<Rgb> table(kPalette.begin(), kPalette.end());
    table.push_back({0, 0, 0});
    // Of the 17 entries built so far, a count of 16 drops the black again and 17 keeps it.
    table.resize(static_cast<std::size_t>(colours));
    return table;
}

PaletteImage MappedImage(const Picture& mapped) {
    PaletteImage image{mapped.Width(), mapped.Height(), kPaletteSize, {}};
    image.indexes.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    std::uint8_t* out = image.indexes.data();
    for (int y = 0; y < image.height; ++y) {
        const PixelTriple* row = mapped.ScanLine(y);
        for (int x = 0; x < image.width; ++x)
            *out++ = static_cast<std::uint8_t>(PaletteIndexOf(row[x].red, row[x].green, row[x].blue).value_or(0));
    }
    return image;
}

}  // namespace vantile
