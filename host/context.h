/* SPDX-License-Identifier: MIT */
// context.h: what one host context holds (host.h, "Host contexts"), for the
// files that implement the host functions: memory.cpp, options.cpp and
// context.cpp. Not for the kit's or the tests' use.
//
// A context is touched by the thread that has made it current, one thread at
// a time; only its count of live handles and its misuse log are read from
// other threads (the process-wide totals), the count as a relaxed atomic and
// the log under the process lock.
#ifndef ZORA_HOST_CONTEXT_H
#define ZORA_HOST_CONTEXT_H

#include <atomic>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace host {

struct Slot {
    void* data = nullptr;  // never null while live, also for size 0
    uint32_t size = 0;
    uint32_t capacity = 0;  // bytes the heap block really has, at least size
    uint32_t locks = 0;
    uint32_t generation = 0;  // of the handle issued last for this slot
    bool live = false;
};

class Context {
public:
    // Makes nothing on the heap: the process's context is made on the first
    // host call, which may be a test's operator new asking its fault plan.
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // ---- the handle table (memory.cpp)
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;  // released slots, reused last-released first
    // Written by the owning thread only (load, add, store: no locked
    // instruction), read by any for the process's total.
    std::atomic<uint32_t> liveCount{0};
    uint32_t allocCalls = 0, reallocCalls = 0, lockCalls = 0;  // since MemReset
    uint64_t liveBytes = 0, peakBytes = 0;  // sizes of the live blocks, and their highest sum
    // One line per misuse. A list, so that a line handed out as a C string
    // stays where it is while lines are added; guarded by the process lock.
    std::list<std::string> misuse;

    // ---- the option store (options.cpp)
    std::optional<uint32_t> bufferKb;
    uint32_t optQueries = 0;

    void AddLive(int32_t n) {
        liveCount.store(liveCount.load(std::memory_order_relaxed) + static_cast<uint32_t>(n),
                        std::memory_order_relaxed);
    }
};

// The process's own context, current where no scope is.
Context& ProcessContext();

// The current context of this thread. Initial-exec: one load off the thread
// pointer on every host call, also in the shared kit, which needs a few bytes
// of the static TLS block that the C library keeps for libraries loaded later.
extern thread_local Context* tCurrent __attribute__((tls_model("initial-exec")));
inline Context& Current() {
    Context* c = tCurrent;
    return c != nullptr ? *c : ProcessContext();
}

// Appends a line to the context's misuse log under the process lock; a line
// that finds no memory is left out (the host functions throw nothing).
void LogMisuse(Context& c, std::string&& line) noexcept;

// The context's misuse log, copied or cleared under the process lock.
std::vector<std::string> MisuseOf(const Context& c);
void ClearMisuse(Context& c);

// Frees every live block of the context (MemReset, and a context freed).
// Returns how many there were.
uint32_t FreeLiveBlocks(Context& c);

}  // namespace host

#endif  // ZORA_HOST_CONTEXT_H
