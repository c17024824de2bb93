// SPDX-License-Identifier: MIT
// memory.cpp: the host memory handles the module keeps its document state in.
//
// A handle names a slot of a flat table, and a slot holds one block of the
// process heap. A handle is the slot number + 1 in its low 32 bits and the
// slot's generation above them; every release of a slot (a free, a resize,
// MemReset) moves its generation on, so a handle that was freed or replaced
// never names a block again and every later use of it is caught as misuse.
// Misuse is logged, never fatal: the module under test keeps running and the
// test reads the log afterwards. Lookups are an index and a compare, so the
// host spends next to nothing per call of the module.
//
// Every function works on the thread's current context (context.h): each
// document has its own table, counters and log, and tables of different
// documents are never touched by two threads at once.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "context.h"

namespace host {
namespace {

uintptr_t HandleOf(uint32_t slot, uint32_t generation) {
    return (static_cast<uintptr_t>(generation) << 32) | (static_cast<uintptr_t>(slot) + 1);
}

// The slot a handle names, or nullptr with *issued telling whether the handle
// was ever handed out (and is now stale) or never was.
Slot* Find(Context& table, uintptr_t handle, bool* issued = nullptr) {
    const uint64_t low = handle & 0xFFFFFFFFu;
    const auto generation = static_cast<uint32_t>(static_cast<uint64_t>(handle) >> 32);
    if (issued) *issued = false;
    if (low == 0 || low > table.slots.size()) return nullptr;
    Slot& s = table.slots[low - 1];
    if (s.live && s.generation == generation) return &s;
    if (issued) *issued = generation <= s.generation;
    return nullptr;
}

// The host functions are called from the module, which no C++ exception may
// cross: a line the log finds no memory for is left out.
void Log(Context& table, const char* what, const char* of, uintptr_t handle) noexcept {
    try {
        LogMisuse(table, std::string(what) + of + std::to_string(handle));
    } catch (...) {
    }
}

void Misuse(Context& table, const char* what, uintptr_t handle) noexcept {
    bool issued = false;
    Find(table, handle, &issued);
    Log(table, what, issued ? " of freed handle " : " of unknown handle ", handle);
}

// A handle for the block, or 0 when the table finds no memory to grow. The
// free list keeps room for every slot, so that Retire never allocates.
uintptr_t Issue(Context& table, void* data, uint32_t size, uint32_t capacity) noexcept {
    uint32_t index;
    if (table.freeSlots.empty() && table.slots.size() == table.slots.capacity()) {
        try {
            const size_t room = table.slots.empty() ? 64 : table.slots.size() * 2;
            table.freeSlots.reserve(room);
            table.slots.reserve(room);
        } catch (...) {
            return 0;
        }
    }
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
        ++table.slots[index].generation;
    } else {
        index = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    Slot& s = table.slots[index];
    s.data = data;
    s.size = size;
    s.capacity = capacity;
    s.locks = 0;
    s.live = true;
    table.AddLive(1);
    table.liveBytes += size;
    if (table.liveBytes > table.peakBytes) table.peakBytes = table.liveBytes;
    return HandleOf(index, s.generation);
}

// Gives a live slot back (its block has been freed or moved to a new handle).
void Retire(Context& table, Slot& s) {
    table.liveBytes -= s.size;
    s.live = false;
    s.data = nullptr;
    table.AddLive(-1);
    table.freeSlots.push_back(static_cast<uint32_t>(&s - table.slots.data()));
}

}  // namespace

uint32_t FreeLiveBlocks(Context& table) {
    uint32_t n = 0;
    for (Slot& s : table.slots) {
        if (!s.live) continue;
        std::free(s.data);
        Retire(table, s);
        ++n;
    }
    return n;
}

void MemReset() {
    Context& table = Current();
    FreeLiveBlocks(table);
    // Generations move on at reuse: handles of an earlier epoch stay recognisable.
    table.allocCalls = table.reallocCalls = table.lockCalls = 0;
    FaultDisarmAll();
    ClearMisuse(table);
    table.liveBytes = table.peakBytes = 0;
}

uint64_t MemPeakBytes() { return Current().peakBytes; }

uint32_t MemLiveHandles() { return Current().liveCount.load(std::memory_order_relaxed); }

uint32_t MemLockedHandles() {
    uint32_t n = 0;
    for (const Slot& s : Current().slots) n += s.live && s.locks > 0 ? 1 : 0;
    return n;
}

uint32_t MemAllocCalls() { return Current().allocCalls; }
uint32_t MemReallocCalls() { return Current().reallocCalls; }
uint32_t MemLockCalls() { return Current().lockCalls; }
std::vector<std::string> MemMisuse() { return MisuseOf(Current()); }

uint32_t MemSizeOf(uintptr_t handle) {
    const Slot* s = Find(Current(), handle);
    return s ? s->size : 0;
}

}  // namespace host

extern "C" {

uintptr_t SYSNativeAlloc(uint32_t size) {
    host::Context& table = host::Current();
    ++table.allocCalls;
    if (host::FaultStrikes(host::FaultSite::kAlloc)) return 0;
    void* data = std::malloc(size == 0 ? 1 : size);
    if (data == nullptr) return 0;
    const uintptr_t handle = host::Issue(table, data, size, size);
    if (handle == 0) std::free(data);
    return handle;
}

void* SYSNativeLock(uintptr_t handle) {
    host::Context& table = host::Current();
    ++table.lockCalls;
    if (host::FaultStrikes(host::FaultSite::kLock)) return nullptr;
    host::Slot* s = host::Find(table, handle);
    if (s == nullptr) {
        host::Misuse(table, "lock", handle);
        return nullptr;
    }
    ++s->locks;
    return s->data;
}

void SYSNativeUnlock(uintptr_t handle) {
    host::Context& table = host::Current();
    host::Slot* s = host::Find(table, handle);
    if (s == nullptr) {
        host::Misuse(table, "unlock", handle);
        return;
    }
    if (s->locks == 0) {
        host::Log(table, "unlock", " of unlocked handle ", handle);
        return;
    }
    --s->locks;
}

// The resized block always gets a new handle, so a caller that goes on using
// the old one is caught. A failed resize leaves the old handle as it was.
uintptr_t SYSNativeReAlloc(uintptr_t handle, uint32_t size) {
    host::Context& table = host::Current();
    ++table.reallocCalls;
    if (host::FaultStrikes(host::FaultSite::kRealloc)) return 0;
    host::Slot* s = host::Find(table, handle);
    if (s == nullptr) {
        host::Misuse(table, "realloc", handle);
        return 0;
    }
    if (s->locks > 0)
        host::Log(table, "realloc", " of locked handle ", handle);
    // A block that grows gets room to spare, half again its new size, so a
    // table grown one entry at a time costs the heap a call only now and
    // then; the contents stay where they are while they fit.
    if (size != 0 && size <= s->capacity) {
        // The block stays in its slot under the slot's next handle.
        table.liveBytes += size;
        table.liveBytes -= s->size;
        if (table.liveBytes > table.peakBytes) table.peakBytes = table.liveBytes;
        s->size = size;
        s->locks = 0;
        return host::HandleOf(static_cast<uint32_t>(s - table.slots.data()), ++s->generation);
    }
    const uint64_t room = size == 0 ? 1 : uint64_t{size} + size / 2;
    const uint32_t capacity = room > 0xFFFFFFFFu ? size : static_cast<uint32_t>(room);
    void* data = std::realloc(s->data, capacity);
    if (data == nullptr) return 0;
    host::Retire(table, *s);
    return host::Issue(table, data, size, capacity);
}

void SYSNativeFree(uintptr_t handle) {
    host::Context& table = host::Current();
    host::Slot* s = host::Find(table, handle);
    if (s == nullptr) {
        host::Misuse(table, "free", handle);
        return;
    }
    if (s->locks > 0) host::Log(table, "free", " of locked handle ", handle);
    std::free(s->data);
    host::Retire(table, *s);
}

}  // extern "C"
