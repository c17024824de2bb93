/* SPDX-License-Identifier: MIT */
// kit_handles.h: what the kit's opaque handles are.
//
// A zora_kit*, zora_doc* or zora_image* a caller holds is never a pointer
// the kit dereferences: it is a number that names a slot of a table and the
// generation of that slot. Freeing an object bumps its slot's generation and
// puts the slot on a free list, so a handle kept after the free no longer
// matches and every later call on it is refused with ZORA_KIT_E_ORDER rather
// than reading freed memory; the next object made takes the slot again, so a
// program that makes many documents holds as many slots as it had objects
// alive at once. A lookup is an index and a comparison.
//
// The value: the slot number plus one in the low 32 bits (never 0, so no
// handle is NULL), the kind of object in the next two bits (a document's
// handle passed for an image is no image), the generation in the top 30.
// After 2^30 reuses of one slot a generation comes round again: a handle
// kept that long could name its slot's object of the day.
//
// The tables are the kit's, process-wide; a table does no locking of its
// own: kit_registry.cpp holds its lock around every call.
#ifndef ZORA_HOST_KIT_HANDLES_H
#define ZORA_HOST_KIT_HANDLES_H

#include <cstdint>
#include <vector>

static_assert(sizeof(void*) == 8, "the kit's handles carry a generation beside the slot number");

enum class HandleKind : uint64_t { kKit = 1, kDoc = 2, kImage = 3 };

template <class T, HandleKind Kind>
class HandleTable {
public:
    // A handle for object; throws std::bad_alloc before anything changes.
    uint64_t Add(T* object) {
        if (free_.empty()) {
            slots_.reserve(slots_.size() + 1);
            // Room for every slot on the free list: Remove never allocates.
            free_.reserve(slots_.size() + 1);
            slots_.push_back(Slot{});
            free_.push_back(static_cast<uint32_t>(slots_.size() - 1));
        }
        const uint32_t index = free_.back();
        free_.pop_back();
        slots_[index].object = object;
        return Encode(index, slots_[index].generation);
    }

    // The object a handle names, or nullptr when it names none alive.
    T* Find(uint64_t handle) const {
        const uint64_t low = handle & 0xFFFFFFFFu;
        if (low == 0 || low > slots_.size() || ((handle >> 32) & 3) != static_cast<uint64_t>(Kind)) return nullptr;
        const Slot& s = slots_[low - 1];
        return s.generation == (handle >> 34) ? s.object : nullptr;
    }

    // The handle names nothing from now on; its slot goes back to the list.
    void Remove(uint64_t handle) {
        if (Find(handle) == nullptr) return;
        const auto index = static_cast<uint32_t>((handle & 0xFFFFFFFFu) - 1);
        Slot& s = slots_[index];
        s.object = nullptr;
        s.generation = (s.generation + 1) & kGenerationMask;
        if (s.generation == 0) s.generation = 1;
        free_.push_back(index);
    }

private:
    static constexpr uint64_t kGenerationMask = (uint64_t{1} << 30) - 1;
    struct Slot {
        uint64_t generation = 1;
        T* object = nullptr;
    };
    static uint64_t Encode(uint32_t index, uint64_t generation) {
        return (generation << 34) | (static_cast<uint64_t>(Kind) << 32) | (uint64_t{index} + 1);
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

#endif  // ZORA_HOST_KIT_HANDLES_H
