// The allocation hook that counts what goes through operator new and delete.
#include <cstdlib>
#include <new>

#include "heap_counter.h"

namespace {

void* Counted(std::size_t n) {
    // A request for zero bytes asks for one, because malloc(0) may return null, which the next
    // line would take for lack of memory.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    pngtest::CountAllocated(p);
    return p;
}

void Uncounted(void* p) {
    // Must come before the free: the counter reads the block's usable size, so the block has to be
    // live.
    pngtest::CountFreed(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
