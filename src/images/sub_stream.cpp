// SPDX-License-Identifier: MIT
// sub_stream.cpp: the image sub-stream through which the host reads a
// bitmap's header and bits.
//
// A bitmap record leaves its pixels in the input file and tells the host two
// numbers with SoSpecialRef: the record's first byte (the base its bitmap
// offsets count from) and the offset of its offBmiSrc field. VwDoSpecial turns
// them into a stream object shaped like the host's own IO object that presents
// the bitmap as a packed device-independent bitmap: the info block (header and
// colour table, cut to the length the header implies) followed by the bits.
// The object has no buffer: every read seeks the document's input stream to
// the segment it needs, so several objects may be open at once and the record
// loop, which always seeks before it reads, does not mind.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/memory.h"
#include "frame/state.h"
#include "input/readers.h"
#include "input/stream.h"
#include "zorez_ora.h"

namespace zora {
namespace {

// The object handed to the host: twelve entry slots (the HostIo slots, then
// three more that stay null), then the object's own fields.
struct SpecialStream {
    HostIo io;                // slots 0 to 8; seek64 and tell64 stay null
    void* moreSlots[3];       // slots 9 to 11, null
    uintptr_t handle;         // host memory of this object
    ProcBlock* block;         // the document; reads go through its inStream
    uint32_t infoStart;       // file offset of the info block
    uint32_t infoLength;
    uint32_t bitsStart;       // file offset of the bits
    uint32_t bitsLength;
    uint32_t length;          // infoLength + bitsLength, 32-bit sum
    uint32_t position;        // 0 to length
};
static_assert(offsetof(SpecialStream, io) == 0, "the host calls the entries through slot 0 on");
static_assert(offsetof(SpecialStream, moreSlots) == 9 * sizeof(void*));
static_assert(offsetof(SpecialStream, handle) == 12 * sizeof(void*), "twelve slots lead");
static_assert(offsetof(SpecialStream, block) == 13 * sizeof(void*));
static_assert(offsetof(SpecialStream, infoStart) == 14 * sizeof(void*));
static_assert(offsetof(SpecialStream, position) == 14 * sizeof(void*) + 20);

constexpr int32_t kSeekFailed = -8;
constexpr int32_t kNoQueries = -7;

SpecialStream& Self(void* self) { return *static_cast<SpecialStream*>(self); }

// The entries take the object as a void*; the slots have the HostIo types,
// which agree with them at the calling convention's level.
void InstallEntries(SpecialStream& s) {
    s.io.close = reinterpret_cast<decltype(s.io.close)>(&EmfSpecialClose);
    s.io.read = reinterpret_cast<decltype(s.io.read)>(&EmfSpecialRead);
    s.io.seek = reinterpret_cast<decltype(s.io.seek)>(&EmfSpecialSeek);
    s.io.tell = reinterpret_cast<decltype(s.io.tell)>(&EmfSpecialTell);
    s.io.getInfo = reinterpret_cast<decltype(s.io.getInfo)>(&EmfSpecialGetInfo);
}

// Cuts the info block to the header and the colour table the header implies.
// Unsigned 32-bit throughout: a huge biSize or biClrUsed wraps rather than
// overflows, and the cut only ever shortens what the record declared. With
// 16 or more bits per pixel the stream carries the header alone, so the
// three masks of a BI_BITFIELDS bitmap are not in it.
uint32_t CutInfo(uint32_t cbBmi, uint32_t biSize, uint32_t bitCount, uint32_t clrUsed) {
    if (clrUsed == 0 && bitCount >= 16) return biSize;
    const uint32_t table = clrUsed != 0 ? 4u * clrUsed : 4u << bitCount;
    const uint32_t implied = biSize + table;
    return cbBmi > implied ? implied : cbBmi;
}

// Reads the locator fields and the bitmap header and sizes the two segments.
// Missing bytes are reported by the readers and read as 0xFF; the object is
// made with whatever was read.
void Measure(const ProcBlock& pb, SpecialStream& s, uint32_t base, uint32_t locator) {
    InStream* in = pb.state.inStream;
    EmfSeek(in, static_cast<int32_t>(locator), kSeekSet);
    const uint32_t offBmi = EmfReadU32(pb), cbBmi = EmfReadU32(pb);
    const uint32_t offBits = EmfReadU32(pb), cbBits = EmfReadU32(pb);
    s.infoStart = offBmi + base;
    s.bitsStart = offBits + base;
    s.bitsLength = cbBits;

    EmfSeek(in, static_cast<int32_t>(s.infoStart), kSeekSet);
    const uint32_t biSize = EmfReadU32(pb);
    EmfSkip(pb, 10);  // biWidth, biHeight, biPlanes
    const uint32_t bitCount = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
    EmfSkip(pb, 16);  // biCompression, biSizeImage, biXPelsPerMeter, biYPelsPerMeter
    const uint32_t clrUsed = EmfReadU32(pb);
    s.infoLength = CutInfo(cbBmi, biSize, bitCount, clrUsed);
    s.length = s.infoLength + s.bitsLength;
    s.position = 0;
}

// Copies bytes of one segment, from the stream position up to `end` (a
// stream position) or until `want` bytes are in the buffer. A byte the input
// cannot supply arrives as 0xFF and counts like any other. Once the input has
// run out, the rest of the segment's share of this read is 0xFF without
// asking the host again for every byte: a bitmap whose declared length runs
// far past the end of the file costs one host read per call, not one per
// byte. The next call seeks afresh and so tries the host again.
uint32_t CopySegment(SpecialStream& s, uint8_t* out, uint32_t k, uint32_t want, uint32_t fileStart,
                     uint32_t segmentStart, uint32_t end) {
    InStream* in = s.block->state.inStream;
    EmfSeek(in, static_cast<int32_t>(fileStart + (s.position - segmentStart)), kSeekSet);
    while (k < want && s.position < end) {
        const int b = EmfReadByte(in);
        if (b < 0) {
            const uint32_t wanted = want - k, inSegment = end - s.position;
            const uint32_t n = wanted < inSegment ? wanted : inSegment;
            std::memset(out + k, 0xFF, n);
            k += n;
            s.position += n;
            break;
        }
        out[k++] = static_cast<uint8_t>(b);
        ++s.position;
    }
    return k;
}

}  // namespace
}  // namespace zora

using namespace zora;

extern "C" {

ZORA_EXPORT int32_t VwDoSpecial(void* stream, uint32_t base, void** result, uint32_t locator,
                                intptr_t, intptr_t, void* block) {
    // Without a place for the object or a document to read from there is
    // nothing to open; the host sees the same answer as for no memory.
    if (result == nullptr || block == nullptr || Block(block).state.inStream == nullptr)
        return ZORA_NO_MEMORY;
    uintptr_t handle = 0;
    auto* s = static_cast<SpecialStream*>(EmfAllocLocked(sizeof(SpecialStream), &handle));
    if (s == nullptr) return ZORA_NO_MEMORY;
    std::memset(s, 0, sizeof *s);
    *result = s;
    s->handle = handle;
    s->block = &Block(block);
    InstallEntries(*s);
    const auto* in = static_cast<const InStream*>(stream);
    if (in != nullptr && in->io != nullptr) s->io.slot6 = in->io->slot6;
    // The host may open the object from inside any output routine, in the
    // middle of a record: the document's stream is put back where it was.
    InStream* doc = s->block->state.inStream;
    const uint32_t here = EmfTell(doc);
    Measure(*s->block, *s, base, locator);
    EmfSeek(doc, static_cast<int32_t>(here), kSeekSet);
    return ZORA_OK;
}

// Delivers min(count, length - position) bytes: the info block first, then
// the bits. Positions never pass length (seeks and reads keep them inside),
// so the remaining length needs no wrapping sum.
ZORA_EXPORT int32_t EmfSpecialRead(void* self, void* buf, uint32_t count, uint32_t* delivered) {
    SpecialStream& s = Self(self);
    const uint32_t left = s.length - s.position;
    const uint32_t n = count < left ? count : left;
    auto* out = static_cast<uint8_t*>(buf);
    uint32_t k = 0;
    // Reads go through the document's stream, which may be in the middle of
    // a record (the host reads from inside an output routine): it is put
    // back where it was.
    InStream* doc = s.block->state.inStream;
    const uint32_t here = EmfTell(doc);
    if (n != 0 && s.position < s.infoLength)
        k = CopySegment(s, out, k, n, s.infoStart, 0, s.infoLength);
    if (k < n && s.position < s.length)
        k = CopySegment(s, out, k, n, s.bitsStart, s.infoLength, s.length);
    if (n != 0) EmfSeek(doc, static_cast<int32_t>(here), kSeekSet);
    if (delivered != nullptr) *delivered = k;
    return 0;
}

// Targets are computed in 64 bits, so a target outside 0 to length fails
// however far outside it lies instead of wrapping back inside.
ZORA_EXPORT int32_t EmfSpecialSeek(void* self, uint32_t whence, int32_t offset) {
    SpecialStream& s = Self(self);
    const int64_t length = s.length;
    int64_t target;
    switch (static_cast<uint16_t>(whence)) {
        case kSeekSet:
            target = offset;
            break;
        case kSeekCur:
            target = int64_t{s.position} + offset;
            break;
        case kSeekEnd:
            if (offset > 0) return kSeekFailed;
            target = length + offset;
            break;
        default:
            return 0;  // no such origin: nothing moves
    }
    if (target < 0 || target > length) return kSeekFailed;
    s.position = static_cast<uint32_t>(target);
    return 0;
}

ZORA_EXPORT int32_t EmfSpecialTell(void* self, uint32_t* position) {
    if (position != nullptr) *position = Self(self).position;
    return 0;
}

// No query is answered, so a reader that asks whether it may use 64-bit
// offsets keeps to the 32-bit entries, which are the only ones present.
ZORA_EXPORT int32_t EmfSpecialGetInfo(void*, uint32_t, uintptr_t) { return kNoQueries; }

// The object lives in its own handle's memory: take the handle out first.
ZORA_EXPORT int32_t EmfSpecialClose(void* self) {
    uintptr_t handle = Self(self).handle;
    EmfFreeLocked(handle);
    return 0;
}

}  // extern "C"
