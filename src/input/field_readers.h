/* SPDX-License-Identifier: MIT */
// field_readers.h: two ways of reading a record's fixed fields, for the
// decoders that run both on the stream and on bytes already in hand.
//
// A creating record (pen, brush, font) is decoded when it is noted, from the
// buffer that holds it whole, and again through the stream when it must be
// fetched from the file at a selection. The decoders are written once, over
// a reader type:
//   - StreamFields reads through the document's stream with the readers of
//     readers.h: U32 and U16 report missing bytes with SoFail 9 as those
//     readers do; Byte (-1 as 0xFF), Quad (missing bytes as 0xFF, for
//     colours) and Skip report nothing;
//   - ByteFields reads from a byte range the caller knows to be whole, so it
//     has nothing to report and nothing to check.
// Both read the same values from the same bytes.
#ifndef ZORA_INPUT_FIELD_READERS_H
#define ZORA_INPUT_FIELD_READERS_H

#include <cstdint>
#include <cstring>

#include "input/readers.h"

namespace zora {

struct StreamFields {
    const ProcBlock& pb;

    uint32_t U32() { return EmfReadU32(pb); }
    int32_t U16() { return EmfReadU16(pb); }
    uint8_t Byte() { return static_cast<uint8_t>(EmfReadByte(pb.state.inStream)); }
    uint32_t Quad() { return EmfReadQuad(pb); }
    void Skip(int32_t n) { EmfSkip(pb, n); }
};

struct ByteFields {
    const uint8_t* at;

    uint32_t U32() {
        uint32_t v;
        std::memcpy(&v, at, 4);
        at += 4;
        return v;
    }
    int32_t U16() {
        const int32_t v = at[0] | at[1] << 8;
        at += 2;
        return v;
    }
    uint8_t Byte() { return *at++; }
    uint32_t Quad() { return U32(); }
    void Skip(int32_t n) { at += n; }
};

}  // namespace zora

#endif  // ZORA_INPUT_FIELD_READERS_H
