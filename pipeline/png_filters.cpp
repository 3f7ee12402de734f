#include "png_filters.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "colour/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>  // SSE2, part of every x86-64: Paeth on a whole pixel at once
#include <smmintrin.h>  // SSE4.1, where the processor has it: a shorter chain
#include <tmmintrin.h>  // SSSE3 byte shuffles, for the running sums of sub
#endif

namespace vantile {

namespace {

// Paeth for pixels of kStep bytes, in two forms that must agree. Only the pixel to
// the left is a dependency, so the time goes into that chain: the work that needs
// only the row above (b - c, |b - c|) is off it, and selects replace branches, as
// filtered data is noise to a branch predictor.

// The plain form, one byte of the pixel at a time.
template <int kStep>
void PaethScalar(const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev, std::ptrdiff_t count) {
    int a[kStep] = {};
    int c[kStep] = {};
    for (std::ptrdiff_t i = 0; i < count; i += kStep) {
        for (int k = 0; k < kStep; ++k) {
            const int b = prev[i + k];
            const int pa = std::abs(b - c[k]);
            const int pb = std::abs(a[k] - c[k]);
            const int pc = std::abs(a[k] + b - 2 * c[k]);
            const int ab = pb < pa ? b : a[k];
            a[k] = (src[i + k] + (pc < std::min(pa, pb) ? c[k] : ab)) & 0xFF;
            cur[i + k] = static_cast<std::uint8_t>(a[k]);
            c[k] = b;
        }
    }
}

#if defined(__SSE2__)
// Both vector forms take one pixel at a time, one 16-bit lane per byte. Loads read 8
// bytes whatever the pixel size; callers leave 8 readable bytes past `count` in `src`
// and `prev`.
inline __m128i LoadWidened(const std::uint8_t* p) {
    std::uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_setzero_si128());
}

// The pixel's kStep bytes from the low bytes of its lanes.
template <int kStep>
inline void StoreNarrowed(__m128i pixel, std::uint8_t* out) {
    const auto bits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(pixel, _mm_setzero_si128())));
    std::memcpy(out, &bits, kStep);
}

// SSE2 alone, as every x86-64 has.
template <int kStep>
void PaethSse2(const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev, std::ptrdiff_t count) {
    const __m128i zero = _mm_setzero_si128();
    const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    const auto select = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    __m128i a = zero;
    __m128i c = zero;
    for (std::ptrdiff_t i = 0; i < count; i += kStep) {
        const __m128i b = LoadWidened(prev + i);
        const __m128i x = LoadWidened(src + i);
        const __m128i p = _mm_sub_epi16(b, c);
        const __m128i pa = abs16(p);
        const __m128i q = _mm_sub_epi16(a, c);
        const __m128i pb = abs16(q);
        const __m128i pc = abs16(_mm_add_epi16(p, q));
        // a or b first (b only when strictly nearer), then c only when strictly
        // nearer than both: the standard's order of ties.
        const __m128i ab = select(_mm_cmplt_epi16(pb, pa), b, a);
        const __m128i predicted = select(_mm_cmplt_epi16(pc, _mm_min_epi16(pa, pb)), c, ab);
        // High bytes are 0, so a byte-wise add is the sum modulo 256.
        a = _mm_add_epi8(x, predicted);
        StoreNarrowed<kStep>(a, cur + i);
        c = b;
    }
}

// The same with SSE4.1's blends and SSSE3's absolute values, the pixel's sum with each
// candidate made beforehand: from one pixel to the next the chain is five steps, not nine.
template <int kStep>
__attribute__((target("sse4.1"))) void PaethSse41(const std::uint8_t* src, std::uint8_t* cur,
                                                   const std::uint8_t* prev, std::ptrdiff_t count) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;
    __m128i c = zero;
    for (std::ptrdiff_t i = 0; i < count; i += kStep) {
        const __m128i b = LoadWidened(prev + i);
        const __m128i x = LoadWidened(src + i);
        // High bytes are 0, so byte-wise adds are the sums modulo 256.
        const __m128i xb = _mm_add_epi8(x, b);
        const __m128i xc = _mm_add_epi8(x, c);
        const __m128i p = _mm_sub_epi16(b, c);
        const __m128i pa = _mm_abs_epi16(p);
        const __m128i q = _mm_sub_epi16(a, c);
        const __m128i xa = _mm_add_epi8(x, a);
        const __m128i pb = _mm_abs_epi16(q);
        const __m128i pc = _mm_abs_epi16(_mm_add_epi16(p, q));
        // The standard's order of ties, as above.
        const __m128i with_ab = _mm_blendv_epi8(xa, xb, _mm_cmplt_epi16(pb, pa));
        a = _mm_blendv_epi8(with_ab, xc, _mm_cmplt_epi16(pc, _mm_min_epi16(pa, pb)));
        StoreNarrowed<kStep>(a, cur + i);
        c = b;
    }
}
#endif

// Sub and average with the pixel on the left kept in registers: in the plain loops
// each byte waits on the store of the byte a pixel before it.
template <int kStep>
void SubCarried(const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t*, std::ptrdiff_t count) {
    std::uint8_t left[kStep];
    for (int k = 0; k < kStep; ++k) left[k] = cur[k - kStep];
    std::ptrdiff_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        for (int k = 0; k < kStep; ++k) {
            left[k] = static_cast<std::uint8_t>(src[i + k] + left[k]);
            cur[i + k] = left[k];
        }
    }
    for (int k = 0; i < count; ++i, ++k) cur[i] = static_cast<std::uint8_t>(src[i] + left[k]);
}

template <int kStep>
void AverageCarried(const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev, std::ptrdiff_t count) {
    std::uint8_t left[kStep];
    for (int k = 0; k < kStep; ++k) left[k] = cur[k - kStep];
    std::ptrdiff_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        for (int k = 0; k < kStep; ++k) {
            left[k] = static_cast<std::uint8_t>(src[i + k] + ((left[k] + prev[i + k]) >> 1));
            cur[i + k] = left[k];
        }
    }
    for (int k = 0; i < count; ++i, ++k) cur[i] = static_cast<std::uint8_t>(src[i] + ((left[k] + prev[i]) >> 1));
}

#if defined(__SSE2__)
// Sub as running sums of 16 bytes at once: within the block each byte gains the ones
// 1, 2, 4 ... pixels to its left in log steps, then the last pixel of the block
// before, spread over the block. The only chain from one block to the next is that
// spread and an add, and the row goes out as whole 16-byte stores, which the
// conversion of the row reads back at once.
template <int kStep>
__attribute__((target("ssse3"))) void SubPrefix(const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t*,
                                                std::ptrdiff_t count) {
    // Block byte i takes the byte 16 - kStep + i % kStep of the block before: the same
    // place in the pixel on its left.
    alignas(16) static constexpr auto kSpread = [] {
        std::array<std::uint8_t, 16> spread{};
        for (int i = 0; i < 16; ++i) spread[i] = static_cast<std::uint8_t>(16 - kStep + i % kStep);
        return spread;
    }();
    const __m128i spread = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread.data()));
    // The pixel left of byte 0, in the last kStep bytes, as the block before would hold it.
    std::uint8_t left[16] = {};
    std::memcpy(left + 16 - kStep, cur - kStep, kStep);
    __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
    std::ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        x = _mm_add_epi8(x, _mm_slli_si128(x, kStep));
        if constexpr (2 * kStep < 16) x = _mm_add_epi8(x, _mm_slli_si128(x, 2 * kStep));
        if constexpr (4 * kStep < 16) x = _mm_add_epi8(x, _mm_slli_si128(x, 4 * kStep));
        if constexpr (8 * kStep < 16) x = _mm_add_epi8(x, _mm_slli_si128(x, 8 * kStep));
        before = _mm_add_epi8(x, _mm_shuffle_epi8(before, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), before);
    }
    for (; i < count; ++i) cur[i] = static_cast<std::uint8_t>(src[i] + cur[i - kStep]);
}

// UnfilterRgb16's work: up and sub in registers, the other types by their loops.
__attribute__((target("ssse3"))) void UnfilterRgb16Shuffled(int filter, const std::uint8_t* src, std::uint8_t* cur,
                                                            const std::uint8_t* prev, std::uint8_t* bgr) {
    constexpr std::ptrdiff_t kBytes = 48;
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i low, middle, high;
    if (filter == 2) {
        low = _mm_add_epi8(load(src), load(prev));
        middle = _mm_add_epi8(load(src + 16), load(prev + 16));
        high = _mm_add_epi8(load(src + 32), load(prev + 32));
    } else if (filter == 1) {
        // As SubPrefix<3>, from a left pixel of 0.
        const __m128i spread = _mm_setr_epi8(13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13);
        const auto sums = [](__m128i x) {
            x = _mm_add_epi8(x, _mm_slli_si128(x, 3));
            x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
            return _mm_add_epi8(x, _mm_slli_si128(x, 12));
        };
        low = sums(load(src));
        middle = _mm_add_epi8(sums(load(src + 16)), _mm_shuffle_epi8(low, spread));
        high = _mm_add_epi8(sums(load(src + 32)), _mm_shuffle_epi8(middle, spread));
    } else {
        Unfilter(filter, src, cur, prev, kBytes, 3);
        low = load(cur);
        middle = load(cur + 16);
        high = load(cur + 32);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + 16), middle);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + 32), high);
    // Bytes 0, 12, 24 and 36 on: four pixels each in their first 12 bytes, each
    // pixel's bytes then swapped. Each 16-byte store's last 4 bytes are overwritten
    // by the next group's; the last group stops at the row's end.
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), _mm_shuffle_epi8(low, swap));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 12), _mm_shuffle_epi8(_mm_alignr_epi8(middle, low, 12), swap));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 24), _mm_shuffle_epi8(_mm_alignr_epi8(high, middle, 8), swap));
    const __m128i last = _mm_shuffle_epi8(_mm_srli_si128(high, 4), swap);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr + 36), last);
    const auto tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(last, 8)));
    std::memcpy(bgr + 44, &tail, 4);
}
#endif

// A loop for each pixel size, indexed by bytes a pixel (1 to 8).
using PixelLoop = void (*)(const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev, std::ptrdiff_t count);

struct FilterLoops {
    const PixelLoop* paeth;
    const PixelLoop* sub;      // null: the plain loop
    const PixelLoop* average;  // null: the plain loop
};

constexpr PixelLoop kScalarPaeth[] = {nullptr, &PaethScalar<1>, &PaethScalar<2>, &PaethScalar<3>, &PaethScalar<4>,
                                      &PaethScalar<5>, &PaethScalar<6>, &PaethScalar<7>, &PaethScalar<8>};
constexpr PixelLoop kCarriedSub[] = {nullptr, &SubCarried<1>, &SubCarried<2>, &SubCarried<3>, &SubCarried<4>,
                                     &SubCarried<5>, &SubCarried<6>, &SubCarried<7>, &SubCarried<8>};
constexpr PixelLoop kCarriedAverage[] = {nullptr,           &AverageCarried<1>, &AverageCarried<2>,
                                         &AverageCarried<3>, &AverageCarried<4>, &AverageCarried<5>,
                                         &AverageCarried<6>, &AverageCarried<7>, &AverageCarried<8>};
#if defined(__SSE2__)
constexpr PixelLoop kSse2Paeth[] = {nullptr, &PaethSse2<1>, &PaethSse2<2>, &PaethSse2<3>, &PaethSse2<4>,
                                    &PaethSse2<5>, &PaethSse2<6>, &PaethSse2<7>, &PaethSse2<8>};
constexpr PixelLoop kPrefixSub[] = {nullptr, &SubPrefix<1>, &SubPrefix<2>, &SubPrefix<3>, &SubPrefix<4>,
                                    &SubPrefix<5>, &SubPrefix<6>, &SubPrefix<7>, &SubPrefix<8>};
constexpr PixelLoop kSse41Paeth[] = {nullptr, &PaethSse41<1>, &PaethSse41<2>, &PaethSse41<3>, &PaethSse41<4>,
                                     &PaethSse41<5>, &PaethSse41<6>, &PaethSse41<7>, &PaethSse41<8>};
#endif

constexpr FilterLoops kPlainLoops{kScalarPaeth, nullptr, nullptr};

FilterLoops LoopsFor(VectorLevel level) {
#if defined(__SSE2__)
    if (level == VectorLevel::kSse41) return {kSse41Paeth, kPrefixSub, kCarriedAverage};
    if (level == VectorLevel::kSse2) return {kSse2Paeth, kCarriedSub, kCarriedAverage};
#endif
    (void)level;
    return kPlainLoops;
}

// Chosen once, before main.
const FilterLoops kFastLoops = LoopsFor(BestVectorLevel());

void UnfilterWith(const FilterLoops& loops, int filter, const std::uint8_t* src, std::uint8_t* cur,
                  const std::uint8_t* prev, std::ptrdiff_t count, std::ptrdiff_t step) {
    switch (filter) {
        case 1:
            if (loops.sub != nullptr) {
                loops.sub[step](src, cur, prev, count);
                break;
            }
            for (std::ptrdiff_t i = 0; i < count; ++i) cur[i] = std::uint8_t(src[i] + cur[i - step]);
            break;
        case 2:
            for (std::ptrdiff_t i = 0; i < count; ++i) cur[i] = std::uint8_t(src[i] + prev[i]);
            break;
        case 3:
            if (loops.average != nullptr) {
                loops.average[step](src, cur, prev, count);
                break;
            }
            for (std::ptrdiff_t i = 0; i < count; ++i)
                cur[i] = std::uint8_t(src[i] + ((cur[i - step] + prev[i]) >> 1));
            break;
        case 4:
            loops.paeth[step](src, cur, prev, count);
            break;
        default:
            // 0 is no filter; a type above 4 leaves the row as stored.
            if (src != cur) std::memcpy(cur, src, static_cast<std::size_t>(count));
            break;
    }
}

}  // namespace

void Unfilter(int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
              std::ptrdiff_t count, std::ptrdiff_t step) {
    UnfilterWith(kFastLoops, filter, src, cur, prev, count, step);
}

void UnfilterAt(VectorLevel level, int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
                std::ptrdiff_t count, std::ptrdiff_t step) {
    UnfilterWith(LoopsFor(level), filter, src, cur, prev, count, step);
}

bool CanUnfilterRgb16() {
#if defined(__SSE2__)
    return kFastLoops.sub == kPrefixSub;
#else
    return false;
#endif
}

void UnfilterRgb16(int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
                   std::uint8_t* bgr) {
#if defined(__SSE2__)
    UnfilterRgb16Shuffled(filter, src, cur, prev, bgr);
#else
    (void)filter, (void)src, (void)cur, (void)prev, (void)bgr;
    std::abort();  // CanUnfilterRgb16 said no
#endif
}

VectorLevel BestVectorLevel() {
#if defined(__SSE2__)
    return CpuHasSse41() && CpuHasSsse3() ? VectorLevel::kSse41 : VectorLevel::kSse2;
#else
    return VectorLevel::kNone;
#endif
}

void UnfilterScalar(int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
                    std::ptrdiff_t count, std::ptrdiff_t step) {
    UnfilterWith(kPlainLoops, filter, src, cur, prev, count, step);
}

}  // namespace vantile
