/* SPDX-License-Identifier: MIT */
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

#include <cstddef>
#include <cstdint>

#include "frame/state.h"
#include "input/stream.h"

namespace zora {

inline constexpr uint32_t kIndexOff = 0xFFFFFFFF;

// Notes that entry `entry` now holds `handle` (handle 0 is never looked up).
void EmfIndexNote(EmfState& st, uint32_t handle, uint32_t entry);

// The index is an open-addressing table of pairs {handle, 1 + entry};
// handle 0 marks an empty pair. A handle's search starts at its home pair.
inline uint32_t IndexHome(uint32_t handle, uint32_t capacity) { return (handle * 0x9E3779B1u) & (capacity - 1); }

// 1 + the highest entry that holds the handle, 0 when none does, or
// kIndexOff when the index is not available. Inline: every selection asks.
inline uint32_t EmfIndexFind(const EmfState& st, uint32_t handle) {
    if (st.objectIndexOff) return kIndexOff;
    if (st.objectIndexCapacity == 0) return 0;
    uint32_t i = IndexHome(handle, st.objectIndexCapacity);
    while (st.objectIndex[2 * i] != 0) {
        if (st.objectIndex[2 * i] == handle) return st.objectIndex[2 * i + 1];
        i = (i + 1) & (st.objectIndexCapacity - 1);
    }
    return 0;
}

// Forgets every handle (section start frees every entry).
void EmfIndexClear(EmfState& st);

// The index and the creation memo go back to the heap with EmfIndexFree
// (frame/memory.h), where the rest of the document's memory is given back.

// ---- The creation memo ----------------------------------------------------
// A selection takes a few fields from its creating record, which usually lies
// well behind the buffer. So that it need not go back to the file for them,
// a creation the buffer holds whole is decoded when it is noted, and its
// fields kept: one slot per handle, direct-mapped by the handle's low bits,
// on the process heap and invisible to the host. Colours and widths depend
// on the state at each selection, so they are kept as the file has them and
// worked out when applied. The pattern brushes, whose reading goes on to
// their bitmap and to the host, keep the first kSideWindow bytes of their
// record instead. A slot serves only the exact {handle, offset} it was filled
// for, and the file's bytes at an offset never change, so a hit gives exactly
// what reading the record again would.
inline constexpr size_t kFontFieldBytes =
    offsetof(ResumeState, fontFace) + sizeof(ResumeState::fontFace) - offsetof(ResumeState, fontHeight);

struct CreationFields {
    uint32_t type;  // the creating record's type; 0: none (the bytes are kept)
    uint32_t v[4];  // pens: style, width x, width y, COLORREF; brushes: style, COLORREF, hatch
    uint8_t font[kFontFieldBytes];  // fonts: the font fields of the resumable state
};

struct CreationSlot {
    uint32_t handle;  // 0: empty
    uint32_t offset;
    CreationFields fields;
    uint8_t bytes[kSideWindow];  // only while fields.type is 0
};

// Keeps, for the record at `offset` created for `handle`, the fields read
// from it, or (when they are none, fields.type 0) the kSideWindow bytes at
// `bytes`, which may then not be null. Nothing is kept when the heap cannot
// supply the memo.
void EmfCreationKeep(EmfState& st, uint32_t handle, uint32_t offset, const uint8_t* bytes,
                     const CreationFields& fields);

inline constexpr uint32_t kCreationSlots = 64;  // real files use a few dozen handles at most

// The slot kept for the record at `offset` created for `handle`, or null.
inline CreationSlot* EmfCreationFind(const EmfState& st, uint32_t handle, uint32_t offset) {
    if (st.creations == nullptr) return nullptr;
    CreationSlot& slot = st.creations[handle % kCreationSlots];
    return slot.handle == handle && slot.offset == offset ? &slot : nullptr;
}

}  // namespace zora

#endif  // ZORA_GRAPHICS_OBJECT_INDEX_H
