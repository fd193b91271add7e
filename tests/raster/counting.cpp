#include "counting.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> Largest{0};
}

std::size_t LargestAllocation() { return Largest.load(); }
void ResetLargestAllocation() { Largest.store(0); }

// Every allocation of this test program goes through here, so a reader that sizes a buffer by a number
// it only read from the file shows up however it allocates.
void* operator new(std::size_t size) {
    std::size_t seen = Largest.load();
    while (size > seen && !Largest.compare_exchange_weak(seen, size)) {
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
