/* SPDX-License-Identifier: MIT */
// decode.h: the characters of a text run as the metafile means them.
//
// The module sends one SoEmitChar per character with the code as the record
// holds it, and says with SoCharSet how to read it: the UTF-16 set for the
// wide records (a character outside the basic plane arrives as its two
// surrogates, one call each), a code page for the single-byte records (a
// double-byte character as lead * 256 + trail), or the symbol set, whose
// codes only the named face gives a meaning. Code pages are read with
// iconv; the symbol faces through the common tables of the symbol fonts.
// The interpreter reads every run with it, for the picture and the text.
#ifndef ZORA_INTERP_DECODE_H
#define ZORA_INTERP_DECODE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "charsets.h"
#include "symbol_fonts.h"

namespace zinterp {

// SoCharSet ids: 0x1PPP0000 with PPP the code page (1200: UTF-16), and the
// symbol set.
constexpr uint32_t kUtf16Set = 0x14B00000;
constexpr uint32_t kSymbolSet = 0x20000100;

using zcommon::AppendUtf8;

class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    void SetCharSet(uint32_t id) { charSet_ = id; }
    void SetFace(std::string_view face) { symbol_ = zcommon::SymbolFontOfFace(face); }
    // A new run: a surrogate left waiting by the last one is dropped.
    void Begin() { pendingHigh_ = 0; }

    // What Add made of a code, beside the characters it appended.
    enum class Read { Ok, Pending, Unpaired, NotInPage, UnknownSymbolSet };

    // Appends the UTF-8 of one code: nothing for a high surrogate until its
    // pair comes, U+FFFD for a code the set cannot read.
    Read Add(uint32_t code, std::string* out);
    bool SymbolFace() const { return zcommon::HasUnicodeTable(symbol_); }

private:

    uint32_t charSet_ = 0;
    zcommon::SymbolFont symbol_ = zcommon::SymbolFont::None;
    uint32_t pendingHigh_ = 0;
    zcommon::CodePages pages_;
};

}  // namespace zinterp

#endif  // ZORA_INTERP_DECODE_H
