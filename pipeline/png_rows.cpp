#include "png_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "colour/cpu_features.h"
#include "png_filters.h"

#if defined(__x86_64__)
#include <tmmintrin.h>  // SSSE3 byte shuffles, used only where the processor has them
#endif

namespace vantile {

namespace {

// Truecolour pixels: red, green, blue at 0, s, 2s of each `step` bytes, 16-bit
// samples by their high byte; alpha, if any, is passed over.
template <int kStep, int kSample, bool kGamma>
void ConvertTruecolour(const std::uint8_t* row, PixelTriple* target, int kept, int dx,
                       const std::uint8_t* gamma) {
    if constexpr (kSample == 1 && !kGamma && std::endian::native == std::endian::little) {
        if (dx == 1 && kept > 0) {
            // Red, green, blue, next byte read as one word; swapped and shifted it is
            // blue, green, red, 0. Each store's fourth byte is overwritten by the next
            // pixel's, and the last pixel is stored bytewise so nothing spills over.
            auto* out = reinterpret_cast<std::uint8_t*>(target);
            for (int j = 0; j + 1 < kept; ++j, row += kStep, out += 3) {
                std::uint32_t word;
                std::memcpy(&word, row, 4);
                word = __builtin_bswap32(word) >> 8;
                std::memcpy(out, &word, 4);
            }
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            return;
        }
    }
    for (int j = 0; j < kept; ++j, row += kStep, target += dx) {
        if constexpr (kGamma)
            *target = {gamma[row[2 * kSample]], gamma[row[kSample]], gamma[row[0]]};
        else
            *target = {row[2 * kSample], row[kSample], row[0]};
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The commonest row of all, 16 whole 8-bit RGB pixels with no gamma, as four byte
// shuffles of four pixels each; SSSE3 is checked for at run time. The row is read
// as the three 16-byte stores that unfiltered it: a load across two of them, just
// made, would wait for both to reach the cache instead of taking their bytes.
__attribute__((target("ssse3"))) void ConvertRgb16Shuffled(const std::uint8_t* row, PixelTriple* target,
                                                           int kept, int dx, const std::uint8_t* gamma) {
    if (kept != kLineColumns || dx != 1) return ConvertTruecolour<3, 1, false>(row, target, kept, dx, gamma);
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 32));
    // Bytes 0, 12, 24 and 36 on: four pixels each in their first 12 bytes.
    const __m128i groups[4] = {low, _mm_alignr_epi8(middle, low, 12), _mm_alignr_epi8(high, middle, 8),
                               _mm_srli_si128(high, 4)};
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    // Each 16-byte store's last 4 bytes are overwritten by the next group's.
    for (int group = 0; group < 3; ++group)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12 * group), _mm_shuffle_epi8(groups[group], swap));
    // The last group stops at the row's end: it may be the picture's last byte.
    const __m128i last = _mm_shuffle_epi8(groups[3], swap);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 36), last);
    const auto tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(last, 8)));
    std::memcpy(out + 44, &tail, 4);
}
#endif

using TruecolourConverter = void (*)(const std::uint8_t* row, PixelTriple* target, int kept, int dx,
                                     const std::uint8_t* gamma);

template <bool kGamma>
TruecolourConverter PickTruecolour(int step) {
    switch (step) {
        case 3:
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
            if (!kGamma && CpuHasSsse3()) return &ConvertRgb16Shuffled;
#endif
            return &ConvertTruecolour<3, 1, kGamma>;
        case 4: return &ConvertTruecolour<4, 1, kGamma>;
        case 6: return &ConvertTruecolour<6, 2, kGamma>;
        default: return &ConvertTruecolour<8, 2, kGamma>;
    }
}

}  // namespace

RowDecoder::RowDecoder(const ImageHeader& header, const GammaTable& gamma,
                       std::span<const std::uint8_t> palette, Picture& out, Blocks* blocks)
    : bit_depth_(header.bit_depth), gamma_(gamma), identity_gamma_(gamma == IdentityGamma()) {
    const int bits = header.BitsPerPixel();
    filter_step_ = std::max(1, bits / 8);
    step_ = bits / 8;

    const bool truecolour = header.colour_type == kTruecolour || header.colour_type == kTruecolourAlpha;
    if (truecolour) {
        kind_ = Kind::kTruecolour;
        truecolour_ = identity_gamma_ ? PickTruecolour<false>(step_) : PickTruecolour<true>(step_);
    } else {
        kind_ = header.bit_depth >= 8 ? Kind::kLookupBytes : Kind::kLookupBits;
        FillLookup(header, palette);
    }

    AddPasses(header);
    // Rows are reached by arithmetic: every row the passes name lies inside `out`.
    pixels_ = out.Height() > 0 ? out.ScanLine(0) : nullptr;
    columns_ = static_cast<std::size_t>(out.Width());
    if (blocks != nullptr && pass_count_ == 1) {
        blocks_ = blocks;
        block_rows_ = static_cast<std::uint32_t>(out.Height());
    }
    // 16 pixels of 8-bit RGB a row, not interlaced, as they are stored.
    rgb16_ = kind_ == Kind::kTruecolour && step_ == 3 && identity_gamma_ && pass_count_ == 1 &&
             passes_[0].kept == kLineColumns && columns_ == kLineColumns && CanUnfilterRgb16();
    complete_ = pass_count_ == 0;
    StartPass();
}

void RowDecoder::FillLookup(const ImageHeader& header, std::span<const std::uint8_t> palette) {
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

void RowDecoder::AddPasses(const ImageHeader& header) {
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
        if (rgb16_ && pos_ == 0) {
            TakeRgb16Rows(p, n);
            if (n == 0) return;
        }
        const Pass& pass = passes_[pass_];
        if (pos_ == 0 && n >= pass.kept_end + kPad) {
            // The usual case: the kept bytes lie whole in the block (with room for
            // whole-pixel loads past them) and are unfiltered straight from it.
            filter_ = p[0];
            DecodeRow(p + 1);
            pos_ = pass.kept_end;
            p += pass.kept_end;
            n -= pass.kept_end;
        } else if (pos_ < pass.kept_end) {
            // A row split across blocks: its kept bytes are gathered first.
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
            DecodeRow(cur_ + kPad);
        }
        const std::size_t skip = std::min(n, pass.row_end - pos_);
        p += skip;
        n -= skip;
        pos_ += skip;
        if (pos_ < pass.row_end) return;
        NextRow();
    }
}

void RowDecoder::TakeRgb16Rows(const std::uint8_t*& p, std::size_t& n) {
    const Pass& pass = passes_[0];
    // Rows that lie whole in the block, with the room past their kept bytes that
    // the loops' loads need, short of the row that fills `out` or ends the picture:
    // that one goes the usual way, which hands the rows on.
    const std::size_t room = std::max(pass.row_end, pass.kept_end + kPad);
    if (n < room) return;
    const std::uint32_t end = blocks_ != nullptr ? std::min(pass.rows, first_row_ + block_rows_) : pass.rows;
    const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>((n - room) / pass.row_end + 1, end - row_ - 1));
    std::uint8_t* cur = cur_ + kPad;
    std::uint8_t* prev = prev_ + kPad;
    auto* target = reinterpret_cast<std::uint8_t*>(pixels_ + static_cast<std::size_t>(row_ - first_row_) * columns_);
    for (std::uint32_t r = 0; r < rows; ++r, p += pass.row_end, target += 3 * kLineColumns) {
        UnfilterRgb16(p[0], p + 1, cur, prev, target);
        std::swap(cur, prev);
    }
    if (rows % 2 != 0) std::swap(cur_, prev_);
    n -= std::size_t{rows} * pass.row_end;
    row_ += rows;
}

std::uint64_t RowDecoder::BytesLeft() const {
    if (complete_) return 0;
    const Pass& current = passes_[pass_];
    std::uint64_t left = std::uint64_t{current.rows - row_} * current.row_end - pos_;
    for (int p = pass_ + 1; p < pass_count_; ++p) left += std::uint64_t{passes_[p].rows} * passes_[p].row_end;
    return left;
}

void RowDecoder::DecodeRow(const std::uint8_t* filtered) {
    if (rgb16_) {
        auto* target = reinterpret_cast<std::uint8_t*>(pixels_ + static_cast<std::size_t>(row_ - first_row_) * columns_);
        return UnfilterRgb16(filter_, filtered, cur_ + kPad, prev_ + kPad, target);
    }
    const Pass& pass = passes_[pass_];
    Unfilter(filter_, filtered, cur_ + kPad, prev_ + kPad, static_cast<std::ptrdiff_t>(pass.kept_end - 1),
             filter_step_);
    ConvertRow(cur_ + kPad, row_);
}

void RowDecoder::ConvertRow(const std::uint8_t* row, std::uint32_t pass_row) {
    const Pass& pass = passes_[pass_];
    PixelTriple* target =
        pixels_ + static_cast<std::size_t>(pass.y0 + pass_row * pass.dy - first_row_) * columns_ + pass.x0;
    const int dx = pass.dx;
    switch (kind_) {
        case Kind::kTruecolour:
            truecolour_(row, target, pass.kept, dx, gamma_.data());
            break;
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
    ++row_;
    if (blocks_ && (row_ - first_row_ == block_rows_ || row_ == passes_[pass_].rows)) HandOn();
    if (row_ < passes_[pass_].rows) return;
    if (++pass_ == pass_count_) {
        complete_ = true;
        return;
    }
    StartPass();
}

void RowDecoder::HandOn() {
    const auto count = static_cast<int>(row_ - first_row_);
    first_row_ = row_;
    blocks_->Rows(pixels_, count);
}

}  // namespace vantile
