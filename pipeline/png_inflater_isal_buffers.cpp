#include "png_inflater_isal_buffers.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantile {
namespace isal_inflater {

namespace {

// `count` bytes of `in` shifted down by `down` (1 to 7) bits into `out`; `readable`
// bytes of `in` may be read, at least one past `count`.
void CopyShifted(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t count,
                 [[maybe_unused]] std::size_t readable, unsigned down) {
    const unsigned up = 8 - down;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step, as two words each shifted down and topped up with the
    // low bits of the word after it; every load stays within the readable bytes.
    const __m128i right = _mm_cvtsi32_si128(static_cast<int>(down));
    const __m128i left = _mm_cvtsi32_si128(static_cast<int>(64 - down));
    for (; i + 16 <= count && i + 24 <= readable; i += 16) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_srl_epi64(words, right), _mm_sll_epi64(after, left)));
    }
#endif
    // Eight bytes a step, as one little-endian word and the byte after it.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= count; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            word = word >> down | std::uint64_t(in[i + 8]) << (64 - down);
            std::memcpy(out + i, &word, 8);
        }
    }
    for (; i < count; ++i) out[i] = static_cast<std::uint8_t>(in[i] >> down | in[i + 1] << up);
}

}  // namespace

std::uint8_t* AlignedStream::Next(KeptInput& kept, std::size_t& count) {
    if (!in_place) {
        count = CopyNext(kept);
        return bytes.get();
    }
    const std::size_t next = from + size;
    count = next < kept.size ? kept.size - next : 0;
    if (count == 0) return nullptr;
    from = next;
    size = count;
    piece_ = kept.bytes.get() + next;
    return kept.bytes.get() + next;
}

std::size_t AlignedStream::CopyNext(const KeptInput& kept) {
    const std::size_t next = from + size;
    if (next >= Bytes(kept)) return 0;
    const std::size_t count = std::min(kAlignedPiece, Bytes(kept) - next);
    const std::uint8_t* __restrict const in = kept.bytes.get() + base_bit / 8 + next;
    std::uint8_t* __restrict const out = bytes.get();
    const unsigned down = static_cast<unsigned>(base_bit % 8);
    if (down == 0) {
        std::memcpy(out, in, count);
    } else {
        // The kept input holds one byte past `count`.
        CopyShifted(in, out, count, kept.size - static_cast<std::size_t>(base_bit / 8) - next, down);
    }
    // The header's bits, from the block's first one, go before the rest.
    for (std::size_t j = next; j * 8 < prefix_bits && j < next + count; ++j) {
        const std::uint8_t* const header = kept.bytes.get() + j;
        const unsigned after = j + 1 < kept.size ? header[1] : 0u;
        const auto bits = static_cast<std::uint8_t>(kept.bit == 0 ? header[0] : header[0] >> kept.bit | after << (8 - kept.bit));
        const std::uint64_t left = prefix_bits - j * 8;
        const auto mask = static_cast<std::uint8_t>(left >= 8 ? 0xFF : (1u << left) - 1);
        out[j - next] = static_cast<std::uint8_t>((bits & mask) | (out[j - next] & ~mask));
    }
    // Told the block is the last, ISA-L stops at its end.
    if (next == 0) out[0] |= 1;
    from = next;
    size = count;
    return count;
}

}  // namespace isal_inflater
}  // namespace vantile
