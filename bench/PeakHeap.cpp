#include "bench/PeakHeap.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
bool tracking = false;
size_t heapInUse = 0;
size_t heapPeak = 0;

void* allocate(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (tracking) {
        heapInUse += malloc_usable_size(p);
        heapPeak = std::max(heapPeak, heapInUse);
    }
    return p;
}

void release(void* p) {
    if (p && tracking) heapInUse -= std::min(heapInUse, malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace lorimo::bench {

void StartPeakHeap() {
    heapInUse = 0;
    heapPeak = 0;
    tracking = true;
}

size_t StopPeakHeap() {
    tracking = false;
    return heapPeak;
}

}  // namespace lorimo::bench
