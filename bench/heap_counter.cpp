/*
 * Stands in front of glibc's allocator: the four calls here pass to their __libc_ functions, and
 * Count adds or takes off the block's usable size. Now and Peak read the two atomic totals that
 * all threads share.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long long> g_heap_now{0};
std::atomic<long long> g_heap_peak{0};

void Count(void* p, long long sign) {
    if (!p) return;
    const long long now = g_heap_now += sign * static_cast<long long>(malloc_usable_size(p));
    long long peak = g_heap_peak.load();
    // A failed exchange reloads peak, so a thread stops once another has stored a peak as high as
    // its own.
    while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {}
}

}  // namespace

namespace benchheap {

long long Now() { return g_heap_now.load(); }
long long Peak() { return g_heap_peak.load(); }
void ResetPeak() { g_heap_peak = g_heap_now.load(); }

}  // namespace benchheap

extern "C" void* malloc(std::size_t n) {
    void* p = __libc_malloc(n);
    Count(p, 1);
    return p;
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    void* p = __libc_calloc(n, size);
    Count(p, 1);
    return p;
}
extern "C" void* realloc(void* old, std::size_t n) {
    // Sized before the call, as the old block may be gone after it.
    Count(old, -1);
    void* p = __libc_realloc(old, n);
    Count(p ? p : old, 1);
    return p;
}
extern "C" void free(void* p) {
    Count(p, -1);
    __libc_free(p);
}
