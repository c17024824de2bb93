// SPDX-License-Identifier: MIT
// object_index.cpp: the per-handle memo of the object table.
#include "graphics/object_index.h"

#include <cstdlib>
#include <cstring>

#include "frame/memory.h"

namespace zora {

namespace {

// Must be a power of two: probes wrap by masking with capacity - 1, and doubling keeps that true.
constexpr uint32_t kFirstCapacity = 64;

// Linear probing that ends only at the handle or an empty pair, so the table must never be full.
// Here top is already 1 + entry.
void Put(uint32_t* slots, uint32_t capacity, uint32_t handle, uint32_t top) {
    uint32_t i = IndexHome(handle, capacity);
    while (slots[2 * i] != 0 && slots[2 * i] != handle) i = (i + 1) & (capacity - 1);
    slots[2 * i] = handle;
    if (slots[2 * i + 1] < top) slots[2 * i + 1] = top;
}

// A pair's home depends on the capacity, so growing places each one anew. The old table is freed
// only after the copy, so a failure leaves it intact.
bool Grow(EmfState& st) {
    const uint32_t capacity = st.objectIndexCapacity == 0 ? kFirstCapacity : st.objectIndexCapacity * 2;
    // At this limit the pairs take 2^31 bytes, which a 32-bit size still holds.
    if (capacity > (1u << 28)) return false;
    auto* slots = static_cast<uint32_t*>(std::calloc(capacity, 2 * sizeof(uint32_t)));
    if (slots == nullptr) return false;
    for (uint32_t i = 0; i < st.objectIndexCapacity; ++i)
        if (st.objectIndex[2 * i] != 0) Put(slots, capacity, st.objectIndex[2 * i], st.objectIndex[2 * i + 1]);
    std::free(st.objectIndex);
    st.objectIndex = slots;
    st.objectIndexCapacity = capacity;
    return true;
}

}  // namespace

void EmfIndexNote(EmfState& st, uint32_t handle, uint32_t entry) {
    if (handle == 0 || st.objectIndexOff) return;
    // Keeps at least half the pairs empty: with 64 pairs, the 33rd handle gives 66 > 64 and
    // doubles the table. A capacity of 0 takes the same path to the first allocation.
    if (2 * (st.objectIndexUsed + 1) > st.objectIndexCapacity && !Grow(st)) {
        EmfIndexDrop(st);
        st.objectIndexOff = 1;
        return;
    }
    // Put's probe, counting the pair when it is new.
    uint32_t* slots = st.objectIndex;
    uint32_t i = IndexHome(handle, st.objectIndexCapacity);
    while (slots[2 * i] != 0 && slots[2 * i] != handle) i = (i + 1) & (st.objectIndexCapacity - 1);
    if (slots[2 * i] == 0) {
        slots[2 * i] = handle;
        ++st.objectIndexUsed;
    }
    // Keeps the highest entry, so noting a lower one later changes nothing.
    if (slots[2 * i + 1] < entry + 1) slots[2 * i + 1] = entry + 1;
}

void EmfIndexClear(EmfState& st) {
    if (st.objectIndex != nullptr) std::memset(st.objectIndex, 0, st.objectIndexCapacity * 2 * sizeof(uint32_t));
    st.objectIndexUsed = 0;
    for (uint32_t i = 0; st.creations != nullptr && i < kCreationSlots; ++i) st.creations[i].handle = 0;
}

void EmfCreationKeep(EmfState& st, uint32_t handle, uint32_t offset, const uint8_t* bytes,
                     const CreationFields& fields) {
    if (handle == 0) return;
    if (st.creations == nullptr) {
        // Only the handles need clearing: a slot is read only when its
        // handle and offset match.
        st.creations = static_cast<CreationSlot*>(std::malloc(kCreationSlots * sizeof(CreationSlot)));
        if (st.creations == nullptr) return;
        for (uint32_t i = 0; i < kCreationSlots; ++i) st.creations[i].handle = 0;
    }
    // Handles 3 and 67 share slot 3; the later one replaces the earlier.
    CreationSlot& slot = st.creations[handle % kCreationSlots];
    slot.handle = handle;
    slot.offset = offset;
    slot.fields = fields;
    if (fields.type == 0) std::memcpy(slot.bytes, bytes, kSideWindow);
}

}  // namespace zora
