// heap_fail.cpp: the malloc and calloc wrappers of heap_fail.h.
#include "heap_fail.h"

extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);

namespace zt {
namespace {

// One plan at a time is all the tests need.
size_t planBytes = 0;
uint32_t planLeft = 0;

bool Strikes(size_t bytes) {
    if (planLeft == 0 || bytes != planBytes) return false;
    return --planLeft == 0;
}

}  // namespace

void FailHeapBlock(size_t bytes, uint32_t nth) {
    planBytes = bytes;
    planLeft = nth;
}

uint32_t HeapPlansLeft() { return planLeft; }

void ClearHeapPlans() { planLeft = 0; }

}  // namespace zt

extern "C" void* __wrap_malloc(size_t size) { return zt::Strikes(size) ? nullptr : __real_malloc(size); }

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return zt::Strikes(count * size) ? nullptr : __real_calloc(count, size);
}
