// SPDX-License-Identifier: MIT
// heap_fail.cpp: the malloc and calloc wrappers of heap_fail.h.
#include "heap_fail.h"

extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);

namespace zt {
namespace {

// One plan at a time is all the tests need.
size_t planBytes = 0;
uint32_t planLeft = 0;
bool planLasts = false;  // the plan fails every block of its size once it struck
bool planStruck = false;

bool Strikes(size_t bytes) {
    if (bytes != planBytes) return false;
    if (planLeft == 0) return planLasts && planStruck;
    if (--planLeft != 0) return false;
    planStruck = true;
    return true;
}

}  // namespace

void FailHeapBlock(size_t bytes, uint32_t nth) {
    planBytes = bytes;
    planLeft = nth;
    planLasts = planStruck = false;
}

void FailHeapBlockFrom(size_t bytes, uint32_t nth) {
    FailHeapBlock(bytes, nth);
    planLasts = true;
}

uint32_t HeapPlansLeft() { return planLeft; }

void ClearHeapPlans() {
    planLeft = 0;
    planLasts = planStruck = false;
}

}  // namespace zt

extern "C" void* __wrap_malloc(size_t size) { return zt::Strikes(size) ? nullptr : __real_malloc(size); }

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return zt::Strikes(count * size) ? nullptr : __real_calloc(count, size);
}
