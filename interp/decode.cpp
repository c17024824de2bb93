// SPDX-License-Identifier: MIT
// decode.cpp: SoEmitChar codes to UTF-8.
#include "decode.h"

namespace zinterp {
namespace {

// Noncharacters (U+FDD0 to U+FDEF, and the last two code points of every
// plane) are for a program's own use and no text: a metafile that holds
// them holds garbage, and writers refuse them (cairo's PDF surface fails
// the whole picture on one). They are read as U+FFFD, as an unpaired
// surrogate is, so that every output receives text it can write.
char32_t Mended(char32_t u) {
    const bool nonCharacter = (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE;
    return nonCharacter ? U'\uFFFD' : u;
}

}  // namespace

Decoder::Read Decoder::Add(uint32_t code, std::string* out) {
    code &= 0xFFFF;
    const bool wide = charSet_ == kUtf16Set;
    if (zcommon::HasUnicodeTable(symbol_) && (!wide || code <= 0xFF || (code >= 0xF020 && code <= 0xF0FF))) {
        // A symbol face's own codes, whatever the set says (a wide string
        // carries them as themselves or plus 0xF000); its other wide
        // characters are Unicode text.
        const char32_t u = zcommon::SymbolToUnicode(symbol_, code);
        AppendUtf8(out, u != 0 ? u : U' ');
        return Read::Ok;
    }
    if (wide) {
        Read read = Read::Ok;
        if (code >= 0xD800 && code < 0xDC00) {
            if (pendingHigh_ != 0) AppendUtf8(out, 0xFFFD), read = Read::Unpaired;
            pendingHigh_ = code;
            return read == Read::Ok ? Read::Pending : read;
        }
        if (code >= 0xDC00 && code < 0xE000 && pendingHigh_ != 0) {
            AppendUtf8(out, Mended(0x10000 + ((pendingHigh_ - 0xD800) << 10) + (code - 0xDC00)));
        } else if (code >= 0xD800 && code < 0xE000) {
            AppendUtf8(out, 0xFFFD);
            read = Read::Unpaired;
        } else {
            // A high surrogate without its pair.
            if (pendingHigh_ != 0) AppendUtf8(out, 0xFFFD), read = Read::Unpaired;
            AppendUtf8(out, Mended(code));
        }
        pendingHigh_ = 0;
        return read;
    }
    // The symbol set of a face without a table, and sets that are no code
    // page, read as the default page.
    const uint32_t page = (charSet_ >> 28) == 1 ? (charSet_ >> 16) & 0xFFF : 1252;
    const std::string s = pages_.ToUtf8(page, code);
    if (s.empty()) {
        AppendUtf8(out, 0xFFFD);
        return Read::NotInPage;
    }
    *out += s;
    return charSet_ == kSymbolSet ? Read::UnknownSymbolSet : Read::Ok;
}

}  // namespace zinterp
