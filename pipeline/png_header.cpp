/*
 * Turns raw IHDR bytes into a tested ImageHeader and builds 256-entry sample tables.
 * ParseImageHeader either throws or returns a header whose colour type and depth form an allowed
 * pair, so for its results the fallback of 1 in Channels covers only greyscale and indexed.
 * ApplyGamma rewrites a table in full, whatever it held, or leaves it alone.
 */
#include "png_header.h"

#include <cfenv>

#include "failures.h"
#include "math_library.h"
#include "png_bytes.h"

namespace vantile {

namespace {

// The bit depths the PNG standard allows for each colour type.
bool DepthAllowed(int colour_type, int depth) {
    switch (colour_type) {
        case kGreyscale: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kIndexed: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kTruecolour:
        case kGreyscaleAlpha:
        case kTruecolourAlpha: return depth == 8 || depth == 16;
        default: return false;
    }
}

}  // namespace

int ImageHeader::Channels() const {
    switch (colour_type) {
        case kTruecolour: return 3;
        case kGreyscaleAlpha: return 2;
        case kTruecolourAlpha: return 4;
        default: return 1;
    }
}

ImageHeader ParseImageHeader(std::span<const std::uint8_t> data) {
    // The fixed offsets below reach byte 12, so the length must be tested before any read.
    if (data.size() < kImageHeaderSize) throw EPngInvalidIHDR();
    ImageHeader header;
    header.width = ReadBe32(data.data());
    header.height = ReadBe32(data.data() + 4);
    if (header.width > kMaxDimension || header.height > kMaxDimension) throw EPNGSizeExceeds();
    const int compression = data[10];
    const int interlace = data[12];
    if (compression != 0) throw EPNGUnknownCompression();
    if (interlace > 1) throw EPNGUnknownInterlace();
    // data[11], the filter method, is not tested: only method 0 exists.
    header.bit_depth = data[8];
    header.colour_type = data[9];
    header.interlaced = interlace == 1;
    if (!DepthAllowed(header.colour_type, header.bit_depth) || header.width == 0 || header.height == 0)
        throw EPngInvalidIHDR();
    return header;
}

GammaTable IdentityGamma() {
    GammaTable table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    return table;
}

void ApplyGamma(std::uint32_t g, GammaTable& table) {
    if (g == 0) return;
    const MathCalls& math = Math();
    // A g of 100000 gives an exponent of about 0.4545, which lifts entry 64 to 136.
    const double exponent = 100000.0 / (2.2 * g);
    // nearbyint rounds halves to even in the default rounding mode.
    const int saved = math.fegetround();
    // nearbyint follows the thread's current rounding mode, which a caller may have changed; the
    // saved mode is put back after the loop.
    math.fesetround(FE_TONEAREST);
    table[0] = 0;
    for (int i = 1; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(math.nearbyint(255.0 * math.pow(i / 255.0, exponent)));
    math.fesetround(saved);
}

}  // namespace vantile
