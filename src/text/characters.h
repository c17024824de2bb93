/* SPDX-License-Identifier: MIT */
// characters.h: the characters of a text record, from the file to the host.
//
// A text record's string is read whole into one block of host memory, one
// u16 per code, before the first character is sent: while the characters go
// out one call each, the input moves on to the spacing array, which gives
// the advance after each of them.
#ifndef ZORA_TEXT_CHARACTERS_H
#define ZORA_TEXT_CHARACTERS_H

#include <cstdint>

#include "frame/state.h"

namespace zora {

enum : uint8_t {
    kShiftJisCharSet = 128,
    kHangulCharSet = 129,
    kGb2312CharSet = 134,
    kChineseBig5CharSet = 136,
};

// True when the byte `code` (zero-extended) begins a two-byte character of
// the double-byte character set; false for every other set.
constexpr bool EmfIsLeadByte(uint8_t charSet, uint32_t code) {
    const auto in = [code](uint32_t lo, uint32_t hi) { return code >= lo && code <= hi; };
    switch (charSet) {
        case kShiftJisCharSet: return in(0x81, 0x9F) || in(0xE0, 0xFC);
        case kHangulCharSet: return in(0xA1, 0xAC) || in(0xB0, 0xC8) || in(0xCA, 0xFD);
        case kGb2312CharSet: return in(0xA1, 0xA9) || in(0xB0, 0xF7);
        case kChineseBig5CharSet: return in(0xA1, 0xC6) || in(0xC9, 0xF9);
        default: return false;
    }
}

// The character buffer of one text record.
struct CharBuffer {
    uintptr_t handle;
    uint16_t* codes;
    uint32_t capacity;  // codes the block holds
    uint32_t count;     // codes read into it
};

// Takes host memory for `capacity` codes (at least one code's worth, so a
// record that reads none still takes its buffer). capacity is below 2^31, so
// its size in bytes fits 32 bits. false when the memory cannot be had; the
// buffer then holds nothing to release.
bool EmfCharsTake(CharBuffer& b, uint32_t capacity);
void EmfCharsRelease(CharBuffer& b);

// Reads up to the buffer's capacity of n codes: single bytes zero-extended,
// or UTF-16 units (wide).
void EmfCharsRead(const ProcBlock& pb, CharBuffer& b, uint32_t n, bool wide);

// Sends the codes of the buffer, one call per character: tabs and line breaks
// as SoEmitSpecial, every other code with SoEmitChar. Single-byte strings in
// a double-byte character set pair each lead byte with the byte after it.
// With spacing, each character is followed by the next u32 of the input as
// its advance, SoProperty(62, 4, dx, 0).
void EmfSendChars(const ProcBlock& pb, const CharBuffer& b, bool wide, bool spacing);

// Every code as SoEmitChar, tabs and line breaks included (EMR_SMALLTEXTOUT).
void EmfSendPlainChars(const ProcBlock& pb, const CharBuffer& b);

}  // namespace zora

#endif  // ZORA_TEXT_CHARACTERS_H
