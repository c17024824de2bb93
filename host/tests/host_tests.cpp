// SPDX-License-Identifier: MIT
// Tests of the host's building blocks: memory handles, the option store, IO
// objects. The trace lines are in trace_tests.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host.h"

namespace {

// The handle table, the misuse log and the fault plans are global. Resetting on both sides keeps a
// test from seeing what came before it and from leaving locked handles or armed plans behind.
class Memory : public ::testing::Test {
protected:
    void SetUp() override { host::MemReset(); }
    void TearDown() override { host::MemReset(); }
};

// Each misuse is logged once, does not abort, and leaves the table usable.
TEST_F(Memory, MisuseIsLoggedNeverFatal) {
    struct Case {
        const char* name;
        std::function<void()> act;
        // Only the start of the log line is compared, so the text after the prefix is free to
        // vary.
        const char* expectedPrefix;
    };
    const std::vector<Case> cases = {
        {"double free",
         [] {
             uintptr_t h = SYSNativeAlloc(8);
             SYSNativeFree(h);
             SYSNativeFree(h);
         },
         "free of freed handle"},
        {"lock after free",
         [] {
             uintptr_t h = SYSNativeAlloc(8);
             SYSNativeFree(h);
             // A refused lock gives null besides the log entry, so the caller never gets at the
             // old block.
             EXPECT_EQ(SYSNativeLock(h), nullptr);
         },
         "lock of freed handle"},
        {"lock of a handle never issued", [] { EXPECT_EQ(SYSNativeLock(0x7fffffff), nullptr); },
         "lock of unknown handle"},
        {"unlock without lock", [] { SYSNativeUnlock(SYSNativeAlloc(8)); },
         "unlock of unlocked handle"},
        {"unlock of handle 0", [] { SYSNativeUnlock(0); }, "unlock of unknown handle 0"},
        {"free while locked",
         [] {
             uintptr_t h = SYSNativeAlloc(8);
             SYSNativeLock(h);
             // The handle is still locked when the case ends; the reset before the next case
             // clears it away.
             SYSNativeFree(h);
         },
         "free of locked handle"},
        {"realloc while locked",
         [] {
             uintptr_t h = SYSNativeAlloc(8);
             SYSNativeLock(h);
             SYSNativeReAlloc(h, 16);
         },
         "realloc of locked handle"},
        {"lock of a freed handle whose block was reissued",
         [] {
             uintptr_t h = SYSNativeAlloc(8);
             SYSNativeFree(h);
             uintptr_t again = SYSNativeAlloc(8);  // may take the freed slot
             // Even when the slot is used again the new handle must have another value. That is
             // what lets the stale one be told from it below.
             EXPECT_NE(again, h);
             EXPECT_NE(SYSNativeLock(again), nullptr);
             SYSNativeUnlock(again);
             EXPECT_EQ(SYSNativeLock(h), nullptr);
         },
         "lock of freed handle"},
        {"free of a handle resized within its room",
         [] {
             uintptr_t h = SYSNativeAlloc(64);
             uintptr_t grown = SYSNativeReAlloc(h, 80);
             uintptr_t shrunk = SYSNativeReAlloc(grown, 16);  // within the room: the block stays put
             EXPECT_EQ(host::MemSizeOf(shrunk), 16u);
             // The block did not move on the second resize, yet that resize still retired the
             // handle. Freeing grown must therefore count as a double free and not release the
             // block that shrunk names.
             SYSNativeFree(grown);
         },
         "free of freed handle"},
        {"realloc of a freed handle",
         [] {
             uintptr_t h = SYSNativeAlloc(8);
             SYSNativeFree(h);
             EXPECT_EQ(SYSNativeReAlloc(h, 16), 0u);
         },
         "realloc of freed handle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is expected to log exactly one line, so the log has to start empty.
        host::MemReset();
        c.act();
        // Must stop the test on failure, since the next line reads element 0.
        ASSERT_EQ(host::MemMisuse().size(), 1u);
        // rfind with position 0 can only match at the very start, which makes this a prefix test.
        EXPECT_EQ(host::MemMisuse()[0].rfind(c.expectedPrefix, 0), 0u) << host::MemMisuse()[0];
    }
}

TEST_F(Memory, CorrectUseLogsNothingAndLeavesNothing) {
    uintptr_t a = SYSNativeAlloc(0);
    uintptr_t b = SYSNativeAlloc(100);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, a);
    void* pa = SYSNativeLock(a);
    EXPECT_NE(pa, nullptr);  // also for a zero-size block
    void* pb = SYSNativeLock(b);
    EXPECT_EQ(SYSNativeLock(b), pb);  // stable while locked, locks nest
    // Counts handles and not locks: b is locked twice but counts once.
    EXPECT_EQ(host::MemLockedHandles(), 2u);
    // Locks nest, so b needs one unlock for each of its two locks.
    SYSNativeUnlock(b);
    SYSNativeUnlock(b);
    SYSNativeUnlock(a);
    EXPECT_EQ(host::MemLiveHandles(), 2u);
    EXPECT_EQ(host::MemLockedHandles(), 0u);
    SYSNativeFree(a);
    SYSNativeFree(b);
    EXPECT_EQ(host::MemLiveHandles(), 0u);
    EXPECT_TRUE(host::MemMisuse().empty());
    EXPECT_EQ(host::MemAllocCalls(), 2u);
    // One lock of a and two of b.
    EXPECT_EQ(host::MemLockCalls(), 3u);
}

TEST_F(Memory, ReallocKeepsContentsAndRetiresTheOldHandle) {
    uintptr_t h = SYSNativeAlloc(16);
    auto* p = static_cast<uint8_t*>(SYSNativeLock(h));
    // Values start at 1 so that no expected byte is zero and lost contents can't pass for zeroed
    // memory.
    for (int i = 0; i < 16; ++i) p[i] = static_cast<uint8_t>(i + 1);
    // The lock has to go before the resize, because resizing a locked handle is logged as misuse.
    SYSNativeUnlock(h);

    uintptr_t grown = SYSNativeReAlloc(h, 4096);
    ASSERT_NE(grown, 0u);
    EXPECT_EQ(host::MemSizeOf(grown), 4096u);
    // Asking for the size of a retired handle gives 0 and logs nothing, as the empty misuse log
    // further down confirms.
    EXPECT_EQ(host::MemSizeOf(h), 0u);  // the old handle no longer names a block
    auto* q = static_cast<uint8_t*>(SYSNativeLock(grown));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], i + 1);
    SYSNativeUnlock(grown);

    uintptr_t shrunk = SYSNativeReAlloc(grown, 4);
    auto* r = static_cast<uint8_t*>(SYSNativeLock(shrunk));
    EXPECT_EQ(std::vector<uint8_t>(r, r + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    SYSNativeUnlock(shrunk);
    // Two resizes have made two new handles, but each one retired its predecessor.
    EXPECT_EQ(host::MemLiveHandles(), 1u);
    EXPECT_TRUE(host::MemMisuse().empty());

    SYSNativeLock(h);  // using the handle from before the resize is caught
    EXPECT_EQ(host::MemMisuse().size(), 1u);
}

// A plan fails exactly the n-th call of its site from now, once or from then
// on, and a failed call changes nothing.
TEST_F(Memory, FaultPlansHitTheNthCallOnceOrFromThenOn) {
    struct Case {
        const char* name;
        host::FaultSite site;
        std::function<bool(uintptr_t)> call;  // true when the call succeeded
    };
    const std::vector<Case> cases = {
        {"alloc", host::FaultSite::kAlloc, [](uintptr_t) { return SYSNativeAlloc(4) != 0; }},
        {"lock", host::FaultSite::kLock,
         [](uintptr_t h) {
             void* p = SYSNativeLock(h);
             // Unlocks only after a successful lock; an unlock after a failed one would itself be
             // logged as misuse.
             if (p) SYSNativeUnlock(h);
             return p != nullptr;
         }},
        {"realloc", host::FaultSite::kRealloc,
         [](uintptr_t h) {
             // Success retires h, which is why the loop below gives each call a handle of its own.
             if (SYSNativeReAlloc(h, 8) != 0) return true;
             EXPECT_EQ(host::MemSizeOf(h), 4u);  // a failed resize keeps the block
             return false;
         }},
    };
    for (const Case& c : cases) {
        for (const bool repeat : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (repeat ? " from then on" : " once"));
            host::MemReset();
            std::vector<uintptr_t> handles;
            // Six handles: the first is for the call made before the plan is armed, the other five
            // for the calls that are checked.
            for (int i = 0; i < 6; ++i) handles.push_back(SYSNativeAlloc(4));
            // If this call were counted, the fault would strike at handles[2] and not at
            // handles[3].
            c.call(handles[0]);  // plans count from arming on, not from reset
            host::FaultArm({c.site, 3, repeat});
            std::vector<bool> ok;
            for (int i = 1; i < 6; ++i) ok.push_back(c.call(handles[i]));
            // With a countdown of 3 the first two calls pass and the third fails. The last two
            // pass under a single fault and fail under a repeating one, which makes 1 or 3
            // strikes.
            EXPECT_EQ(ok, (std::vector<bool>{true, true, false, !repeat, !repeat}));
            EXPECT_EQ(host::FaultsStruck(c.site), repeat ? 3u : 1u);
            // A planned fault is not a mistake of the caller and must not show up in the misuse
            // log.
            EXPECT_TRUE(host::MemMisuse().empty());
        }
    }
    // Arming again replaces the plan, and a countdown of 0 disarms the site.
    host::MemReset();
    host::FaultArm({host::FaultSite::kAlloc, 1, true});
    host::FaultArm({host::FaultSite::kAlloc, 0, true});
    EXPECT_NE(SYSNativeAlloc(4), 0u);
    EXPECT_EQ(host::FaultsStruck(host::FaultSite::kAlloc), 0u);
}

TEST_F(Memory, ResetReleasesEverythingAndCancelsPlans) {
    // Left locked on purpose: the reset has to release locked handles as well.
    SYSNativeLock(SYSNativeAlloc(10));
    uintptr_t old = SYSNativeAlloc(10);
    host::FaultArm({host::FaultSite::kAlloc, 1, false});
    host::MemReset();
    EXPECT_EQ(host::MemLiveHandles(), 0u);
    // The plan armed above would have failed this very call, so its success shows that the reset
    // cancelled the plan.
    EXPECT_NE(SYSNativeAlloc(1), 0u);
    // The call counter starts over too; the two allocations before the reset are gone from it.
    EXPECT_EQ(host::MemAllocCalls(), 1u);
    SYSNativeFree(old);  // a handle of the earlier epoch is not reissued
    EXPECT_EQ(host::MemMisuse().size(), 1u);
}

TEST(Options, BufferSizeIsAnsweredOnlyWhenSet) {
    uint8_t answer[16];
    // Goes in as the room in answer and comes back as the length written, so it is set to 16 again
    // before each further question.
    uint32_t size = 16;
    host::OptSetBufferKb(std::nullopt);
    EXPECT_NE(UTGetGlobalOption(ZORA_OPTION_BUFFER_KB, answer, &size), 0);

    host::OptSetBufferKb(64);
    size = 16;
    ASSERT_EQ(UTGetGlobalOption(ZORA_OPTION_BUFFER_KB, answer, &size), 0);
    uint32_t kb = 0;
    std::memcpy(&kb, answer, 4);
    EXPECT_EQ(kb, 64u);
    EXPECT_EQ(size, 4u);

    size = 16;
    EXPECT_NE(UTGetGlobalOption(111, answer, &size), 0);
    EXPECT_EQ(host::OptQueries(), 2u);
    // The option is global; this leaves it unset for whatever runs next in the process.
    host::OptSetBufferKb(std::nullopt);
}

// ---- IO objects ------------------------------------------------------------

std::vector<uint8_t> Bytes(size_t n) {
    // The factor 7 is odd, so the values do not repeat within 256 bytes and a read from the wrong
    // place shows. Ten bytes run 1, 8, 15 up to 64.
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

// Runs the same checks on an object over memory and over a file.
class Io : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        data_ = Bytes(10);
        if (GetParam()) {
            // mkstemp writes the chosen name over the six X characters, so this has to be a
            // writable array and not a pointer to a literal.
            char name[] = "/tmp/host_io_XXXXXX";
            const int fd = mkstemp(name);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, data_.data(), data_.size()), 10);
            close(fd);
            // Stored before the file is opened through the host, so TearDown removes the file even
            // when that open fails.
            path_ = name;
            std::string error;
            io_ = host::IoFromFile(path_, true, &error);
            ASSERT_NE(io_, nullptr) << error;
        } else {
            io_ = host::IoFromMemory(data_);
        }
    }
    void TearDown() override {
        host::IoDestroy(io_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    // The entries take the HostIo itself as their first argument, so calls read H()->read(H(),
    // ...).
    HostIo* H() { return &io_->io; }
    std::vector<uint8_t> data_;
    std::string path_;
    host::IoObject* io_ = nullptr;
};

TEST_P(Io, ReadsInPiecesThenDeliversNothing) {
    std::vector<uint8_t> got;
    uint8_t buf[4];
    std::vector<uint32_t> counts;
    for (int i = 0; i < 4; ++i) {
        // Starts at 99 so that a read which delivers nothing is seen to write its count.
        uint32_t n = 99;
        ASSERT_EQ(H()->read(H(), buf, 4, &n), 0);
        counts.push_back(n);
        got.insert(got.end(), buf, buf + n);
    }
    // Ten bytes in pieces of four. The end is not an error: the last read succeeds with 0 and
    // still counts as a read.
    EXPECT_EQ(counts, (std::vector<uint32_t>{4, 4, 2, 0}));
    EXPECT_EQ(got, data_);
    EXPECT_EQ(io_->reads, 4u);
    EXPECT_EQ(host::IoPosition(io_), 10u);
}

TEST_P(Io, SeekAndTell) {
    struct Case {
        uint32_t whence;
        int32_t offset;
        int32_t result;
        uint32_t position;  // after the seek, starting from position 4
    };
    // Whence 0 counts from the start, 1 from the current position and 2 from the end. From
    // position 4, an offset of -5 would land at -1, so it is refused and the position stays 4.
    // Going past the end is allowed: 5 beyond the ten bytes gives 15.
    const Case cases[] = {
        {0, 0, 0, 0},   {0, 7, 0, 7},  {1, 3, 0, 7},       {1, -4, 0, 0},
        {1, -5, -1, 4}, {2, 0, 0, 10}, {2, -3, 0, 7},      {2, 5, 0, 15},
        {0, -1, -1, 4}, {3, 0, -1, 4}, {0, 1000, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "whence " << c.whence << " offset " << c.offset);
        // Brings every case back to position 4, so the cases do not depend on their order.
        ASSERT_EQ(H()->seek(H(), 0, 4), 0);
        EXPECT_EQ(H()->seek(H(), c.whence, c.offset), c.result);
        uint32_t pos = 0;
        EXPECT_EQ(H()->tell(H(), &pos), 0);
        EXPECT_EQ(pos, c.position);
        int64_t pos64 = 0;
        EXPECT_EQ(H()->tell64(H(), &pos64), 0);
        EXPECT_EQ(pos64, c.position);
    }
    // Beyond the end a read succeeds with nothing.
    ASSERT_EQ(H()->seek64(H(), 0, 12), 0);
    uint8_t b;
    uint32_t n = 7;
    EXPECT_EQ(H()->read(H(), &b, 1, &n), 0);
    EXPECT_EQ(n, 0u);
    // A 64-bit seek lands where a 32-bit read continues.
    ASSERT_EQ(H()->seek64(H(), 0, 9), 0);
    EXPECT_EQ(H()->read(H(), &b, 1, &n), 0);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(b, data_[9]);
}

TEST_P(Io, FaultPlansCountReadsAndBothSeekEntries) {
    uint8_t buf[2];
    uint32_t n = 0;
    host::FaultArm({host::FaultSite::kRead, 2, false});
    EXPECT_EQ(H()->read(H(), buf, 2, &n), 0);
    EXPECT_NE(H()->read(H(), buf, 2, &n), 0);
    // The count still held 2 from the first read; a failed read has to clear it.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(host::IoPosition(io_), 2u);  // the failed read moved nothing
    EXPECT_EQ(H()->read(H(), buf, 2, &n), 0);
    // The third read goes on at offset 2, exactly where the failed one would have.
    EXPECT_EQ(buf[0], data_[2]);

    host::FaultArm({host::FaultSite::kSeek, 2, false});
    EXPECT_EQ(H()->seek(H(), 0, 1), 0);
    EXPECT_NE(H()->seek64(H(), 0, 5), 0);  // the second seek, through the 64-bit entry
    EXPECT_EQ(host::IoPosition(io_), 1u);
    EXPECT_EQ(H()->seek(H(), 0, 5), 0);
    // Calls are counted whether they succeed or not: the failed 64-bit seek is the single one in
    // seek64s.
    EXPECT_EQ(io_->seeks, 2u);
    EXPECT_EQ(io_->seek64s, 1u);

    // From then on: the file is gone for good, until the site is disarmed.
    host::FaultArm({host::FaultSite::kRead, 1, true});
    for (int i = 0; i < 3; ++i) EXPECT_NE(H()->read(H(), buf, 2, &n), 0);
    // The strike of the earlier read plan is not included, because arming a site starts its count
    // again.
    EXPECT_EQ(host::FaultsStruck(host::FaultSite::kRead), 3u);
    // Without this the repeating plan would stay armed for the rest of the process.
    host::FaultDisarmAll();
    EXPECT_EQ(H()->read(H(), buf, 2, &n), 0);
    EXPECT_EQ(n, 2u);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, Io, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "File" : "Memory";
                         });

TEST(IoObjects, LargeOffsetEntriesCanBeWithheld) {
    const std::vector<uint8_t> data = Bytes(4);
    for (bool offer : {true, false}) {
        SCOPED_TRACE(offer);
        host::IoObject* o = host::IoFromMemory(data, offer);
        EXPECT_EQ(o->io.seek64 != nullptr, offer);
        EXPECT_EQ(o->io.tell64 != nullptr, offer);
        // The answer about large offsets must agree with the entries offered, whichever of the two
        // a module goes by.
        EXPECT_EQ(o->io.getInfo(&o->io, ZORA_IO_INFO_LARGE_OFFSETS, 0), offer ? 0 : -1);
        EXPECT_NE(o->io.getInfo(&o->io, 23, 0), 0);
        EXPECT_EQ(o->io.slot2, nullptr);
        EXPECT_EQ(o->io.slot6, nullptr);
        EXPECT_EQ(o->io.close(&o->io), 0);
        // Both questions count, the one that was refused as well.
        EXPECT_EQ(o->getInfos, 2u);
        // close does not release the object, so it still has to be destroyed.
        host::IoDestroy(o);
    }
}

TEST(IoObjects, MissingFileGivesTheReason) {
    std::string error;
    EXPECT_EQ(host::IoFromFile("/nonexistent/dir/x.emf", true, &error), nullptr);
    EXPECT_EQ(error, "No such file or directory");
    // On Linux a directory can be opened for reading, so a check of the open call alone would not
    // catch this one.
    EXPECT_EQ(host::IoFromFile("/tmp", true, &error), nullptr);
    EXPECT_EQ(error, "Is a directory");
}

}  // namespace
