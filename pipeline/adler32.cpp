#include "adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantile {

namespace {

constexpr std::uint32_t kBase = 65521;  // the largest prime under 2^16
// The most bytes after which neither sum can pass 2^32 before it is reduced (zlib's NMAX),
// rounded down to whole 16-byte steps.
constexpr std::size_t kMaxRun = 5552 / 16 * 16;

#if defined(__SSE2__)
std::uint32_t SumLanes(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

// Adds `count` (a multiple of 16, at most kMaxRun) bytes to the unreduced sums.
void AddRun(const std::uint8_t* p, std::size_t count, std::uint32_t& a, std::uint32_t& b) {
    // Byte i of a 16-byte step counts 16 - i times into b, and a as it stood before
    // the step 16 times.
    const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;      // the bytes so far in this run
    __m128i previous = zero;  // the sum of `sums` before each step
    __m128i weighted = zero;
    const std::size_t steps = count / 16;
    for (std::size_t s = 0; s < steps; ++s, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        previous = _mm_add_epi32(previous, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_low));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_high));
    }
    b += static_cast<std::uint32_t>(steps) * 16 * a + 16 * SumLanes(previous) + SumLanes(weighted);
    a += SumLanes(sums);
}
#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
    std::uint32_t a = adler & 0xFFFF, b = adler >> 16;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::size_t run = std::min(left, kMaxRun);
        left -= run;
#if defined(__SSE2__)
        const std::size_t whole = run / 16 * 16;
        AddRun(p, whole, a, b);
        p += whole;
        run -= whole;
#endif
        for (; run > 0; --run) {
            a += *p++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return b << 16 | a;
}

}  // namespace vantile
