/* SPDX-License-Identifier: MIT */
// raster_ops.h: the ternary raster operations of the bitmap records
// (EMR_BITBLT, EMR_STRETCHBLT, EMR_STRETCHDIBITS, EMR_MASKBLT), as bit
// arithmetic on pixels.
//
// A record's dwRop names a boolean function of three inputs: the pattern P
// (the device context's brush), the source S (the record's bitmap) and the
// destination D (what the picture holds there). Its bits 16 to 23 are the
// function's truth table: bit (P << 2 | S << 1 | D) of that byte is the
// result for those input bits. Each of a pixel's colour bits is combined
// on its own, so the table drives every operation there is, named or not.
#ifndef ZORA_RENDERER_RASTER_OPS_H
#define ZORA_RENDERER_RASTER_OPS_H

#include <cstdint>
#include <string>

namespace zrender {

namespace rop {
// The named operations, as dwRop holds them.
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                   SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
                   MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09,
                   PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
}  // namespace rop

// The truth table of a dwRop.
constexpr uint8_t RopTable(uint32_t dwRop) { return static_cast<uint8_t>(dwRop >> 16); }

// Whether the operation's result depends on the pattern, the source, the
// destination.
constexpr bool RopUsesPattern(uint8_t t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }
constexpr bool RopUsesSource(uint8_t t) { return ((t >> 2) & 0x33) != (t & 0x33); }
constexpr bool RopUsesDest(uint8_t t) { return ((t >> 1) & 0x55) != (t & 0x55); }

// The operation applied to every bit of three words: bit i of the result is
// the table's entry for bit i of p, s and d.
constexpr uint32_t ApplyRop(uint8_t t, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (((t >> i) & 1) == 0) continue;
        out |= ((i & 4) != 0 ? p : ~p) & ((i & 2) != 0 ? s : ~s) & ((i & 1) != 0 ? d : ~d);
    }
    return out;
}

// The operation's name for messages: "SRCAND", or its dwRop in hexadecimal.
std::string RopName(uint32_t dwRop);

// One row of the picture combined in place: dest[i] becomes the operation of
// pattern[i], source[i] and dest[i] wherever cover[i] is not 0. All three
// are 0xAARRGGBB premultiplied; the colours are combined straight, and the
// result is opaque.
void CombineRow(uint8_t table, const uint32_t* pattern, const uint32_t* source, const uint8_t* cover, uint32_t* dest,
                int width);

}  // namespace zrender

#endif  // ZORA_RENDERER_RASTER_OPS_H
