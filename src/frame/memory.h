// memory.h: host memory handles held locked by the document.
//
// Tables that grow with the document live in host memory, reached through
// handles. These helpers keep a handle and its locked pointer consistent on
// every path, so a failure never leaves a locked handle behind or a handle the
// close operation would unlock twice.
#ifndef ZORA_FRAME_MEMORY_H
#define ZORA_FRAME_MEMORY_H

#include <cstdint>

namespace zora {

// Allocates and locks a block. On failure nothing is held: *handle is 0 and
// the result is null.
void* EmfAllocLocked(uint32_t size, uintptr_t* handle);

// Resizes a locked block (unlock, re-allocate keeping the contents, lock the
// handle returned) and returns the new pointer. On failure the block is given
// back, *handle is 0 and the result is null: the caller is about to release
// the document's memory as a whole.
void* EmfResizeLocked(uintptr_t* handle, uint32_t size);

}  // namespace zora

#endif  // ZORA_FRAME_MEMORY_H
