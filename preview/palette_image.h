// A picture in the palette's colours as an indexed PNG holds it: a byte a pixel, each
// a palette index or black, row 0 on top.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "colour/palette.h"
#include "pipeline/picture.h"

namespace vantile {

// The index after the palette's 16: black (0, 0, 0), the spin's hub and background.
inline constexpr std::uint8_t kBlackIndex = kPaletteSize;

struct PaletteImage {
    int width = 0;
    int height = 0;
    // How many colours the file's palette lists: the 16, and black where it is used.
    int colours = kPaletteSize;
    std::vector<std::uint8_t> indexes;  // height rows of width bytes

    // Row `y` (0 = top).
    std::span<const std::uint8_t> Row(int y) const {
        return std::span<const std::uint8_t>(indexes)
            .subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width), static_cast<std::size_t>(width));
    }
    std::uint8_t At(int x, int y) const { return Row(y)[static_cast<std::size_t>(x)]; }
};

// The colours of indexes 0 to `colours` - 1: the palette, then black.
std::vector<Rgb> ImageColours(int colours);

// The mapped picture's pixels as their palette indexes, 16 x height for the pictures
// the stages make. A pixel of no palette colour (none is, in a mapped picture) reads
// as 0, as its nibble does; the transparency mark is not carried over, as the codes
// know none.
PaletteImage MappedImage(const Picture& mapped);

}  // namespace vantile
