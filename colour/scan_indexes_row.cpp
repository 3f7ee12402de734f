// A row's 16 lookups at once where the processor has AVX2, one by one elsewhere.
#include "scan_indexes.h"

#include "cpu_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>  // AVX2 gathers, used only where the processor has them
#define VANTILE_ROW_GATHER 1
#endif

namespace vantile {

namespace {

TColor ColourAt(const std::uint8_t* pixel) {
    return static_cast<TColor>(pixel[2]) | static_cast<TColor>(pixel[1]) << 8 | static_cast<TColor>(pixel[0]) << 16;
}

#if defined(VANTILE_ROW_GATHER)
const bool kHasAvx2 = CpuHasAvx2();

#define VANTILE_AVX2 __attribute__((target("avx2"), always_inline)) inline

VANTILE_AVX2 __m256i Load(const std::uint8_t* low, const std::uint8_t* high) {
    return _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)));
}

// Each colour's answer in `table` (2^kSlotBits slots): its index where the table
// has it, else the overflow index; the bits of a movemask are set where it has it.
template <int kSlotBits>
VANTILE_AVX2 int Lookup(__m256i colours, const std::uint32_t* table, std::uint32_t multiplier, __m256i& index) {
    const __m256i slots =
        _mm256_srli_epi32(_mm256_mullo_epi32(colours, _mm256_set1_epi32(static_cast<int>(multiplier))), 32 - kSlotBits);
    const __m256i entries = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), slots, 4);
    const __m256i key = _mm256_or_si256(colours, _mm256_set1_epi32(static_cast<int>(0x80000000u)));
    const __m256i hit = _mm256_cmpeq_epi32(_mm256_and_si256(entries, _mm256_set1_epi32(static_cast<int>(0x80FFFFFFu))), key);
    index = _mm256_blendv_epi8(_mm256_set1_epi32(ColourMap::kOverflowIndex),
                               _mm256_and_si256(_mm256_srli_epi32(entries, 24), _mm256_set1_epi32(15)), hit);
    return _mm256_movemask_epi8(hit);
}

// The 16 answers that the table gives for a row, as hex digits; false when a
// colour's answer is not there, unless `firsts_only`: the table then holds the
// first colours alone, and any other colour has the overflow index.
template <int kSlotBits>
__attribute__((target("avx2"))) bool GatherRow(const std::uint8_t* row, const std::uint32_t* table,
                                               std::uint32_t multiplier, bool firsts_only, std::uint64_t& code) {
    // Each lane of 128 bits takes four pixels (12 bytes) as TColor words: red,
    // green, blue, 0. The last four are bytes 4..15 of the load at 32, so nothing
    // past the row is read.
    const __m256i first_four = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,  //
                                                2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m256i last_four = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,  //
                                               6, 5, 4, -1, 9, 8, 7, -1, 12, 11, 10, -1, 15, 14, 13, -1);
    const __m256i left = _mm256_shuffle_epi8(Load(row, row + 12), first_four);
    const __m256i right = _mm256_shuffle_epi8(Load(row + 24, row + 32), last_four);
    __m256i left_index, right_index;
    const int hits = Lookup<kSlotBits>(left, table, multiplier, left_index) &
                     Lookup<kSlotBits>(right, table, multiplier, right_index);
    if (!firsts_only && hits != -1) return false;

    // Pixel c's digit goes 4 * (7 - c % 8) bits up in its half; the digits never
    // overlap, so adding the lanes is or-ing them.
    const __m256i shifts = _mm256_setr_epi32(28, 24, 20, 16, 12, 8, 4, 0);
    __m256i sums = _mm256_hadd_epi32(_mm256_sllv_epi32(left_index, shifts), _mm256_sllv_epi32(right_index, shifts));
    sums = _mm256_hadd_epi32(sums, sums);
    const __m128i halves = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    code = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves))) << 32 |
           static_cast<std::uint32_t>(_mm_extract_epi32(halves, 1));
    return true;
}
#undef VANTILE_AVX2
#endif

}  // namespace

std::uint64_t ScanIndexes::AddRowPlain(const std::uint8_t* row) {
    std::uint64_t code = 0;
    for (int c = 0; c < kRowPixels; ++c) code = code << 4 | static_cast<std::uint64_t>(Add(ColourAt(row + 3 * c)));
    return code;
}

std::uint64_t ScanIndexes::AddRow(const std::uint8_t* row) {
#if defined(VANTILE_ROW_GATHER)
    // A colour the table answers for needs nothing else done, so a row of them all is
    // the same as its colours added one by one; once the table holds the first colours
    // alone, any other colour has the overflow index.
    std::uint64_t code;
    if (kHasAvx2 && GatherRow<kRecentBits>(row, recent_.data(), multiplier_, firsts_only_, code)) return code;
#endif
    return AddRowPlain(row);
}

}  // namespace vantile
