/* SPDX-License-Identifier: MIT */
// readers.h: little-endian readers for record handlers.
//
// They read through the document's stream and report each byte the input
// cannot supply with SoFail(9), reading it as 0xFF, so a truncated record is
// still handled with well-defined values. The fast paths serve whole fields
// straight from the buffer; the byte-by-byte slow paths handle a field that
// straddles a refill or the end of the data.
#ifndef ZORA_INPUT_READERS_H
#define ZORA_INPUT_READERS_H

#include <cstdint>
#include <cstring>

#include "frame/state.h"
#include "input/stream.h"

namespace zora {

int32_t EmfReadU16Slow(const ProcBlock& pb);
uint32_t EmfReadU32Slow(const ProcBlock& pb);

// Two bytes, low byte first; the low 16 bits of the result hold the value.
// Both bytes missing: -1; only the low one: b1 * 256 + 0xFF; only the high
// one: b0 - 256.
[[gnu::always_inline]] inline int32_t EmfReadU16(const ProcBlock& pb) {
    InStream* s = pb.state.inStream;
    if (s->left >= 2) {
        const int32_t v = s->cursor[0] | (s->cursor[1] << 8);
        s->cursor += 2;
        s->left -= 2;
        return v;
    }
    return EmfReadU16Slow(pb);
}

// Two EmfReadU16 reads, the first giving the low half. Signed record fields
// are this value taken as i32.
[[gnu::always_inline]] inline uint32_t EmfReadU32(const ProcBlock& pb) {
    InStream* s = pb.state.inStream;
    if (s->left >= 4) {
        uint32_t v;
        std::memcpy(&v, s->cursor, 4);  // little-endian machine, checked in stream.cpp
        s->cursor += 4;
        s->left -= 4;
        return v;
    }
    return EmfReadU32Slow(pb);
}

[[gnu::always_inline]] inline int32_t EmfReadI32(const ProcBlock& pb) {
    return static_cast<int32_t>(EmfReadU32(pb));
}

// A point of two i32, x first. A whole point is taken with one 8-byte load
// and handed on as one value: the callers pass it straight to the host or
// store it as the current position, and two 4-byte stores read back as
// one 8-byte value would stall on store forwarding.
[[gnu::always_inline]] inline ZoraPoint EmfReadPoint32(const ProcBlock& pb) {
    InStream* s = pb.state.inStream;
    ZoraPoint p;
    if (s->left >= 8) {
        std::memcpy(&p, s->cursor, 8);
        s->cursor += 8;
        s->left -= 8;
        return p;
    }
    p.x = EmfReadI32(pb);
    p.y = EmfReadI32(pb);
    return p;
}

// EmfReadU32 taken as i32, returned as its magnitude (exact for INT32_MIN).
inline int64_t EmfReadAbs32(const ProcBlock& pb) {
    const int64_t v = EmfReadI32(pb);
    return v < 0 ? -v : v;
}

uint32_t EmfReadQuadSlow(const ProcBlock& pb);

// Four bytes as they stand, the first in the low byte, for fields whose
// missing bytes count as 0xFF without a report (colours).
[[gnu::always_inline]] inline uint32_t EmfReadQuad(const ProcBlock& pb) {
    InStream* s = pb.state.inStream;
    if (s->left >= 4) {
        uint32_t v;
        std::memcpy(&v, s->cursor, 4);
        s->cursor += 4;
        s->left -= 4;
        return v;
    }
    return EmfReadQuadSlow(pb);
}

// A box of four i32: left, top, right, bottom.
inline ZoraBox EmfReadBox(const ProcBlock& pb) {
    ZoraBox b;
    b.left = EmfReadI32(pb);
    b.top = EmfReadI32(pb);
    b.right = EmfReadI32(pb);
    b.bottom = EmfReadI32(pb);
    return b;
}

// Steps over n bytes of the record being read.
inline void EmfSkip(const ProcBlock& pb, int32_t n) { EmfSeekAhead(pb.state.inStream, n); }

inline uint32_t EmfPosition(const ProcBlock& pb) { return EmfTell(pb.state.inStream); }

// Lends the document's readers a side window for as long as it lives: every
// read in its scope goes through `side`, and the main stream, untouched, is
// bound again when the scope ends, on every way out of it.
struct SideReading {
    SideReading(EmfState& st, SideStream& side) : state(st), main(st.inStream) { st.inStream = &side.view; }
    ~SideReading() { state.inStream = main; }
    SideReading(const SideReading&) = delete;
    SideReading& operator=(const SideReading&) = delete;

    EmfState& state;
    InStream* main;
};

}  // namespace zora

#endif  // ZORA_INPUT_READERS_H
