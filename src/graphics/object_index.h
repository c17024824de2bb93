// object_index.h: a memo beside the object table.
//
// A selection wants the last table entry that holds a handle (and was
// created before the selecting record). Tables grow by one entry for every
// creation, so searching them from the end costs as much as the file is
// long. The index remembers, per handle, the highest entry that holds it: an
// open-addressing hash table on the process heap, invisible to the host and
// rebuilt from nothing at section start. When the heap cannot supply it, the
// index switches itself off and selections search the table as before.
#ifndef ZORA_GRAPHICS_OBJECT_INDEX_H
#define ZORA_GRAPHICS_OBJECT_INDEX_H

#include <cstdint>

#include "frame/state.h"

namespace zora {

inline constexpr uint32_t kIndexOff = 0xFFFFFFFF;

// Notes that entry `entry` now holds `handle` (handle 0 is never looked up).
void EmfIndexNote(EmfState& st, uint32_t handle, uint32_t entry);

// 1 + the highest entry that holds the handle, 0 when none does, or
// kIndexOff when the index is not available.
uint32_t EmfIndexFind(const EmfState& st, uint32_t handle);

// Forgets every handle (section start frees every entry).
void EmfIndexClear(EmfState& st);

// Gives the index back to the heap.
void EmfIndexFree(EmfState& st);

}  // namespace zora

#endif  // ZORA_GRAPHICS_OBJECT_INDEX_H
