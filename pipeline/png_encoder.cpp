/*
 * Builds a whole indexed PNG file in memory as a byte string. EncodeIndexedPng puts a filter byte
 * before each row, has Deflated compress all rows in one call, then appends the chunks in file
 * order through PutChunk, which adds length and CRC. The window is chosen before compression and
 * the zlib header rewritten after it, both from the uncompressed size, so the two steps must be
 * given the same number.
 */
#include "png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "failures.h"
#include "png_chunks.h"

namespace vantile {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBe32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void PutChunk(std::string& out, const char (&type)[5], std::span<const std::uint8_t> data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    const auto typed = std::span(reinterpret_cast<const std::uint8_t*>(out.data()) + start, out.size() - start);
    PutBe32(out, Crc32(0, typed));
}

// libpng narrows the window of a stream under 16 KiB until it just holds the data
// and the 262 bytes deflate looks ahead.
int WindowBitsFor(std::size_t data_size) {
    int bits = kPngWindowBits;
    if (data_size <= 16384) {
        // For 1000 bytes, 1262 fits in 16384, 8192, 4096 and 2048 but not in 1024, so bits ends at
        // 11. Even one byte stops at 9.
        for (unsigned half = 1u << (bits - 1); data_size + 262 <= half; half >>= 1) --bits;
    }
    return bits;
}

// ...and then, as its header's CINFO, states the least window that inflating needs,
// which need not hold the look-ahead; FCHECK is made right again.
void NarrowStatedWindow(std::uint8_t* header, std::size_t data_size) {
    if (data_size > 16384) return;
    unsigned cmf = header[0];
    if ((cmf & 0x0F) != 8 || (cmf & 0xF0) > 0x70) return;
    unsigned cinfo = cmf >> 4;
    // For the same 1000 bytes CINFO is 3 and half starts at 1024, which holds them; 512 does not,
    // so CINFO ends at 2.
    unsigned half = 1u << (cinfo + 7);
    if (data_size > half) return;
    do {
        half >>= 1;
        --cinfo;
    } while (cinfo > 0 && data_size <= half);
    cmf = (cmf & 0x0F) | (cinfo << 4);
    header[0] = static_cast<std::uint8_t>(cmf);
    unsigned flg = header[1] & 0xE0u;
    // The two header bytes, read as one big-endian number, must be a multiple of 31. The low five
    // bits, cleared above, make up the difference; a remainder of 0 adds 31, which still fits.
    flg += 0x1F - ((cmf << 8) + flg) % 0x1F;
    header[1] = static_cast<std::uint8_t>(flg);
}

std::vector<std::uint8_t> Deflated(std::span<const std::uint8_t> data) {
    z_stream stream{};
    if (deflateInit2(&stream, kPngCompressionLevel, Z_DEFLATED, WindowBitsFor(data.size()), kPngMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw EOutOfMemory();
    // Room for the worst case, so that a single deflate call with Z_FINISH can end the stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw EOutOfMemory();
    NarrowStatedWindow(out.data(), data.size());
    return out;
}

}  // namespace

std::string EncodeIndexedPng(int width, int height, std::span<const Rgb> colours,
                             std::span<const std::uint8_t> indexes) {
    const auto stride = static_cast<std::size_t>(width);
    // Each row behind its filter byte, 0: none.
    std::vector<std::uint8_t> filtered((stride + 1) * static_cast<std::size_t>(height));
    // The vector starts zeroed, so copying only the pixels leaves each filter byte 0.
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        std::copy_n(indexes.data() + y * stride, stride, filtered.data() + y * (stride + 1) + 1);
    const std::vector<std::uint8_t> stream = Deflated(filtered);

    std::string out(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    // Each chunk costs 12 bytes besides its data, so IHDR with its 13 takes 25. The IDAT count may
    // be one too high, which only reserves more.
    out.reserve(out.size() + 25 + 12 + 3 * colours.size() + stream.size() + 12 * (stream.size() / kPngIdatSize + 1) + 12);
    std::uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per index
    header[9] = 3;  // indexed colour; compression, filter and interlace methods 0
    PutChunk(out, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (const Rgb& c : colours) palette.insert(palette.end(), {c.red, c.green, c.blue});
    PutChunk(out, "PLTE", palette);
    for (std::size_t at = 0; at < stream.size(); at += kPngIdatSize)
        PutChunk(out, "IDAT", std::span(stream).subspan(at, std::min<std::size_t>(kPngIdatSize, stream.size() - at)));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace vantile
