/* SPDX-License-Identifier: MIT */
// symbol_fonts.h: the character codes of the symbol fonts as Unicode.
//
// Fonts of the symbol character set (lfCharSet 2) do not encode letters:
// code 0x61 of Symbol is a Greek alpha, of Wingdings a Cancer sign. A
// metafile names the face and sends the font's own codes, as single bytes
// or, in wide strings, often in the private-use range 0xF020 to 0xF0FF
// (the code plus 0xF000). To draw them with fonts that have the glyphs at
// their Unicode positions, the codes are looked up here. The lookup has no
// state and no dependencies, so that other commands can reuse it.
#ifndef ZORA_COMMON_SYMBOL_FONTS_H
#define ZORA_COMMON_SYMBOL_FONTS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace zcommon {

enum class SymbolFont { None, Symbol, Wingdings, Wingdings2, Wingdings3, Webdings };

// A face name as faces are compared: lower case, without NULs and without
// the spaces around it.
std::string FoldedFace(std::string_view face);

// The symbol font a face name denotes (letter case and surrounding spaces
// do not count), or None.
SymbolFont SymbolFontOfFace(std::string_view face);

// True when the font's codes have a Unicode table here (every symbol font
// above but None).
bool HasUnicodeTable(SymbolFont font);

// The Unicode character for a code of a font with a table: 0x20 to 0xFF,
// or the same plus 0xF000. 0 when the code has no character or the font no
// table; other codes (a wide string's Unicode text) are returned unchanged.
char32_t SymbolToUnicode(SymbolFont font, uint32_t code);

// Families that have the glyphs of the mapped characters, best first, as a
// comma-separated fontconfig list.
const char* SymbolFontFamilies(SymbolFont font);

}  // namespace zcommon

#endif  // ZORA_COMMON_SYMBOL_FONTS_H
