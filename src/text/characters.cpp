// SPDX-License-Identifier: MIT
// characters.cpp: reading a text record's string and sending its characters.
#include "text/characters.h"

#include "frame/memory.h"
#include "frame/routines.h"
#include "input/readers.h"

namespace zora {

namespace {

enum : uint32_t { kSpacingProperty = ZORA_PROPERTY_CHAR_ADVANCE, kSpacingLogical = ZORA_CHAR_ADVANCE_LOGICAL };

void SendCode(const ProcBlock& pb, uint32_t c) {
    if (c == 9) {
        EmfEmitSpecial(pb, ZORA_SPECIAL_TAB);
    } else if (c == 10 || c == 11 || c == 13) {
        EmfEmitSpecial(pb, ZORA_SPECIAL_LINE_BREAK);
    } else {
        EmfEmitChar(pb, c);
    }
}

bool IsDoubleByteSet(uint8_t set) {
    return set == kShiftJisCharSet || set == kHangulCharSet || set == kGb2312CharSet ||
           set == kChineseBig5CharSet;
}

}  // namespace

bool EmfCharsTake(CharBuffer& b, uint32_t capacity) {
    b.capacity = capacity;
    b.count = 0;
    const uint32_t bytes = capacity == 0 ? 2u : capacity * 2u;
    b.codes = static_cast<uint16_t*>(EmfAllocLocked(bytes, &b.handle));
    return b.codes != nullptr;
}

void EmfCharsRelease(CharBuffer& b) {
    EmfFreeLocked(b.handle);
    b.codes = nullptr;
}

// A byte missing at the end of the input reads as 0xFF; a missing unit is
// reported by EmfReadU16 and reads as 0xFFFF (or half of it).
void EmfCharsRead(const ProcBlock& pb, CharBuffer& b, uint32_t n, bool wide) {
    if (n > b.capacity) n = b.capacity;
    InStream* in = pb.state.inStream;
    for (uint32_t i = 0; i < n; ++i) {
        b.codes[i] = wide ? static_cast<uint16_t>(EmfReadU16(pb))
                          : static_cast<uint16_t>(static_cast<uint8_t>(EmfReadByte(in)));
    }
    b.count = n;
}

// A lead byte that ends the string has no trail byte inside it: the pair is
// never formed from memory beyond the codes read, and the byte is sent alone,
// so the host still sees one character for it.
void EmfSendChars(const ProcBlock& pb, const CharBuffer& b, bool wide, bool spacing) {
    const uint8_t set = pb.state.r.fontCharSet;
    const bool pairs = !wide && IsDoubleByteSet(set);
    for (uint32_t i = 0; i < b.count; ++i) {
        uint32_t c = b.codes[i];
        if (pairs && EmfIsLeadByte(set, c) && i + 1 < b.count) c = c * 256u + b.codes[++i];
        SendCode(pb, c);
        if (spacing) {
            const uint32_t dx = EmfReadU32(pb);
            EmfProperty(pb, kSpacingProperty, kSpacingLogical, dx, 0);
        }
    }
}

void EmfSendPlainChars(const ProcBlock& pb, const CharBuffer& b) {
    for (uint32_t i = 0; i < b.count; ++i) EmfEmitChar(pb, b.codes[i]);
}

}  // namespace zora
