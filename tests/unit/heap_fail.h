/* SPDX-License-Identifier: MIT */
// heap_fail.h: failing the module's process-heap allocations in unit tests.
//
// The unit tests are linked with malloc and calloc wrapped (ld --wrap), so
// every direct call of the statically linked code goes through here. A plan
// names a block size: the n-th allocation of exactly that many bytes from
// now fails, once, or that one and every later one of the size. Sizes tell the module's few heap blocks (the stream and
// its buffer, the object index, the creation memo) apart from everything
// else the test process allocates.
#ifndef ZORA_TESTS_HEAP_FAIL_H
#define ZORA_TESTS_HEAP_FAIL_H

#include <cstddef>
#include <cstdint>

namespace zt {

void FailHeapBlock(size_t bytes, uint32_t nth = 1);
// The n-th allocation of the size from now and every one after it fail.
void FailHeapBlockFrom(size_t bytes, uint32_t nth = 1);
// Plans that have not struck yet (0 once the planned allocation failed).
uint32_t HeapPlansLeft();
void ClearHeapPlans();

}  // namespace zt

#endif  // ZORA_TESTS_HEAP_FAIL_H
