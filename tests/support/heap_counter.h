// Counts the heap a program holds, so that a test or a benchmark can bound or report
// a load's memory by counting, not by timing. What is counted comes from one of two
// allocation hooks, each a source file that a program adds to its own sources:
// count_new.cpp replaces operator new and delete (safe under the sanitizers; zlib's
// state, from malloc, is not seen); count_malloc.cpp replaces malloc and friends
// (every library's heap, C ones included). A program without a hook counts nothing.
#pragma once

#include <cstddef>
#include <functional>

namespace pngtest {

// The most bytes held at once while `run` ran, beyond those held before it.
std::size_t PeakHeapDuring(const std::function<void()>& run);

// For the hooks: block `p` was handed out or is about to be given back; null is ignored.
void CountAllocated(void* p);
void CountFreed(void* p);

}  // namespace pngtest
