// SPDX-License-Identifier: MIT
// entry.cpp: the entry table, the per-document block and the stream's
// lifecycle, the information query, the identification record and the
// entries that do nothing.
#include <cstdlib>
#include <cstring>

#include "frame/memory.h"
#include "frame/routines.h"
#include "frame/state.h"
#include "input/stream.h"
#include "zorez_ora.h"

using namespace zora;

namespace {

constexpr uint32_t kDefaultBufferBytes = 2048;

// Input buffer size: option 112 in kilobytes, or the default when the host
// does not answer. An answer of 0, or one whose byte count wraps to 0 in 32
// bits, would give a stream that can never deliver a byte, so it also falls
// back to the default.
uint32_t BufferCapacity() {
    unsigned char answer[16] = {};
    uint32_t size = sizeof answer;
    if (UTGetGlobalOption(ZORA_OPTION_BUFFER_KB, answer, &size) != 0) return kDefaultBufferBytes;
    uint32_t kb;
    std::memcpy(&kb, answer, sizeof kb);
    const uint32_t bytes = kb * 1024u;
    return bytes != 0 ? bytes : kDefaultBufferBytes;
}

}  // namespace

extern "C" {

// The file-type identifier 1564 in the machine's (little-endian) byte order,
// the byte 6, and the display name padded with NULs to 36 bytes.
const unsigned char EmfId[36] = {0x1C, 0x06, 6, 'W', 'i', 'n', 'd', 'o', 'w', 's', ' ',
                                             'E', 'n', 'h', 'a', 'n', 'c', 'e', 'd', ' ', 'M', 'e',
                                             't', 'a', 'f', 'i', 'l', 'e'};

// Points at a NUL that is followed by the version marker, so the pointer read
// as a string is empty and the marker starts one byte further on.
const char* const version = "\0KVX_VER=8.5.4.9.1901010828";

ZORA_EXPORT void VwGetRtns(void** table, uint16_t count) {
    if (count != 0) {
        table[ZORA_RTN_STREAM_OPEN] = reinterpret_cast<void*>(&VwStreamOpen);
        table[ZORA_RTN_STREAM_SECTION] = reinterpret_cast<void*>(&VwStreamSection);
        table[ZORA_RTN_STREAM_READ] = reinterpret_cast<void*>(&VwStreamRead);
        table[ZORA_RTN_STREAM_TELL] = reinterpret_cast<void*>(&VwStreamTell);
        table[ZORA_RTN_STREAM_SEEK] = reinterpret_cast<void*>(&VwStreamSeek);
        table[ZORA_RTN_GET_INFO] = reinterpret_cast<void*>(&VwGetInfo);
        table[ZORA_RTN_GET_DATA] = reinterpret_cast<void*>(&VwGetData);
        table[ZORA_RTN_SET_DATA] = reinterpret_cast<void*>(&VwSetData);
        table[ZORA_RTN_LOCAL_UP] = reinterpret_cast<void*>(&VwLocalUp);
        table[ZORA_RTN_LOCAL_DOWN] = reinterpret_cast<void*>(&VwLocalDown);
        table[ZORA_RTN_ALLOC_PROC] = reinterpret_cast<void*>(&VwAllocProc);
        table[ZORA_RTN_FREE_PROC] = reinterpret_cast<void*>(&VwFreeProc);
        table[ZORA_RTN_SET_USER] = reinterpret_cast<void*>(&VwSetUser);
        table[ZORA_RTN_SET_SO_RTN] = reinterpret_cast<void*>(&VwSetSoRtn);
        table[ZORA_RTN_STREAM_CLOSE] = reinterpret_cast<void*>(&VwStreamClose);
        table[15] = nullptr;
        table[16] = nullptr;
        table[ZORA_RTN_STREAM_READ_RECORD] = reinterpret_cast<void*>(&VwStreamReadRecord);
    }
    if (count > 18) table[ZORA_RTN_DO_SPECIAL] = reinterpret_cast<void*>(&VwDoSpecial);
    if (count > 22) {
        for (int i = 19; i <= 22; ++i) table[i] = nullptr;
    }
    if (count > 29) {
        for (int i = 23; i <= 33; ++i) table[i] = nullptr;
    }
    table[34] = nullptr;
    table[35] = nullptr;
}

ZORA_EXPORT void* VwAllocProc(void) {
    const uintptr_t h = SYSNativeAlloc(sizeof(ProcBlock));
    if (h == 0) return nullptr;
    void* p = SYSNativeLock(h);
    if (p == nullptr) {
        // A block the module cannot reach is of no use to the host: give the
        // handle back and report failure the same way as a failed allocation.
        SYSNativeFree(h);
        return nullptr;
    }
    std::memset(p, 0, sizeof(ProcBlock));
    static_cast<ProcBlock*>(p)->ownHandle = h;
    return p;
}

ZORA_EXPORT void VwFreeProc(void* block) {
    uintptr_t h = Block(block).ownHandle;
    EmfFreeLocked(h);
}

ZORA_EXPORT void VwLocalUp(HostIo* io, void** streamOut, void* block) {
    const uint32_t capacity = BufferCapacity();
    auto* s = static_cast<InStream*>(std::malloc(sizeof(InStream)));
    auto* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (s == nullptr || buffer == nullptr) {
        std::free(s);
        std::free(buffer);
        *streamOut = nullptr;
    } else {
        *s = InStream{0, 0, 0, buffer + 1, io, buffer, capacity};
        *streamOut = s;
    }
    ProcBlock& pb = Block(block);
    for (void*& slot : pb.routines) slot = reinterpret_cast<void*>(&SODummy);
}

ZORA_EXPORT void VwLocalDown(void* stream, HostIo** ioOut) {
    auto* s = static_cast<InStream*>(stream);
    // VwLocalUp hands out no stream when the process heap has no room for
    // one; taking that down again gives back no IO object.
    if (s == nullptr) {
        if (ioOut != nullptr) *ioOut = nullptr;
        return;
    }
    if (ioOut != nullptr) *ioOut = s->io;
    std::free(s->buffer);
    std::free(s);
}

ZORA_EXPORT void VwSetUser(void* user1, void* user2, void* block) {
    ProcBlock& pb = Block(block);
    pb.user1 = user1;
    pb.user2 = user2;
}

ZORA_EXPORT int32_t VwGetInfo(void* out, uint16_t code) {
    auto put16 = [out](uint16_t v) { std::memcpy(out, &v, sizeof v); };
    auto put32 = [out](uint32_t v) { std::memcpy(out, &v, sizeof v); };
    switch (code) {
        case 1: put16(ZORA_RESUME_STATE_SIZE); break;
        case 2: put16(ZORA_EMF_STATE_SIZE); break;
        case 3: put16(0); break;
        case 4: put16(400); break;
        case 5: put16(440); break;
        case 6: put16(1); break;
        case 7: std::memcpy(out, EmfId, 2); break;
        case 8: std::memcpy(out, "Jan  2 2019", 12); break;
        case 9: std::memcpy(out, "10:18:27", 9); break;
        case 10: put16(0); break;
        case 11: put16(0); break;
        case 12: put32(0x12345678u); break;
        case 13: put32(0); break;
        default: return 0;
    }
    return 1;
}

ZORA_EXPORT int32_t VwStreamTell(void) { return 0; }
ZORA_EXPORT int32_t VwStreamSeek(void) { return 0; }
ZORA_EXPORT void VwStreamReadRecord(void) {}
ZORA_EXPORT void VwGetSectionData(void) {}
ZORA_EXPORT void VwSetSectionData(void) {}

}  // extern "C"
