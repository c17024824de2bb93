// SPDX-License-Identifier: MIT
// sub_stream_test.cpp: the sub-stream that hands a bitmap's header and bits
// to the host: cutting the info block, reading across segments, seeking,
// object slots, data past the end and missing host memory.
#include <gtest/gtest.h>

#include "images_fixture.h"

namespace {

using namespace zt_images;

// ---- The sub-stream -----------------------------------------------------------------

// A document whose single STRETCHDIBITS record holds the bitmap, opened and
// started, with helpers to open sub-streams over that record.
struct Special : ::testing::Test {
    // cut: bytes taken off the end of the file; declaredBits: a cbBitsSrc
    // larger than the bits the record holds.
    void Make(const Bitmap& b, size_t cut = 0, uint32_t declaredBits = 0) {
        Writer w;
        w.Header();
        start = uint32_t(w.Offset());
        w.Record(kStretchDiBits.type, BitmapPayload(kStretchDiBits, StretchDiBitsFields(1, 1), b));
        if (declaredBits != 0) w.Patch32(start + 60, declaredBits);
        bytes = w.Bytes();
        if (cut != 0) bytes.resize(bytes.size() - cut);
        doc = std::make_unique<zt::Doc>(bytes);
        doc->Start();
    }
    HostIo* Open() {
        void* obj = nullptr;
        EXPECT_EQ(VwDoSpecial(doc->stream, start, &obj, start + 48, 0, 0, doc->block), 0);
        return static_cast<HostIo*>(obj);
    }
    static std::vector<uint8_t> Read(HostIo* io, uint32_t count) {
        std::vector<uint8_t> buf(count + 16, 0xEE);
        uint32_t n = 0xDEAD;
        EXPECT_EQ(io->read(io, buf.data(), count, &n), 0);
        EXPECT_LE(n, count);
        for (size_t i = n; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xEE) << "nothing written past the count";
        buf.resize(n);
        return buf;
    }
    static uint32_t Tell(HostIo* io) {
        uint32_t p = 0xDEAD;
        EXPECT_EQ(io->tell(io, &p), 0);
        return p;
    }
    std::vector<uint8_t> FileBytes(size_t from, size_t n) const {
        return std::vector<uint8_t>(bytes.begin() + long(from), bytes.begin() + long(from + n));
    }
    uint32_t start = 0;
    std::vector<uint8_t> bytes;
    std::unique_ptr<zt::Doc> doc;
};

// The info block is cut to the header and the colour table the header
// implies; the stream is that block followed by all the bits.
TEST_F(Special, InfoBlockCut) {
    struct Case {
        uint16_t bitCount;
        uint32_t clrUsed, cbBmi, infoLength;
    };
    const Case cases[] = {
        {8, 0, 2000, 1064}, {8, 0, 1064, 1064}, {8, 0, 1000, 1000}, {24, 0, 52, 40},
        {4, 3, 1000, 52},   {0, 0, 44, 44},     {0, 0, 100, 44},    {32, 7, 100, 68},
        {15, 0, 40, 40},
    };
    for (const Case& c : cases) {
        Bitmap b;
        b.bitCount = c.bitCount, b.clrUsed = c.clrUsed, b.cbBmi = c.cbBmi, b.cbBits = 30;
        Make(b);
        HostIo* io = Open();
        std::vector<uint8_t> want = FileBytes(start + 80, c.infoLength);
        const auto bits = FileBytes(start + 80 + c.cbBmi, 30);
        want.insert(want.end(), bits.begin(), bits.end());
        EXPECT_EQ(Read(io, 5000), want) << c.bitCount << " bits, " << c.clrUsed << " colours, cbBmi " << c.cbBmi;
        EXPECT_EQ(io->close(io), 0);
        doc.reset();
    }
}

TEST_F(Special, ReadsAcrossTheSegments) {
    Bitmap b;
    b.bitCount = 4, b.clrUsed = 3, b.cbBmi = 60, b.cbBits = 100;  // info 52 of 60
    Make(b);
    HostIo* io = Open();
    ASSERT_EQ(io->seek(io, 0, 42), 0);
    std::vector<uint8_t> want = FileBytes(start + 80 + 42, 10);
    const auto bits = FileBytes(start + 80 + 60, 90);
    want.insert(want.end(), bits.begin(), bits.end());
    EXPECT_EQ(Read(io, 100), want);
    EXPECT_EQ(Tell(io), 142u);
    EXPECT_EQ(Read(io, 100), FileBytes(start + 80 + 60 + 90, 10)) << "only the 10 bytes left";
    EXPECT_EQ(Read(io, 100).size(), 0u);
    EXPECT_EQ(io->close(io), 0);
}

TEST_F(Special, SeekRules) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 60;  // length 100
    Make(b);
    HostIo* io = Open();
    struct Step {
        uint32_t whence;
        int32_t offset;
        int32_t result;
        uint32_t position;
    };
    const Step steps[] = {
        {2, 0, 0, 100},  {1, -1, 0, 99},   {0, 0, 0, 0},    {1, -1, -8, 0},  {0, 100, 0, 100},
        {0, 101, -8, 100}, {0, -1, -8, 100}, {0, 30, 0, 30}, {1, 70, 0, 100}, {1, 1, -8, 100},
        {1, 0, 0, 100},  {2, 1, -8, 100},  {2, -100, 0, 0}, {2, -101, -8, 0}, {3, 50, 0, 0},
        {0x10000 + 1, 5, 0, 5}, {2, INT32_MIN, -8, 5}, {1, INT32_MIN, -8, 5}, {1, INT32_MAX, -8, 5},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(io->seek(io, s.whence, s.offset), s.result) << s.whence << " " << s.offset;
        EXPECT_EQ(Tell(io), s.position) << s.whence << " " << s.offset;
    }
    ASSERT_EQ(io->seek(io, 2, 0), 0);
    EXPECT_EQ(Read(io, 10).size(), 0u) << "nothing after the end";
    EXPECT_EQ(io->getInfo(io, ZORA_IO_INFO_LARGE_OFFSETS, 0), -7);
    EXPECT_EQ(io->getInfo(io, 0, 12345), -7);
    EXPECT_EQ(io->close(io), 0);
}

// The object has the host IO object's shape: five entries, slot 6 copied from
// the document's IO object, everything else null.
TEST_F(Special, ObjectSlots) {
    Make(Bitmap{});
    int marker = 0;
    doc->io->io.slot6 = &marker;
    HostIo* io = Open();
    void* const* slots = reinterpret_cast<void* const*>(io);
    EXPECT_EQ(slots[0], reinterpret_cast<void*>(&EmfSpecialClose));
    EXPECT_EQ(slots[1], reinterpret_cast<void*>(&EmfSpecialRead));
    EXPECT_EQ(slots[3], reinterpret_cast<void*>(&EmfSpecialSeek));
    EXPECT_EQ(slots[4], reinterpret_cast<void*>(&EmfSpecialTell));
    EXPECT_EQ(slots[5], reinterpret_cast<void*>(&EmfSpecialGetInfo));
    EXPECT_EQ(slots[6], &marker);
    for (int i : {2, 7, 8, 9, 10, 11}) EXPECT_EQ(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(io->close(io), 0);
}

TEST_F(Special, ObjectsOpenAtOnceReadTheirOwnSegments) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 50;
    Make(b);
    HostIo* one = Open();
    HostIo* two = Open();
    ASSERT_NE(one, two);
    ASSERT_EQ(two->seek(two, 0, 40), 0);
    const auto info = FileBytes(start + 80, 40), bits = FileBytes(start + 120, 50);
    EXPECT_EQ(Read(one, 20), std::vector<uint8_t>(info.begin(), info.begin() + 20));
    EXPECT_EQ(Read(two, 30), std::vector<uint8_t>(bits.begin(), bits.begin() + 30));
    std::vector<uint8_t> across(info.begin() + 20, info.end());
    across.insert(across.end(), bits.begin(), bits.begin() + 10);
    EXPECT_EQ(Read(one, 30), across);
    EXPECT_EQ(Read(two, 30), std::vector<uint8_t>(bits.begin() + 30, bits.end()));
    EXPECT_EQ(one->close(one), 0);
    EXPECT_EQ(two->close(two), 0);
}

// Bits the file does not hold arrive as 0xFF and count; the locator and
// header reads report missing bytes like any record read.
TEST_F(Special, BytesPastTheEndOfTheInput) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 50;
    Make(b, 20);
    HostIo* io = Open();
    auto got = Read(io, 200);
    ASSERT_EQ(got.size(), 90u);
    const size_t held = bytes.size() - (start + 80);
    ASSERT_LT(held, 90u);
    std::vector<uint8_t> want = FileBytes(start + 80, held);
    want.resize(90, 0xFF);
    EXPECT_EQ(got, want);
    EXPECT_EQ(Tell(io), 90u);
    EXPECT_EQ(io->close(io), 0);
    EXPECT_EQ(doc->InputFailures(), 0);

    void* obj = nullptr;
    ASSERT_EQ(VwDoSpecial(doc->stream, start, &obj, uint32_t(bytes.size()) - 6, 0, 0, doc->block), 0);
    EXPECT_GT(doc->InputFailures(), 0) << "the locator fields run past the end";
    EXPECT_EQ(EmfSpecialClose(obj), 0);
}

// A damaged record may declare far more bits than the file holds; the host
// gets 0xFF for them without a host read for every missing byte.
TEST_F(Special, DeclaredBitsFarPastTheEnd) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 8;
    Make(b, 0, 0x7FFFFFF0);
    HostIo* io = Open();
    ASSERT_EQ(io->seek(io, 2, 0), 0);
    EXPECT_EQ(Tell(io), 40u + 0x7FFFFFF0u);
    ASSERT_EQ(io->seek(io, 0, 0), 0);
    const uint32_t readsBefore = doc->io->reads;
    std::vector<uint8_t> all;
    for (int i = 0; i < 64; ++i) {
        const auto chunk = Read(io, 4096);
        ASSERT_EQ(chunk.size(), 4096u);
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    EXPECT_LE(doc->io->reads - readsBefore, 64u + 2u) << "at most one host read per call";
    const size_t held = bytes.size() - (start + 80);
    std::vector<uint8_t> want = FileBytes(start + 80, held);
    want.resize(all.size(), 0xFF);
    EXPECT_EQ(all, want);
    EXPECT_EQ(io->close(io), 0);
}

TEST_F(Special, NoHostMemory) {
    Make(Bitmap{});
    for (host::FaultSite site : {host::FaultSite::kAlloc, host::FaultSite::kLock}) {
        const uint32_t live = host::MemLiveHandles();
        void* obj = &obj;
        host::FaultArm({site, 1, false});
        EXPECT_EQ(VwDoSpecial(doc->stream, start, &obj, start + 48, 0, 0, doc->block), ZORA_NO_MEMORY);
        EXPECT_EQ(obj, &obj) << "nothing stored";
        EXPECT_EQ(host::MemLiveHandles(), live);
        host::FaultDisarmAll();
    }
    HostIo* io = Open();
    const uint32_t live = host::MemLiveHandles();
    EXPECT_EQ(io->close(io), 0);
    EXPECT_EQ(host::MemLiveHandles(), live - 1) << "close gives the object's memory back";
    EXPECT_TRUE(host::MemMisuse().empty());
}

}  // namespace
