// A picture as a PNG file holds it: rows of red, green, blue bytes, row 0 on top.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "colour/palette.h"
#include "pipeline/picture.h"

namespace vantile {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // height rows of 3 * width bytes

    // Row `y` (0 = top); 3 * width bytes.
    std::span<const std::uint8_t> Row(int y) const {
        const std::size_t stride = 3 * static_cast<std::size_t>(width);
        return std::span<const std::uint8_t>(rgb).subspan(static_cast<std::size_t>(y) * stride, stride);
    }
    // The pixel at column `x`, row `y`.
    Rgb At(int x, int y) const {
        const std::uint8_t* p = Row(y).data() + 3 * x;
        return {p[0], p[1], p[2]};
    }
};

// The mapped picture's own pixels, 16 x height for the pictures the stages make;
// its transparency mark is not carried over, as the codes know none.
RgbImage MappedImage(const Picture& mapped);

}  // namespace vantile
