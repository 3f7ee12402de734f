/*
 * Replaces the global operator new and delete with versions that keep a running total of live
 * bytes and its highest value. PeakHeapDuring restarts that peak at the current total and returns
 * how far it rose during `run`.
 */
#include "heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_now{0};
std::atomic<long long> g_peak{0};

void* Counted(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    // Counts the usable size, which may exceed n, because Uncounted can ask for the same figure
    // from the pointer alone.
    const long long now = g_now += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    // A failed exchange reloads `peak`, so the loop ends once a value at least as high is stored.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
    return p;
}

void Uncounted(void* p) {
    if (!p) return;
    g_now -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace pngtest {

std::size_t PeakHeapDuring(const std::function<void()>& run) {
    const long long before = g_now.load();
    g_peak = before;
    run();
    return static_cast<std::size_t>(g_peak.load() - before);
}

}  // namespace pngtest
