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

}  // namespace zora

#endif  // ZORA_GRAPHICS_COLOR_H
