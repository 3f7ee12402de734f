#include "vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace vantile {

namespace {
__attribute__((target("avx"))) void ZeroUpper() { _mm256_zeroupper(); }

bool HasAvx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
const bool kHasAvx = HasAvx();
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
