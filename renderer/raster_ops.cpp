// SPDX-License-Identifier: MIT
// raster_ops.cpp: the names of the raster operations and their arithmetic
// on rows of pixels.
#include "raster_ops.h"

#include <cstdio>

namespace zrender {
namespace {

// A premultiplied pixel as straight 0x00RRGGBB: what the bitmap or the
// picture holds there, the colour its bits are combined in.
uint32_t Straight(uint32_t px) {
    const uint32_t a = px >> 24;
    if (a == 255) return px & 0xFFFFFF;
    if (a == 0) return 0;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (px >> shift) & 0xFF;
        out |= ((c * 255 + a / 2) / a > 255 ? 255 : (c * 255 + a / 2) / a) << shift;
    }
    return out;
}

}  // namespace

std::string RopName(uint32_t dwRop) {
    struct Named {
        uint32_t rop;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {rop::SRCCOPY, "SRCCOPY"},     {rop::SRCPAINT, "SRCPAINT"},     {rop::SRCAND, "SRCAND"},
        {rop::SRCINVERT, "SRCINVERT"}, {rop::SRCERASE, "SRCERASE"},     {rop::NOTSRCCOPY, "NOTSRCCOPY"},
        {rop::NOTSRCERASE, "NOTSRCERASE"}, {rop::MERGECOPY, "MERGECOPY"}, {rop::MERGEPAINT, "MERGEPAINT"},
        {rop::PATCOPY, "PATCOPY"},     {rop::PATPAINT, "PATPAINT"},     {rop::PATINVERT, "PATINVERT"},
        {rop::DSTINVERT, "DSTINVERT"}, {rop::BLACKNESS, "BLACKNESS"},   {rop::WHITENESS, "WHITENESS"},
    };
    // The low word only says how the device evaluates the table: the table
    // alone names the operation.
    for (const Named& n : kNames)
        if (RopTable(n.rop) == RopTable(dwRop)) return n.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(dwRop));
    return buf;
}

void CombineRow(uint8_t table, const uint32_t* pattern, const uint32_t* source, const uint8_t* cover, uint32_t* dest,
                int width) {
    for (int i = 0; i < width; ++i) {
        if (cover[i] == 0) continue;
        dest[i] = 0xFF000000u | (ApplyRop(table, Straight(pattern[i]), Straight(source[i]), Straight(dest[i])) & 0xFFFFFF);
    }
}

}  // namespace zrender
