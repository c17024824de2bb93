// memory.cpp: the host memory handles the module keeps its document state in.
//
// A handle names a block of the process heap. Handles are issued from a
// counter that only grows, so a handle that was freed (or replaced by a
// resize) never names a block again and every later use of it is caught as
// misuse. Misuse is logged, never fatal: the module under test keeps running
// and the test reads the log afterwards.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host.h"

namespace host {
namespace {

struct Block {
    void* data = nullptr;  // never null, also for size 0
    uint32_t size = 0;
    uint32_t locks = 0;
};

// A failure plan: the call with number `at` (counted since MemReset) fails.
struct Plan {
    uint32_t calls = 0;
    uint32_t at = 0;  // 0: no failure planned

    // Counts one call; true when this one is to fail.
    bool Next() {
        ++calls;
        if (at == 0 || calls != at) return false;
        at = 0;
        return true;
    }
    void FailIn(uint32_t n) { at = n == 0 ? 0 : calls + n; }
};

struct Table {
    std::map<uintptr_t, Block> live;
    uintptr_t next = 1;  // handles below this were issued at some time
    Plan alloc, realloc, lock;
    std::vector<std::string> misuse;
    uint64_t liveBytes = 0, peakBytes = 0;  // sizes of the live blocks, and their highest sum
};

Table& T() {
    static Table table;
    return table;
}

void Misuse(const char* what, uintptr_t handle) {
    const bool freed = handle != 0 && handle < T().next;
    T().misuse.push_back(std::string(what) + (freed ? " of freed handle " : " of unknown handle ") +
                         std::to_string(handle));
}

Block* Find(uintptr_t handle) {
    auto it = T().live.find(handle);
    return it == T().live.end() ? nullptr : &it->second;
}

uintptr_t Issue(void* data, uint32_t size) {
    Table& t = T();
    uintptr_t h = t.next++;
    t.live[h] = Block{data, size, 0};
    t.liveBytes += size;
    if (t.liveBytes > t.peakBytes) t.peakBytes = t.liveBytes;
    return h;
}

}  // namespace

void MemReset() {
    Table& t = T();
    for (auto& [h, b] : t.live) std::free(b.data);
    t.live.clear();
    // t.next keeps growing: handles of an earlier epoch stay recognisable.
    t.alloc = Plan{};
    t.realloc = Plan{};
    t.lock = Plan{};
    t.misuse.clear();
    t.liveBytes = t.peakBytes = 0;
}

uint64_t MemPeakBytes() { return T().peakBytes; }

uint32_t MemLiveHandles() { return static_cast<uint32_t>(T().live.size()); }

uint32_t MemLockedHandles() {
    uint32_t n = 0;
    for (const auto& [h, b] : T().live) n += b.locks > 0 ? 1 : 0;
    return n;
}

uint32_t MemAllocCalls() { return T().alloc.calls; }
uint32_t MemReallocCalls() { return T().realloc.calls; }
uint32_t MemLockCalls() { return T().lock.calls; }
const std::vector<std::string>& MemMisuse() { return T().misuse; }

void MemFailAlloc(uint32_t n) { T().alloc.FailIn(n); }
void MemFailRealloc(uint32_t n) { T().realloc.FailIn(n); }
void MemFailLock(uint32_t n) { T().lock.FailIn(n); }

uint32_t MemSizeOf(uintptr_t handle) {
    const Block* b = Find(handle);
    return b ? b->size : 0;
}

}  // namespace host

extern "C" {

uintptr_t SYSNativeAlloc(uint32_t size) {
    if (host::T().alloc.Next()) return 0;
    void* data = std::malloc(size == 0 ? 1 : size);
    if (data == nullptr) return 0;
    return host::Issue(data, size);
}

void* SYSNativeLock(uintptr_t handle) {
    if (host::T().lock.Next()) return nullptr;
    host::Block* b = host::Find(handle);
    if (b == nullptr) {
        host::Misuse("lock", handle);
        return nullptr;
    }
    ++b->locks;
    return b->data;
}

void SYSNativeUnlock(uintptr_t handle) {
    host::Block* b = host::Find(handle);
    if (b == nullptr) {
        host::Misuse("unlock", handle);
        return;
    }
    if (b->locks == 0) {
        host::T().misuse.push_back("unlock of unlocked handle " + std::to_string(handle));
        return;
    }
    --b->locks;
}

// The resized block always gets a new handle, so a caller that goes on using
// the old one is caught. A failed resize leaves the old handle as it was.
uintptr_t SYSNativeReAlloc(uintptr_t handle, uint32_t size) {
    if (host::T().realloc.Next()) return 0;
    host::Block* b = host::Find(handle);
    if (b == nullptr) {
        host::Misuse("realloc", handle);
        return 0;
    }
    if (b->locks > 0)
        host::T().misuse.push_back("realloc of locked handle " + std::to_string(handle));
    // The block itself is resized in place where the heap can, so a table
    // grown one entry at a time does not cost a copy of itself each time.
    void* data = std::realloc(b->data, size == 0 ? 1 : size);
    if (data == nullptr) return 0;
    host::T().liveBytes -= b->size;
    host::T().live.erase(handle);
    return host::Issue(data, size);
}

void SYSNativeFree(uintptr_t handle) {
    host::Block* b = host::Find(handle);
    if (b == nullptr) {
        host::Misuse("free", handle);
        return;
    }
    if (b->locks > 0) host::T().misuse.push_back("free of locked handle " + std::to_string(handle));
    std::free(b->data);
    host::T().liveBytes -= b->size;
    host::T().live.erase(handle);
}

}  // extern "C"
