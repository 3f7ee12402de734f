/*
 * Builds PNG files in memory from pixels that the caller computes. SampleImage packs samples into
 * rows, Scanlines splits them into passes and filters them, Zlib compresses the result, and
 * MakePng wraps it in chunks. For very large pictures RepeatingZlib joins compressed segments
 * without ever holding the raw rows, and PngOfStream wraps a ready stream. WithRightCrcs and
 * Patched work on finished files, so a test can change bytes and then make the checksums agree
 * again.
 */
#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "pipeline/png_bytes.h"

namespace pngtest {

Bytes Be32(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Signature() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

Bytes Chunk(std::string_view type, const Bytes& data, std::uint32_t crc_delta) {
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length. A nonzero `crc_delta` makes
    // the stored value wrong.
    const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    return Join({Be32(static_cast<std::uint32_t>(data.size())), body, Be32(crc + crc_delta)});
}

Bytes IhdrData(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
               int interlace, int compression, int filter) {
    return Join({Be32(width), Be32(height),
                 {std::uint8_t(bit_depth), std::uint8_t(colour_type), std::uint8_t(compression),
                  std::uint8_t(filter), std::uint8_t(interlace)}});
}

int Image::Channels() const {
    switch (colour_type) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        // Grey (0) and palette index (3) have a single sample a pixel.
        default: return 1;
    }
}

Image SampleImage(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                  const std::function<std::uint32_t(std::uint32_t, std::uint32_t, int)>& sample) {
    Image image{width, height, bit_depth, colour_type, {}};
    const int channels = image.Channels();
    // Samples lose the bits above their depth; at 4 bits the mask is 15. RgbImage relies on this.
    const std::uint32_t mask = bit_depth == 16 ? 0xFFFF : (1u << bit_depth) - 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rounded up to whole bytes: 12 bits take 2 bytes, and the unused low bits stay zero.
        Bytes row((static_cast<std::size_t>(width) * image.BitsPerPixel() + 7) / 8, 0);
        std::size_t bit = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c, bit += bit_depth) {
                const std::uint32_t v = sample(x, y, c) & mask;
                if (bit_depth == 16) {
                    row[bit / 8] = std::uint8_t(v >> 8);
                    row[bit / 8 + 1] = std::uint8_t(v);
                } else {
                    // The leftmost sample takes the highest bits: at depth 2 the third sample has
                    // `bit` 4 and is shifted by 8 - 2 - 4 = 2.
                    row[bit / 8] |= std::uint8_t(v << (8 - bit_depth - bit % 8));
                }
            }
        }
        image.rows.push_back(std::move(row));
    }
    return image;
}

Image RgbImage(std::uint32_t width, std::uint32_t height,
               const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& rgb) {
    return SampleImage(width, height, 8, 2, [&](std::uint32_t x, std::uint32_t y, int c) {
        // Shifts of 16, 8 and 0 bring red, green and blue of 0xRRGGBB to the low byte; SampleImage
        // masks off the rest.
        return rgb(x, y) >> (16 - 8 * c);
    });
}

namespace {

std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties go to the left byte, then the one above, as a decoder resolves them. With a = 3, b = 6,
    // c = 5, p is 4 and the distances are 1, 2, 1, so a wins over c.
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Appends `row` filtered by `type` against `prev` (empty for the first row).
void AppendFiltered(Bytes& out, const Bytes& row, const Bytes& prev, int type, int step) {
    out.push_back(std::uint8_t(type));
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Neighbours are unfiltered bytes, `step` bytes apart; those outside the picture count as
        // 0.
        const int a = i >= std::size_t(step) ? row[i - step] : 0;
        const int b = prev.empty() ? 0 : prev[i];
        const int c = i >= std::size_t(step) && !prev.empty() ? prev[i - step] : 0;
        int predicted = 0;
        switch (type) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = Paeth(a, b, c); break;
            default: break;
        }
        // Wraps modulo 256: 3 less a predicted 5 is stored as 254, and adding 5 back gives 3.
        out.push_back(std::uint8_t(row[i] - predicted));
    }
}

// Appends `row` filtered by the type that the least sum of absolute values picks.
void AppendBestFiltered(Bytes& out, const Bytes& row, const Bytes& prev, int step) {
    Bytes best;
    long best_sum = -1;
    for (int type = 0; type <= 4; ++type) {
        Bytes trial;
        AppendFiltered(trial, row, prev, type, step);
        long sum = 0;
        // Skips the filter type byte and reads the others as signed, so 254 counts as 2.
        for (std::size_t i = 1; i < trial.size(); ++i) sum += std::abs(int(std::int8_t(trial[i])));
        // The strict comparison keeps the lowest type on a tie.
        if (best_sum < 0 || sum < best_sum) {
            best_sum = sum;
            best = std::move(trial);
        }
    }
    out.insert(out.end(), best.begin(), best.end());
}

// The pixels of `image` at columns x0, x0 + dx, ... of row y, packed.
Bytes SubRow(const Image& image, std::uint32_t y, std::uint32_t x0, std::uint32_t dx) {
    const int bits = image.BitsPerPixel();
    // Rounds up, so that a last partial step still has its pixel: width 10 from column 4 by 8
    // gives (10 - 4 + 7) / 8 = 1. The test keeps the unsigned subtraction from wrapping.
    const std::uint32_t width = image.width > x0 ? (image.width - x0 + dx - 1) / dx : 0;
    if (bits % 8 == 0) {
        // Whole bytes a pixel: copied pixel by pixel, as large pictures need.
        const std::size_t step = static_cast<std::size_t>(bits / 8);
        Bytes out(width * step);
        for (std::uint32_t j = 0; j < width; ++j)
            std::copy_n(image.rows[y].begin() + static_cast<std::ptrdiff_t>((x0 + j * dx) * step), step,
                        out.begin() + static_cast<std::ptrdiff_t>(j * step));
        return out;
    }
    Bytes out((static_cast<std::size_t>(width) * bits + 7) / 8, 0);
    for (std::uint32_t j = 0; j < width; ++j) {
        const std::size_t from = static_cast<std::size_t>(x0 + j * dx) * bits;
        const std::size_t to = static_cast<std::size_t>(j) * bits;
        for (int b = 0; b < bits; ++b) {
            // Bits count from the top of each byte: bit 10 of a row is in byte 1, shifted down by
            // 5.
            const int bit = (image.rows[y][(from + b) / 8] >> (7 - (from + b) % 8)) & 1;
            out[(to + b) / 8] |= std::uint8_t(bit << (7 - (to + b) % 8));
        }
    }
    return out;
}

}  // namespace

Bytes Scanlines(const Image& image, bool interlaced, int filter) {
    struct Pass { std::uint32_t x0, y0, dx, dy; };
    // The seven Adam7 passes in the order the stream holds them, or one pass over every pixel.
    const std::vector<Pass> passes =
        interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<Pass>{{0, 0, 1, 1}};
    const int step = std::max(1, image.BitsPerPixel() / 8);
    Bytes out;
    for (const Pass& pass : passes) {
        // A pass without columns must add nothing, yet its rows would each add a filter byte. A
        // picture 4 wide skips the second pass this way.
        if (image.width <= pass.x0) continue;
        // Starts empty in each pass, because filters look at the row above within the same pass.
        Bytes prev;
        int n = 0;
        for (std::uint32_t y = pass.y0; y < image.height; y += pass.dy, ++n) {
            const Bytes row = SubRow(image, y, pass.x0, pass.dx);
            if (filter == kBestFilter)
                AppendBestFiltered(out, row, prev, step);
            else
                AppendFiltered(out, row, prev, filter == kCycleFilters ? n % 5 : filter, step);
            prev = row;
        }
    }
    return out;
}

Bytes Zlib(const Bytes& raw, int level) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    // `size` goes in as the room available and comes back as the length written.
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

Bytes MakePng(const Image& image, const PngOptions& options) {
    Bytes file = Join({Signature(), Chunk("IHDR", IhdrData(image.width, image.height, image.bit_depth,
                                                            image.colour_type, options.interlaced))});
    for (const Bytes& c : options.before_idat) file = Join({file, c});
    const Bytes stream = Zlib(Scanlines(image, options.interlaced, options.filter));
    std::size_t at = 0;
    for (const std::size_t size : options.idat_sizes) {
        // A stream of 100 bytes with sizes 60, 60, 10 gives chunks of 60, 40 and 0 bytes; a size
        // of zero writes an empty IDAT.
        const std::size_t n = std::min(size, stream.size() - at);
        file = Join({file, Chunk("IDAT", Bytes(stream.begin() + at, stream.begin() + at + n))});
        at += n;
    }
    // The remainder goes into one last IDAT, which is also the only one when no sizes are given.
    if (at < stream.size() || options.idat_sizes.empty())
        file = Join({file, Chunk("IDAT", Bytes(stream.begin() + at, stream.end()))});
    for (const Bytes& c : options.after_idat) file = Join({file, c});
    if (options.iend) file = Join({file, Chunk("IEND", {})});
    return file;
}

namespace {

// Raw deflate of `raw`, ended by a sync flush: non-final blocks on a byte boundary
// whose matches reach back only inside `raw`, so copies of it can follow each other.
Bytes DeflateSegment(const Bytes& raw) {
    z_stream z{};
    // Negative window bits mean raw deflate, without header or checksum; RepeatingZlib writes
    // those once for the whole stream.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    // Checked after deflateEnd, so that throwing does not leak zlib's state.
    if (status != Z_OK || z.avail_in != 0) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

Bytes RepeatingZlib(const Bytes& head, const Bytes& repeated, std::size_t times) {
    const Bytes head_blocks = DeflateSegment(head);
    const Bytes blocks = DeflateSegment(repeated);
    Bytes out = {0x78, 0xDA};  // deflate, 32 KiB window, best compression; 0x78DA % 31 == 0
    out.reserve(2 + head_blocks.size() + blocks.size() * times + 6);
    out.insert(out.end(), head_blocks.begin(), head_blocks.end());
    uLong adler = adler32(adler32(0, nullptr, 0), head.data(), static_cast<uInt>(head.size()));
    const uLong repeated_adler = adler32(adler32(0, nullptr, 0), repeated.data(), static_cast<uInt>(repeated.size()));
    for (std::size_t i = 0; i < times; ++i) {
        out.insert(out.end(), blocks.begin(), blocks.end());
        // Combines the two checksums from the second part's length alone, so the repeated bytes
        // are not read again for each copy.
        adler = adler32_combine(adler, repeated_adler, static_cast<z_off_t>(repeated.size()));
    }
    // An empty final block with fixed codes, then the checksum.
    out.insert(out.end(), {0x03, 0x00});
    return Join({out, Be32(static_cast<std::uint32_t>(adler))});
}

Bytes StoredBlock(const Bytes& data, bool final) {
    // The length field has 16 bits, so `data` may be at most 65535 bytes.
    const auto n = static_cast<std::uint16_t>(data.size());
    const auto inverse = static_cast<std::uint16_t>(~n);
    return Join({{std::uint8_t(final ? 1 : 0), std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(inverse),
                  std::uint8_t(inverse >> 8)},
                 data});
}

Bytes PngOfStream(const Bytes& ihdr, const Bytes& stream, std::size_t idat_size) {
    Bytes file = Join({Signature(), Chunk("IHDR", ihdr)});
    // `idat_size` must not be zero, or the loop would never advance.
    for (std::size_t at = 0; at < stream.size(); at += idat_size) {
        const std::size_t n = std::min(idat_size, stream.size() - at);
        const Bytes chunk = Chunk("IDAT", Bytes(stream.begin() + at, stream.begin() + at + n));
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return Join({file, Chunk("IEND", {})});
}

Bytes WithRightCrcs(Bytes file) {
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint64_t length = vantile::ReadBe32(&file[at]);
        // Stops at a chunk that claims more than the file holds, leaving the rest as it was. The
        // 64-bit length keeps this sum from wrapping.
        if (at + 12 + length > file.size()) break;
        // Where the checksum lies: an IHDR at 8 with 13 data bytes has it at 29, and the next
        // chunk starts at 33.
        const std::size_t end = at + 8 + static_cast<std::size_t>(length);
        const Bytes crc = Be32(static_cast<std::uint32_t>(crc32(0, &file[at + 4], static_cast<uInt>(length + 4))));
        std::copy(crc.begin(), crc.end(), file.begin() + end);
        at = end + 4;
    }
    return file;
}

Bytes Patched(Bytes file, std::size_t offset, const Bytes& patch) {
    // Overwrites in place without growing the file, so the patch must fit between `offset` and the
    // end.
    std::copy(patch.begin(), patch.end(), file.begin() + offset);
    return file;
}

}  // namespace pngtest
