// The C library's reading of the processor against the compiler's own check, which it
// replaced: a feature taken for another would pick loops the processor cannot run.
// (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX and the like mask a feature from the C library
// alone; the test is run without them.)
#include <gtest/gtest.h>

#include "colour/cpu_features.h"

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
TEST(CpuFeatures, AgreeWithTheCompilersCheck) {
    __builtin_cpu_init();
    struct Case {
        const char* name;
        bool ours;
        bool compilers;
    };
    const Case cases[] = {
        {"ssse3", vantile::CpuHasSsse3(), __builtin_cpu_supports("ssse3") != 0},
        {"sse4.1", vantile::CpuHasSse41(), __builtin_cpu_supports("sse4.1") != 0},
        {"avx", vantile::CpuHasAvx(), __builtin_cpu_supports("avx") != 0},
        {"avx2", vantile::CpuHasAvx2(), __builtin_cpu_supports("avx2") != 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ours, c.compilers) << c.name;
}
#endif

}  // namespace
