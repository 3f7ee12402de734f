#include "png_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vantile {

namespace {

std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the row's filter on `count` bytes of `cur`, in place; `prev` is the row
// above, already unfiltered. Both have zero bytes before index 0.
void Unfilter(int filter, std::uint8_t* cur, const std::uint8_t* prev, std::ptrdiff_t count,
              std::ptrdiff_t step) {
    switch (filter) {
        case 1:
            for (std::ptrdiff_t i = 0; i < count; ++i) cur[i] = std::uint8_t(cur[i] + cur[i - step]);
            break;
        case 2:
            for (std::ptrdiff_t i = 0; i < count; ++i) cur[i] = std::uint8_t(cur[i] + prev[i]);
            break;
        case 3:
            for (std::ptrdiff_t i = 0; i < count; ++i)
                cur[i] = std::uint8_t(cur[i] + ((cur[i - step] + prev[i]) >> 1));
            break;
        case 4:
            for (std::ptrdiff_t i = 0; i < count; ++i)
                cur[i] = std::uint8_t(cur[i] + Paeth(cur[i - step], prev[i], prev[i - step]));
            break;
        default:
            // 0 is no filter; a type above 4 leaves the row as stored.
            break;
    }
}

}  // namespace

RowDecoder::RowDecoder(const ImageHeader& header, const GammaTable& gamma,
                       std::span<const std::uint8_t> palette, Picture& out)
    : out_(out), bit_depth_(header.bit_depth), gamma_(gamma) {
    const int bits = header.BitsPerPixel();
    filter_step_ = std::max(1, bits / 8);
    sample_bytes_ = header.bit_depth == 16 ? 2 : 1;
    step_ = bits / 8;

    const bool truecolour = header.colour_type == kTruecolour || header.colour_type == kTruecolourAlpha;
    if (truecolour) {
        kind_ = Kind::kTruecolour;
    } else {
        kind_ = header.bit_depth >= 8 ? Kind::kLookupBytes : Kind::kLookupBits;
        const int levels = header.bit_depth >= 8 ? 256 : 1 << header.bit_depth;
        for (int v = 0; v < levels; ++v) {
            if (header.colour_type == kIndexed) {
                const std::size_t at = static_cast<std::size_t>(v) * 3;
                if (at + 3 <= palette.size())
                    lookup_[v] = {gamma_[palette[at + 2]], gamma_[palette[at + 1]], gamma_[palette[at]]};
                else
                    lookup_[v] = {gamma_[0], gamma_[0], gamma_[0]};
            } else {
                // Low depths scale to 8 bits by v * 255 / (2^depth - 1); exact for 1, 2, 4.
                const int grey = header.bit_depth >= 8 ? v : v * 255 / (levels - 1);
                const std::uint8_t g = gamma_[grey];
                lookup_[v] = {g, g, g};
            }
        }
    }

    if (header.interlaced) {
        AddPass(header, 0, 0, 8, 8);
        AddPass(header, 4, 0, 8, 8);
        AddPass(header, 0, 4, 4, 8);
        AddPass(header, 2, 0, 4, 4);
        AddPass(header, 0, 2, 2, 4);
        AddPass(header, 1, 0, 2, 2);
        AddPass(header, 0, 1, 1, 2);
    } else {
        AddPass(header, 0, 0, 1, 1);
    }
    complete_ = pass_count_ == 0;
    StartPass();
}

void RowDecoder::AddPass(const ImageHeader& header, int x0, int y0, int dx, int dy) {
    const auto span_of = [](std::uint32_t size, int start, int stride) -> std::uint32_t {
        return size > std::uint32_t(start) ? (size - start + stride - 1) / stride : 0;
    };
    const std::uint32_t width = span_of(header.width, x0, dx);
    const std::uint32_t rows = span_of(header.height, y0, dy);
    if (width == 0 || rows == 0) return;
    const auto kept_columns = std::min<std::uint32_t>(header.width, kLineColumns);
    const auto kept = std::min(width, span_of(kept_columns, x0, dx));
    const auto bits = static_cast<std::uint64_t>(header.BitsPerPixel());
    Pass& pass = passes_[pass_count_++];
    pass = {x0, y0, dx, dy, rows, 1 + static_cast<std::size_t>((width * bits + 7) / 8),
            1 + static_cast<std::size_t>((kept * bits + 7) / 8), static_cast<int>(kept)};
}

void RowDecoder::StartPass() {
    row_ = 0;
    pos_ = 0;
    std::fill(row_a_.begin(), row_a_.end(), 0);
    std::fill(row_b_.begin(), row_b_.end(), 0);
}

void RowDecoder::Take(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0 && !complete_) {
        const Pass& pass = passes_[pass_];
        if (pos_ < pass.kept_end) {
            if (pos_ == 0) {
                filter_ = *p++;
                --n;
                pos_ = 1;
            }
            const std::size_t take = std::min(n, pass.kept_end - pos_);
            std::memcpy(cur_ + kPad + (pos_ - 1), p, take);
            p += take;
            n -= take;
            pos_ += take;
            if (pos_ < pass.kept_end) return;
            DecodeRow();
        }
        const std::size_t skip = std::min(n, pass.row_end - pos_);
        p += skip;
        n -= skip;
        pos_ += skip;
        if (pos_ < pass.row_end) return;
        NextRow();
    }
}

void RowDecoder::DecodeRow() {
    const Pass& pass = passes_[pass_];
    std::uint8_t* row = cur_ + kPad;
    Unfilter(filter_, row, prev_ + kPad, static_cast<std::ptrdiff_t>(pass.kept_end - 1), filter_step_);

    PixelTriple* target = out_.ScanLine(static_cast<int>(pass.y0 + row_ * pass.dy)) + pass.x0;
    const int dx = pass.dx;
    switch (kind_) {
        case Kind::kTruecolour: {
            const int s = sample_bytes_;
            for (int j = 0; j < pass.kept; ++j, row += step_)
                target[j * dx] = {gamma_[row[2 * s]], gamma_[row[s]], gamma_[row[0]]};
            break;
        }
        case Kind::kLookupBytes:
            // 16-bit samples count by their high byte, the first one.
            for (int j = 0; j < pass.kept; ++j, row += step_) target[j * dx] = lookup_[row[0]];
            break;
        case Kind::kLookupBits: {
            const int depth = bit_depth_;
            const int mask = (1 << depth) - 1;
            for (int j = 0; j < pass.kept; ++j) {
                const int bit = j * depth;
                target[j * dx] = lookup_[(row[bit >> 3] >> (8 - depth - (bit & 7))) & mask];
            }
            break;
        }
    }
}

void RowDecoder::NextRow() {
    std::swap(cur_, prev_);
    pos_ = 0;
    if (++row_ < passes_[pass_].rows) return;
    if (++pass_ == pass_count_) {
        complete_ = true;
        return;
    }
    StartPass();
}

}  // namespace vantile
