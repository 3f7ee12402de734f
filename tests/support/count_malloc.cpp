// The allocation hook that counts every library's heap by standing in front of
// glibc's allocator: malloc, calloc, realloc and free.
#include <cstddef>

#include "heap_counter.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

extern "C" void* malloc(std::size_t n) {
    void* p = __libc_malloc(n);
    pngtest::CountAllocated(p);
    return p;
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    void* p = __libc_calloc(n, size);
    pngtest::CountAllocated(p);
    return p;
}
extern "C" void* realloc(void* old, std::size_t n) {
    pngtest::CountFreed(old);
    void* p = __libc_realloc(old, n);
    pngtest::CountAllocated(p ? p : old);
    return p;
}
extern "C" void free(void* p) {
    pngtest::CountFreed(p);
    __libc_free(p);
}
