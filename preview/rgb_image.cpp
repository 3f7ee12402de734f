/*
 * Unpacks a mapped picture's scan lines into one buffer of red, green, blue bytes without row
 * padding, naming each channel so that PixelTriple's own order does not matter.
 */
#include "rgb_image.h"

namespace vantile {

RgbImage MappedImage(const Picture& mapped) {
    RgbImage image{mapped.Width(), mapped.Height(), {}};
    image.rgb.resize(3 * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        const PixelTriple* row = mapped.ScanLine(y);
        for (int x = 0; x < image.width; ++x) {
            *out++ = row[x].red;
            *out++ = row[x].green;
            *out++ = row[x].blue;
        }
    }
    return image;
}

}  // namespace vantile
