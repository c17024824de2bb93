// SPDX-License-Identifier: MIT
// heap_test.cpp: the module's own process-heap blocks failing one at a time.
//
// The stream and its buffer are the module's only process-heap memory a host
// relies on; the object index and the creation memo are memos beside the
// object table, so losing either may cost time but never changes a byte of
// output.
#include <gtest/gtest.h>

#include <optional>

#include "emf_writer.h"
#include "frame/state.h"
#include "graphics/object_index.h"
#include "harness.h"
#include "heap_fail.h"

namespace {

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Writer;

// Forty pens and brushes under distinct handles (the index grows past its
// first size), selected from far behind through a 1 KB buffer.
std::vector<uint8_t> ManyObjects() {
    emfw::HeaderLayout layout;
    layout.nHandles = 100;
    Writer w;
    w.Header(layout);
    for (uint32_t h = 1; h <= 40; ++h) {
        if (h % 2 != 0) w.CreatePen(h, h % 5, int32_t(h), 0x00010203u * h);
        else w.CreateBrush(h, h % 3, 0x00030201u * h, h % 6);
    }
    for (int round = 0; round < 3; ++round) {
        w.GdiComment(1600);
        for (uint32_t h = 40; h >= 1; --h) w.SelectObject(h).LineTo(int32_t(h), round);
    }
    w.Eof();
    return w.Bytes();
}

Lines Play(const std::vector<uint8_t>& bytes, std::optional<size_t> failing = {}, uint32_t nth = 1,
           bool fromThenOn = false) {
    host::OptSetBufferKb(1);
    zt::Doc d(bytes);
    d.Start();
    if (failing) (fromThenOn ? zt::FailHeapBlockFrom : zt::FailHeapBlock)(*failing, nth);
    d.ReadAll();
    EXPECT_EQ(zt::HeapPlansLeft(), 0u) << "the planned block was asked for";
    zt::ClearHeapPlans();
    host::OptSetBufferKb(std::nullopt);
    return d.Lines();
}

TEST(ProcessHeap, MemosTheHeapCannotHoldChangeNothing) {
    const auto bytes = ManyObjects();
    const Lines plain = Play(bytes);
    struct Case {
        const char* what;
        size_t bytes;
        uint32_t nth;
    };
    const Case cases[] = {
        {"the object index", 64 * 2 * sizeof(uint32_t), 1},
        {"the object index grown", 128 * 2 * sizeof(uint32_t), 1},
        {"the creation memo", kCreationSlots * sizeof(CreationSlot), 1},
    };
    // Each block failing once, and failing from then on: a memo the heap
    // never gives is done without for the rest of the document.
    for (const Case& c : cases) {
        for (const bool fromThenOn : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fromThenOn ? " from then on" : " once"));
            host::MemReset();
            EXPECT_EQ(Play(bytes, c.bytes, c.nth, fromThenOn), plain);
            EXPECT_EQ(host::MemLiveHandles(), 0u);
            EXPECT_TRUE(host::MemMisuse().empty());
        }
    }
}

// Without its stream or buffer a block has no stream: the host is told by a
// null stream, and taking it down again is harmless.
TEST(ProcessHeap, StreamOrBufferMissing) {
    const host::Module& m = zt::TheModule();
    for (const size_t bytes : {sizeof(InStream), size_t{2048}}) {
        host::MemReset();
        host::IoObject* io = host::IoFromMemory(ManyObjects());
        void* block = m.VwAllocProc();
        ASSERT_NE(block, nullptr);
        void* stream = reinterpret_cast<void*>(1);
        zt::FailHeapBlock(bytes);
        m.VwLocalUp(&io->io, &stream, block);
        EXPECT_EQ(zt::HeapPlansLeft(), 0u);
        EXPECT_EQ(stream, nullptr) << bytes;
        std::vector<uint8_t> info(256);
        EXPECT_EQ(m.VwStreamOpen(stream, 0, 0, info.data(), block), ZORA_NO_MEMORY);
        HostIo* back = &io->io;
        m.VwLocalDown(stream, &back);
        EXPECT_EQ(back, nullptr);
        m.VwFreeProc(block);
        EXPECT_EQ(host::MemLiveHandles(), 0u);
        host::IoDestroy(io);
    }
}

}  // namespace
