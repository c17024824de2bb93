/* SPDX-License-Identifier: MIT */
// color.h: the colour reader shared by every record that carries a colour.
#ifndef ZORA_GRAPHICS_COLOR_H
#define ZORA_GRAPHICS_COLOR_H

#include <cstdint>

#include "frame/state.h"

namespace zora {

enum : uint32_t { kPaletteRelative = 0x02000000 };

// Reads four bytes and returns a colour 0x00BBGGRR. flag 0: a COLORREF (red,
// green, blue, flags), where flags 1 names an entry of the palette selected
// last and flags 2 marks a palette-relative colour; any other flag: an
// RGBQUAD (blue, green, red, reserved). A byte missing at the end of the
// input counts as 0xFF and is not reported.
uint32_t EmfReadColor(const ProcBlock& pb, int flag);

// The colour four bytes as read by EmfReadQuad give, with the palette as it
// is now: EmfReadColor without the read.
uint32_t EmfColorOf(const EmfState& st, uint32_t bytes, int flag);

// EmfColorOf for a COLORREF (flag 0), in place where a colour is worked out
// on every selection: only the palette flags need the palette.
[[gnu::always_inline]] inline uint32_t EmfColorRef(const EmfState& st, uint32_t bytes) {
    const uint32_t flags = bytes >> 24;
    return flags == 1 || flags == 2 ? EmfColorOf(st, bytes, 0) : bytes & 0x00FFFFFFu;
}

}  // namespace zora

#endif  // ZORA_GRAPHICS_COLOR_H
