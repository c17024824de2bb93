// SPDX-License-Identifier: MIT
// stream_test.cpp: the buffered stream and the readers, driven directly with
// buffers of chosen sizes so every refill and seek boundary is reachable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/state.h"
#include "harness.h"
#include "input/readers.h"
#include "input/stream.h"
#include "emf_writer.h"

namespace {

using namespace zora;

// A stream over a memory IO object with a buffer of `capacity` bytes, and a
// block whose SoFail is recorded.
struct Fixture {
    // Opens the stream through the module, then swaps its buffer for one of the chosen size. This
    // has to happen before the first read, while nothing is buffered, and the new buffer comes
    // from malloc to match the free of the old one.
    explicit Fixture(std::vector<uint8_t> bytes, uint32_t capacity, bool offer64 = true) {
        io = host::IoFromMemory(bytes, offer64);
        block = static_cast<ProcBlock*>(zt::TheModule().VwAllocProc());
        void* s = nullptr;
        zt::TheModule().VwLocalUp(&io->io, &s, block);
        stream = static_cast<InStream*>(s);
        std::free(stream->buffer);
        stream->buffer = static_cast<uint8_t*>(std::malloc(capacity));
        stream->capacity = capacity;
        rec.Install(zt::TheModule(), block);
        // EmfReadU16 and EmfReadU32 are given the block, not the stream, and so find their input
        // here.
        block->state.inStream = stream;
    }
    // Takes the stream down while the block and the IO object it was opened with still exist; the
    // IO object goes last.
    ~Fixture() {
        HostIo* back;
        zt::TheModule().VwLocalDown(stream, &back);
        zt::TheModule().VwFreeProc(block);
        host::IoDestroy(io);
    }
    int Fails() const { return static_cast<int>(rec.Of(ZORA_ID_SoFail).size()); }

    host::IoObject* io;
    ProcBlock* block;
    InStream* stream;
    host::Recorder rec;
};

TEST(Stream, RefillsDeliverTheBufferThenEndOfData) {
    Fixture f({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4);
    std::vector<uint32_t> fills;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(EmfReadByte(f.stream), i);
        // Right after a refill and one read, left is one less than filled, so this notes each
        // refill once. Ten bytes through a buffer of 4 refill at bytes 0, 4 and 8, with 4, 4 and 2
        // bytes.
        if (f.stream->left == static_cast<int32_t>(f.stream->filled) - 1) fills.push_back(f.stream->filled);
    }
    EXPECT_EQ(fills, (std::vector<uint32_t>{4, 4, 2}));
    EXPECT_EQ(EmfReadByte(f.stream), -1);
    // The refill at the end got nothing, so the buffer is empty while the position stays at 10.
    EXPECT_EQ(f.stream->filled, 0u);
    EXPECT_EQ(EmfTell(f.stream), 10u);
    EXPECT_EQ(EmfReadByte(f.stream), -1) << "still at the end, and not stuck in an error";
    EXPECT_EQ(EmfTell(f.stream), 10u);
}

TEST(Stream, ReadersReportEachMissingByte) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool wide;
        uint32_t expect;  // as u32 (U16 results sign-extended)
        int fails;
    };
    // A missing byte counts as 0xFF and causes one failure. With only 0x34 left, a u16 becomes
    // 0xFF34, sign-extended to 0xFFFFFF34, which is 0x34 - 256 = -204. A u32 with two bytes left
    // becomes 0xFFFF1234 with two failures.
    const Case cases[] = {
        {"u16 whole", {0x34, 0x12}, false, 0x1234, 0},
        {"u16 with one byte left: b0 - 256", {0x34}, false, uint32_t(0x34 - 256), 1},
        {"u16 with nothing left", {}, false, 0xFFFFFFFFu, 2},
        {"u32 whole", {1, 2, 3, 4}, true, 0x04030201u, 0},
        {"u32 two bytes before the end", {0x34, 0x12}, true, 0xFFFF1234u, 2},
        {"u32 three bytes", {1, 2, 3}, true, 0xFF030201u, 1},
        {"u32 nothing", {}, true, 0xFFFFFFFFu, 4},
    };
    for (const Case& c : cases) {
        // A buffer of 1 refills for every byte and one of 4096 holds the whole input; neither the
        // value nor the number of failures may depend on it.
        for (uint32_t capacity : {1u, 2u, 3u, 4096u}) {
            Fixture f(c.bytes, capacity);
            const uint32_t v = c.wide ? EmfReadU32(*f.block) : static_cast<uint32_t>(EmfReadU16(*f.block));
            EXPECT_EQ(v, c.expect) << c.what << ", buffer " << capacity;
            EXPECT_EQ(f.Fails(), c.fails) << c.what << ", buffer " << capacity;
        }
    }
}

TEST(Stream, ReadersAcrossRefillBoundaries) {
    std::vector<uint8_t> bytes;
    // Multiplying by 7 keeps all 64 values distinct, so a byte that is skipped, repeated or
    // swapped at a refill changes the result.
    for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    for (uint32_t capacity : {1u, 3u, 5u, 7u, 64u}) {
        Fixture f(bytes, capacity);
        // Reading two bytes first puts the 32-bit reads at offsets 2, 6, 10 and so on, and with
        // buffers of 3, 5 and 7 the refills fall at varying places inside a value.
        EXPECT_EQ(EmfReadU16(*f.block) & 0xFFFF, bytes[0] | bytes[1] << 8);
        for (size_t at = 2; at + 4 <= bytes.size(); at += 4) {
            const uint32_t expect = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
            ASSERT_EQ(EmfReadU32(*f.block), expect) << "capacity " << capacity << " at " << at;
        }
        EXPECT_EQ(f.Fails(), 0);
    }
}

TEST(Stream, SeeksInsideTheBufferCostNoHostCall) {
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    Fixture f(bytes, 16);
    EXPECT_EQ(EmfReadU32(*f.block), 0x03020100u);
    EXPECT_EQ(EmfReadU32(*f.block), 0x07060504u);
    // Taken after the first refill, when the buffer holds bytes 0 to 15 and the position is 8. The
    // seeks to 0 and to 15, the last buffered byte, must leave both counts unchanged.
    const uint32_t seeks = f.io->seeks + f.io->seek64s, reads = f.io->reads;
    EXPECT_EQ(EmfSeek(f.stream, -8, kSeekCur), 0);
    EXPECT_EQ(EmfTell(f.stream), 0u);
    EXPECT_EQ(EmfReadByte(f.stream), 0);
    EXPECT_EQ(EmfSeek(f.stream, 15, kSeekSet), 0);
    EXPECT_EQ(EmfReadByte(f.stream), 15);
    EXPECT_EQ(f.io->seeks + f.io->seek64s, seeks);
    EXPECT_EQ(f.io->reads, reads);

    // Exactly base + filled is outside: one host seek, and the refill that
    // follows finds the host where it should be and reads without seeking.
    EXPECT_EQ(EmfSeek(f.stream, 16, kSeekSet), 0);
    EXPECT_EQ(f.io->seeks + f.io->seek64s, seeks + 1);
    // The seek drops the buffered bytes, so the next read has to refill, which costs the one extra
    // host read counted below.
    EXPECT_EQ(f.stream->filled, 0u);
    EXPECT_EQ(EmfReadByte(f.stream), 16);
    EXPECT_EQ(f.io->seeks + f.io->seek64s, seeks + 1);
    EXPECT_EQ(f.io->reads, reads + 1);
}

// The seek asks the host for its end position, 37 here, and continues from that as an absolute
// target.
TEST(Stream, SeekFromTheEndAsksTheHost) {
    Fixture f(std::vector<uint8_t>(37, 1), 8);
    const uint32_t seeks = f.io->seeks, tells = f.io->tells;
    EXPECT_EQ(EmfSeek(f.stream, 0, kSeekEnd), 0);
    EXPECT_EQ(f.io->seeks, seeks + 2) << "the host's seek from the end, then a seek to the target";
    EXPECT_EQ(f.io->tells, tells + 1);
    EXPECT_EQ(EmfTell(f.stream), 37u);
    EXPECT_EQ(EmfReadByte(f.stream), -1);
}

TEST(Stream, RefillPutsAMovedHostBackInPlace) {
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    for (bool offer64 : {true, false}) {
        Fixture f(bytes, 8, offer64);
        // Eight reads use up the buffer of 8 without starting another refill, so the host stands
        // at 8 until it is moved.
        for (int i = 0; i < 8; ++i) EmfReadByte(f.stream);
        // Someone else moves the host object (a sub-stream read, say).
        f.io->io.seek(&f.io->io, 0, 40);
        // Each byte equals its own offset: 8 means the refill first took the host back to 8, while
        // 40 would mean it read from where the host had been left.
        EXPECT_EQ(EmfReadByte(f.stream), 8) << "offer64 " << offer64;
        EXPECT_EQ(f.io->seek64s > 0, offer64) << "the 64-bit entries are used only when offered";
    }
}

TEST(Stream, HostFailuresReadAsEndOfDataAndAreNotSticky) {
    Fixture f(std::vector<uint8_t>(32, 9), 8);
    host::FaultArm({host::FaultSite::kRead, 1, false});
    EXPECT_EQ(EmfReadByte(f.stream), -1);
    // The failed refill does not advance the position, so the next read still delivers the first
    // byte.
    EXPECT_EQ(EmfTell(f.stream), 0u);
    EXPECT_EQ(EmfReadByte(f.stream), 9) << "the next read asks the host again";

    // A failed host seek leaves the stream at the target as far as it knows.
    host::FaultArm({host::FaultSite::kSeek, 1, false});
    // The seek reports the failure but still records 20 as the position, and the next refill is
    // what brings the host there. All bytes are 9, so it is the tell of 21 that shows where the
    // read took place.
    EXPECT_EQ(EmfSeek(f.stream, 20, kSeekSet), -1);
    EXPECT_EQ(EmfTell(f.stream), 20u);
    EXPECT_EQ(EmfReadByte(f.stream), 9);
    EXPECT_EQ(EmfTell(f.stream), 21u);
}

TEST(Stream, BufferSizeFromTheHostOption) {
    struct Case {
        std::optional<uint32_t> kb;
        uint32_t capacity;
    };
    // An answer of 0, or one that wraps to 0 bytes, falls back to the default.
    for (const Case& c : {Case{64, 65536}, Case{std::nullopt, 2048}, Case{1, 1024}, Case{0, 2048},
                          Case{4194304, 2048}}) {
        // Set before VwLocalUp, because the capacity is checked as the opened stream reports it.
        host::OptSetBufferKb(c.kb);
        host::IoObject* io = host::IoFromMemory({});
        auto* block = static_cast<ProcBlock*>(zt::TheModule().VwAllocProc());
        void* s = nullptr;
        zt::TheModule().VwLocalUp(&io->io, &s, block);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(static_cast<InStream*>(s)->capacity, c.capacity);
        HostIo* back;
        zt::TheModule().VwLocalDown(s, &back);
        zt::TheModule().VwFreeProc(block);
        host::IoDestroy(io);
    }
    // The option outlives this test, so it is cleared to give later streams the default size
    // again.
    host::OptSetBufferKb(std::nullopt);
}

TEST(Open, ObjectTableRequestsEightBytesPerEntry) {
    // A header with 0 handles still gets a table of 1024 bytes, which is 128 entries; 2 handles
    // give 16 bytes, and 0xFFFF gives 65535 * 8 = 524280.
    for (const auto& [nHandles, bytes] : {std::pair<uint16_t, uint32_t>{0, 1024}, {2, 16}, {0xFFFF, 524280}}) {
        emfw::HeaderLayout layout;
        layout.nHandles = nHandles;
        zt::Doc d(emfw::Writer().Header(layout).Eof().Bytes());
        // The document is opened but never started, so the values below are those in place before
        // playback. They are the same for every table size.
        ASSERT_EQ(d.Open(), 0);
        const auto& st = static_cast<ProcBlock*>(d.block)->state;
        EXPECT_EQ(host::MemSizeOf(st.objectTable), bytes);
        EXPECT_EQ(st.objectCount * 8, bytes);
        // Starting values of the drawing state.
        EXPECT_EQ(st.r.dcLevel, 1);
        EXPECT_EQ(st.r.mapMode, 1);
        EXPECT_EQ(st.r.rop2, 13);
        EXPECT_EQ(st.r.windowExt.x, 100);  // the writer's default frame in pixels
        EXPECT_EQ(st.r.viewportExt.y, 100);
        EXPECT_EQ(st.r.worldXform.flags, 1u);
        EXPECT_EQ(st.r.mapXform.scaleX, 0x00010001u);
        EXPECT_EQ(st.r.mapXform.cross1, 1u);
    }
}

}  // namespace
