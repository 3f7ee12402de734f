/*
 * Zeroes the upper halves of the YMM registers, on x86-64 CPUs with AVX only.
 */
#include "vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include "colour/cpu_features.h"

namespace vantile {

namespace {
__attribute__((target("avx"))) void ZeroUpper() { _mm256_zeroupper(); }

// Kept from one check, since vzeroupper faults without AVX.
const bool kHasAvx = CpuHasAvx();
}  // namespace

void ClearUpperVectorHalves() {
    if (kHasAvx) ZeroUpper();
}

}  // namespace vantile
#else
namespace vantile {
void ClearUpperVectorHalves() {}
}  // namespace vantile
#endif
