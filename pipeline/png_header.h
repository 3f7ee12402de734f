// The picture's description from IHDR, and the tables the ancillary chunks build.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vantile {

// The largest width or height a file may state; a larger one is refused, which
// also keeps every row count and row size far from overflow.
inline constexpr std::uint32_t kMaxDimension = 65535;

// Only the first 13 bytes of IHDR count; longer data is accepted.
inline constexpr std::size_t kImageHeaderSize = 13;

enum ColourType : std::uint8_t {
    kGreyscale = 0,
    kTruecolour = 2,
    kIndexed = 3,
    kGreyscaleAlpha = 4,
    kTruecolourAlpha = 6,
};

// The IHDR fields the decoder uses.
struct ImageHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    bool interlaced = false;

    // Samples per pixel: 1 to 4.
    int Channels() const;
    // Bits of one pixel in a scanline.
    int BitsPerPixel() const { return Channels() * bit_depth; }
};

// Tests IHDR data in the order the failures are defined: too short (EPngInvalidIHDR),
// too large (EPNGSizeExceeds), compression (EPNGUnknownCompression), interlace
// (EPNGUnknownInterlace); then colour type, bit depth and zero sizes (EPngInvalidIHDR).
ImageHeader ParseImageHeader(std::span<const std::uint8_t> data);

// Maps a decoded 8-bit sample to the value stored in the picture.
using GammaTable = std::array<std::uint8_t, 256>;

// Entry i holds i.
GammaTable IdentityGamma();

// The table a gAMA value `g` gives: entry i = 255 * (i / 255) ^ (100000 / (2.2 g)),
// to the nearest integer with halves to even; `g` = 0 leaves `table` as it was.
void ApplyGamma(std::uint32_t g, GammaTable& table);

}  // namespace vantile
