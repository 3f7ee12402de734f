// Builds PNG files for the tests, the benchmarks and the fuzz target, valid or broken
// on purpose: any colour type and bit depth, each filter type or the best one, Adam7,
// IDAT data split anywhere, stored or repeated deflate blocks, CRCs right or wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pngtest {

using Bytes = std::vector<std::uint8_t>;

// Four big-endian bytes.
Bytes Be32(std::uint32_t value);
// The parts one after another.
Bytes Join(std::initializer_list<Bytes> parts);

// The 8-byte PNG signature.
Bytes Signature();
// A chunk with the right CRC, or with it changed by `crc_delta`.
Bytes Chunk(std::string_view type, const Bytes& data, std::uint32_t crc_delta = 0);
// IHDR data; the last three fields default to valid values.
Bytes IhdrData(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
               int interlace = 0, int compression = 0, int filter = 0);

// A picture as stored: per row, its samples packed as the PNG standard packs them.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 8;
    int colour_type = 2;
    std::vector<Bytes> rows;

    int Channels() const;
    int BitsPerPixel() const { return Channels() * bit_depth; }
};

// An 8-bit truecolour image whose pixels come from `rgb(x, y)` as 0xRRGGBB.
Image RgbImage(std::uint32_t width, std::uint32_t height,
               const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& rgb);
// An image of any kind whose samples come from `sample(x, y, channel)`, masked to the depth.
Image SampleImage(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                  const std::function<std::uint32_t(std::uint32_t, std::uint32_t, int)>& sample);

// Filter choice for each row: a fixed type 0..4 (or above, stored as is), -1 for a
// cycle through 0..4 by row, or -2 for the type whose bytes, read as signed, have the
// least sum of absolute values, as common encoders choose.
inline constexpr int kCycleFilters = -1;
inline constexpr int kBestFilter = -2;

// The scanlines, each with its filter byte, passes in Adam7 order when `interlaced`.
Bytes Scanlines(const Image& image, bool interlaced, int filter = kCycleFilters);
// A zlib stream of `raw`.
Bytes Zlib(const Bytes& raw, int level = 6);
// One stored (uncompressed) deflate block of `data`, at most 65535 bytes, marked as
// the stream's last when `final`; a zlib stream is 0x78 0x01, blocks, Adler-32.
Bytes StoredBlock(const Bytes& data, bool final);

struct PngOptions {
    bool interlaced = false;
    int filter = kCycleFilters;
    // Sizes of the IDAT chunks the stream is cut into; the rest goes into a last one.
    // Empty: one IDAT.
    std::vector<std::size_t> idat_sizes;
    // Whole chunks placed after IHDR and before the first IDAT.
    std::vector<Bytes> before_idat;
    // Whole chunks placed after the last IDAT and before IEND.
    std::vector<Bytes> after_idat;
    bool iend = true;
};

// A complete file of `image`.
Bytes MakePng(const Image& image, const PngOptions& options = {});

// A zlib stream of `head` followed by `times` copies of `repeated`, built without
// compressing the whole: `repeated` is deflated once and its blocks repeated, so a
// stream that inflates to gigabytes takes a moment and a few megabytes.
Bytes RepeatingZlib(const Bytes& head, const Bytes& repeated, std::size_t times);
// A file of IHDR `ihdr`, `stream` cut into IDAT chunks of `idat_size` bytes, IEND.
Bytes PngOfStream(const Bytes& ihdr, const Bytes& stream, std::size_t idat_size = 1 << 20);
// `file` with the CRC of every chunk that lies whole in it made right.
Bytes WithRightCrcs(Bytes file);

// The bytes of `file` with `patch` written at `offset`.
Bytes Patched(Bytes file, std::size_t offset, const Bytes& patch);

}  // namespace pngtest
