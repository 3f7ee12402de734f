/*
 * Keeps a running total of live heap bytes and its highest value in two atomics, weighing blocks
 * by their usable size.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>

namespace pngtest {

namespace {

std::atomic<long long> g_now{0};
std::atomic<long long> g_peak{0};

}  // namespace

void CountAllocated(void* p) {
    if (!p) return;
    const long long now = g_now += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    // A failed exchange reloads `peak`, so the loop ends once another thread has stored a higher
    // value.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
}

void CountFreed(void* p) {
    if (p) g_now -= static_cast<long long>(malloc_usable_size(p));
}

std::size_t PeakHeapDuring(const std::function<void()>& run) {
    const long long before = g_now.load();
    g_peak = before;
    run();
    return static_cast<std::size_t>(g_peak.load() - before);
}

}  // namespace pngtest
