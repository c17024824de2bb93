// SPDX-License-Identifier: MIT
// Host contexts: documents driven on several threads at once each keep their
// own handle table, misuse log and option answer, the process's totals add
// them up (and keep what freed contexts left), and a thread's fault plans
// strike only that thread's calls.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "zorez_ora.h"

namespace {

std::optional<uint32_t> BufferAnswer() {
    uint32_t kb = 0, size = sizeof kb;
    if (UTGetGlobalOption(ZORA_OPTION_BUFFER_KB, &kb, &size) != 0) return std::nullopt;
    return kb;
}

// A busy document: grows, locks and frees blocks, as the module's tables do,
// and leaves `leak` blocks behind and `misuse` double frees in its log.
void Churn(host::Context* c, uint32_t seed, uint32_t leak, uint32_t misuse) {
    host::ContextScope scope(c);
    std::vector<uintptr_t> held;
    for (uint32_t i = 0; i < 4000; ++i) {
        uintptr_t h = SYSNativeAlloc(16 + (seed + i) % 64);
        ASSERT_NE(h, 0u);
        auto* p = static_cast<uint8_t*>(SYSNativeLock(h));
        ASSERT_NE(p, nullptr);
        p[0] = static_cast<uint8_t>(seed);
        SYSNativeUnlock(h);
        h = SYSNativeReAlloc(h, 200 + i % 300);
        ASSERT_NE(h, 0u);
        held.push_back(h);
        if (held.size() > 50) {
            SYSNativeFree(held.front());
            held.erase(held.begin());
        }
    }
    while (held.size() > leak) {
        SYSNativeFree(held.back());
        held.pop_back();
    }
    for (uint32_t k = 0; k < misuse; ++k) {
        const uintptr_t h = SYSNativeAlloc(8);
        SYSNativeFree(h);
        SYSNativeFree(h);
    }
}

TEST(Contexts, DocumentsOnThreadsKeepTheirOwnAccountsAndTheProcessAddsThemUp) {
    const uint32_t liveBefore = host::HostLiveHandles();
    const uint32_t misuseBefore = host::HostMisuseCount();
    struct Doc {
        uint32_t leak, misuse;
        host::Context* ctx = nullptr;
    } docs[] = {{0, 0}, {3, 0}, {0, 2}, {1, 1}, {0, 0}, {5, 0}, {0, 0}, {2, 3}};
    for (Doc& d : docs) ASSERT_NE(d.ctx = host::ContextNew(), nullptr);
    std::vector<std::thread> threads;
    for (uint32_t k = 0; k < std::size(docs); ++k)
        threads.emplace_back(Churn, docs[k].ctx, k, docs[k].leak, docs[k].misuse);
    for (std::thread& t : threads) t.join();

    uint32_t leaks = 0, misuse = 0;
    for (const Doc& d : docs) {
        host::ContextScope scope(d.ctx);
        EXPECT_EQ(host::MemLiveHandles(), d.leak);
        const std::vector<std::string> log = host::MemMisuse();
        ASSERT_EQ(log.size(), d.misuse);
        for (const std::string& line : log) EXPECT_EQ(line.rfind("free of freed handle ", 0), 0u) << line;
        EXPECT_EQ(host::MemLockedHandles(), 0u);
        leaks += d.leak;
        misuse += d.misuse;
    }
    EXPECT_EQ(host::MemLiveHandles(), 0u) << "the process's own context saw none of it";
    EXPECT_EQ(host::HostLiveHandles(), liveBefore + leaks);
    EXPECT_EQ(host::HostMisuseCount(), misuseBefore + misuse);

    // Freed, a context's leaks are given back to the heap and still counted;
    // its lines stay where they were handed out.
    const char* first = host::HostMisuse(misuseBefore);
    const std::string firstText = first;
    for (Doc& d : docs) host::ContextFree(d.ctx);
    EXPECT_EQ(host::HostLiveHandles(), liveBefore + leaks);
    EXPECT_EQ(host::HostMisuseCount(), misuseBefore + misuse);
    EXPECT_EQ(std::string(first), firstText);
    EXPECT_STREQ(host::HostMisuse(host::HostMisuseCount()), "");
}

TEST(Contexts, AHandleOfOneContextIsUnknownInAnother) {
    host::Context* a = host::ContextNew();
    host::Context* b = host::ContextNew();
    uintptr_t h = 0;
    {
        host::ContextScope scope(a);
        h = SYSNativeAlloc(4);
    }
    {
        host::ContextScope scope(b);
        // b's table is empty: the handle names no slot of it.
        SYSNativeFree(h);
        ASSERT_EQ(host::MemMisuse().size(), 1u);
        EXPECT_EQ(host::MemMisuse()[0], "free of unknown handle " + std::to_string(h));
    }
    {
        host::ContextScope scope(a);
        EXPECT_EQ(host::MemLiveHandles(), 1u);
        EXPECT_EQ(host::MemSizeOf(h), 4u);
        SYSNativeFree(h);
        EXPECT_TRUE(host::MemMisuse().empty());
    }
    host::ContextFree(a);
    host::ContextFree(b);
}

TEST(Contexts, EachContextAnswersItsOwnBufferAndScopesNest) {
    host::Context* a = host::ContextNew();
    host::Context* b = host::ContextNew();
    host::OptSetBufferKb(std::nullopt);
    {
        host::ContextScope sa(a);
        host::OptSetBufferKb(8);
        {
            host::ContextScope sb(b);
            host::OptSetBufferKb(256);
            EXPECT_EQ(BufferAnswer(), 256u);
            {
                host::ContextScope none(nullptr);  // changes nothing
                EXPECT_EQ(BufferAnswer(), 256u);
            }
        }
        EXPECT_EQ(BufferAnswer(), 8u) << "b's scope gave a back";
        EXPECT_EQ(host::OptQueries(), 1u);
    }
    EXPECT_EQ(BufferAnswer(), std::nullopt) << "the process's own store";
    // On threads at once, each of its own.
    std::optional<uint32_t> seen[2];
    std::thread ta([&] {
        host::ContextScope s(a);
        for (int i = 0; i < 1000; ++i) seen[0] = BufferAnswer();
    });
    std::thread tb([&] {
        host::ContextScope s(b);
        for (int i = 0; i < 1000; ++i) seen[1] = BufferAnswer();
    });
    ta.join();
    tb.join();
    EXPECT_EQ(seen[0], 8u);
    EXPECT_EQ(seen[1], 256u);
    host::ContextFree(a);
    host::ContextFree(b);
}

TEST(Contexts, AThreadsFaultPlanStrikesOnlyThatThread) {
    host::Context* a = host::ContextNew();
    host::Context* b = host::ContextNew();
    host::FaultArm({host::FaultSite::kAlloc, 1, true});
    uintptr_t other = 0;
    std::thread t([&] {
        host::ContextScope s(b);
        other = SYSNativeAlloc(4);
        SYSNativeFree(other);
    });
    t.join();
    EXPECT_NE(other, 0u) << "the other thread's allocations are not failed";
    {
        host::ContextScope s(a);
        EXPECT_EQ(SYSNativeAlloc(4), 0u) << "this thread's are, in any context";
        EXPECT_EQ(host::MemLiveHandles(), 0u);
    }
    EXPECT_EQ(host::FaultsStruck(host::FaultSite::kAlloc), 1u);
    host::FaultDisarmAll();
    host::ContextFree(a);
    host::ContextFree(b);
}

}  // namespace
