// SPDX-License-Identifier: MIT
// context.cpp: the host contexts (host.h): which one is current in a thread,
// the process's own, and the process-wide totals over all of them.
//
// The registry lists the contexts alive and keeps what freed ones left: the
// count of their blocks that were never given back, and their misuse logs
// (kept whole, so that a line handed out by HostMisuse stays valid). One
// mutex guards it and every misuse log; the host functions take it only to
// log a misuse, which a correct module never causes.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>

#include "context.h"

namespace host {

thread_local Context* tCurrent __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

struct Registry {
    std::mutex lock;
    std::vector<Context*> alive;  // in the order they were made
    uint32_t leftByFreed = 0;     // blocks freed contexts still held
    std::vector<std::unique_ptr<std::list<std::string>>> freedLogs;
};

// Made on first use and never destroyed: a context freed by a static
// object's destructor at exit still finds it.
Registry& Reg() {
    static auto* registry = new Registry();
    return *registry;
}

}  // namespace

// Placed in static storage and never destroyed: making it calls no operator
// new (see Context()), and a host call from a static object's destructor at
// exit still finds it.
Context& ProcessContext() {
    alignas(Context) static unsigned char room[sizeof(Context)];
    static Context* process = new (room) Context();
    return *process;
}

void LogMisuse(Context& c, std::string&& line) noexcept {
    std::lock_guard<std::mutex> hold(Reg().lock);
    try {
        c.misuse.push_back(std::move(line));
    } catch (...) {
    }
}

std::vector<std::string> MisuseOf(const Context& c) {
    std::lock_guard<std::mutex> hold(Reg().lock);
    return std::vector<std::string>(c.misuse.begin(), c.misuse.end());
}

const char* MemMisuseLine(uint32_t index) {
    const Context& c = Current();
    std::lock_guard<std::mutex> hold(Reg().lock);
    if (index >= c.misuse.size()) return "";
    auto it = c.misuse.begin();
    std::advance(it, index);
    return it->c_str();
}

void ClearMisuse(Context& c) {
    std::lock_guard<std::mutex> hold(Reg().lock);
    c.misuse.clear();
}

Context* ContextNew() {
    try {
        auto c = std::make_unique<Context>();
        Registry& r = Reg();
        std::lock_guard<std::mutex> hold(r.lock);
        r.alive.push_back(c.get());
        return c.release();
    } catch (...) {
        return nullptr;
    }
}

// What was left is counted as left behind, as if the blocks were still there;
// the log goes on as the freed contexts' part of the process's log.
void ContextFree(Context* c) {
    if (c == nullptr || c == &ProcessContext()) return;
    if (tCurrent == c) tCurrent = nullptr;
    const uint32_t left = FreeLiveBlocks(*c);
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> hold(r.lock);
        r.alive.erase(std::find(r.alive.begin(), r.alive.end(), c));
        r.leftByFreed += left;
        if (!c->misuse.empty()) {
            try {
                r.freedLogs.push_back(std::make_unique<std::list<std::string>>(std::move(c->misuse)));
            } catch (...) {  // no memory to keep it: the count of lines goes down
            }
        }
    }
    delete c;
}

ContextScope::ContextScope(Context* c) : saved_(tCurrent), set_(c != nullptr) {
    if (set_) tCurrent = c;
}
ContextScope::~ContextScope() {
    if (set_) tCurrent = saved_;
}

uint32_t HostLiveHandles() {
    Registry& r = Reg();
    const Context& process = ProcessContext();
    std::lock_guard<std::mutex> hold(r.lock);
    uint32_t n = r.leftByFreed + process.liveCount.load(std::memory_order_relaxed);
    for (const Context* c : r.alive) n += c->liveCount.load(std::memory_order_relaxed);
    return n;
}

namespace {

// Calls f on each log of the process, the process context's, the freed
// contexts' and the living ones', while the
// lock is held; stops when f returns true.
template <class F>
void EachLog(F f) {
    Registry& r = Reg();
    const Context& process = ProcessContext();
    std::lock_guard<std::mutex> hold(r.lock);
    if (f(process.misuse)) return;
    for (const auto& log : r.freedLogs)
        if (f(*log)) return;
    for (const Context* c : r.alive)
        if (f(c->misuse)) return;
}

}  // namespace

uint32_t HostMisuseCount() {
    size_t n = 0;
    EachLog([&](const std::list<std::string>& log) {
        n += log.size();
        return false;
    });
    return static_cast<uint32_t>(n);
}

const char* HostMisuse(uint32_t index) {
    const char* line = "";
    size_t skip = index;
    EachLog([&](const std::list<std::string>& log) {
        if (skip < log.size()) {
            line = std::next(log.begin(), static_cast<std::ptrdiff_t>(skip))->c_str();
            return true;
        }
        skip -= log.size();
        return false;
    });
    return line;
}

}  // namespace host
