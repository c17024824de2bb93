/* SPDX-License-Identifier: MIT */
// memory.h: the document's memory: host memory handles held locked, and the
// memos it keeps on the process heap.
//
// Tables that grow with the document live in host memory, reached through
// handles. These helpers keep a handle and its locked pointer consistent on
// every path, so a failure never leaves a locked handle behind or a handle the
// close operation would unlock twice.
#ifndef ZORA_FRAME_MEMORY_H
#define ZORA_FRAME_MEMORY_H

#include <cstdint>

#include "frame/state.h"

namespace zora {

// Allocates and locks a block. On failure nothing is held: *handle is 0 and
// the result is null.
void* EmfAllocLocked(uint32_t size, uintptr_t* handle);

// Resizes a locked block (unlock, re-allocate keeping the contents, lock the
// handle returned) and returns the new pointer. On failure the block is given
// back, *handle is 0 and the result is null: the caller is about to release
// the document's memory as a whole.
void* EmfResizeLocked(uintptr_t* handle, uint32_t size);

// Unlocks and frees a block held locked and clears its handle. A handle of 0
// holds nothing: freeing it again does nothing.
void EmfFreeLocked(uintptr_t& handle);

// Gives back every piece of host memory the document holds (object table,
// palette list with its offset arrays, EMR_POLYDRAW working handles, saved
// state list) and clears each handle, so releasing twice frees nothing twice.
// Record handlers call it when host memory runs out; afterwards the tables
// count no entries and later records run as if they were empty.
void EmfReleaseDocument(ProcBlock& pb);

// Host memory ran out while a table was needed: the document's memory goes
// back as close gives it back (EmfReleaseDocument), the failure is reported,
// and later records run without the tables.
void EmfMemoryFailed(ProcBlock& pb);

// The object index alone back to the process heap (graphics/object_index.h);
// the index counts no handles afterwards.
void EmfIndexDrop(EmfState& st);

// The object index and the creation memo back to the process heap.
void EmfIndexFree(EmfState& st);

}  // namespace zora

#endif  // ZORA_FRAME_MEMORY_H
