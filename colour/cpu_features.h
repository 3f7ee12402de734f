// Which of the x86-64 vector extensions the processor has and the system lets us use.
#pragma once

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// The C library's answers, read from what its loader found at start. The compiler's own
// check (__builtin_cpu_supports) links in an initialiser that asks the processor again
// at every start: a dozen CPUID instructions, each a trap out of a virtual machine.
#include <sys/platform/x86.h>
#define VANTILE_CPU_HAS(glibc_name, gcc_name) CPU_FEATURE_ACTIVE(glibc_name)
#elif defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTILE_CPU_HAS(glibc_name, gcc_name) (__builtin_cpu_init(), __builtin_cpu_supports(gcc_name))
#else
#define VANTILE_CPU_HAS(glibc_name, gcc_name) false
#endif

namespace vantile {

// SSSE3: byte shuffles.
inline bool CpuHasSsse3() { return VANTILE_CPU_HAS(SSSE3, "ssse3"); }

// SSE4.1.
inline bool CpuHasSse41() { return VANTILE_CPU_HAS(SSE4_1, "sse4.1"); }

// AVX, with the system saving the wide registers.
inline bool CpuHasAvx() { return VANTILE_CPU_HAS(AVX, "avx"); }

// AVX2: gathers.
inline bool CpuHasAvx2() { return VANTILE_CPU_HAS(AVX2, "avx2"); }

}  // namespace vantile

#undef VANTILE_CPU_HAS
