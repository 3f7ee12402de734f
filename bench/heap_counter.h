// Heap use of every library in the process, counted by standing in front of
// glibc's allocator (heap_counter.cpp replaces malloc, calloc, realloc and free).
#pragma once

namespace benchheap {

// Bytes held now, and the most held since the last ResetPeak().
long long Now();
long long Peak();
void ResetPeak();

// The most heap `decode` holds at once beyond what was held before it, in MiB.
template <typename Decode>
double PeakMiB(Decode decode) {
    const long long before = Now();
    ResetPeak();
    decode();
    return double(Peak() - before) / (1 << 20);
}

}  // namespace benchheap
