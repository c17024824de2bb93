// SPDX-License-Identifier: MIT
// color.cpp: the colour reader.
#include "graphics/color.h"

#include "input/readers.h"

namespace zora {

uint32_t EmfColorOf(const EmfState& st, uint32_t bytes, int flag) {
    const uint32_t b0 = bytes & 0xFF, b1 = bytes >> 8 & 0xFF, b2 = bytes >> 16 & 0xFF, b3 = bytes >> 24;
    if (flag != 0) return b0 << 16 | b1 << 8 | b2;
    const uint32_t rgb = bytes & 0x00FFFFFFu;
    switch (b3) {
        case 1:  // PALETTEINDEX: only the first byte is the index
            return b0 < st.paletteColorCount ? st.paletteColors[b0] : b0 * 0x010101u;
        case 2:  // PALETTERGB
            return rgb + kPaletteRelative;
        default:
            return rgb;
    }
}

uint32_t EmfReadColor(const ProcBlock& pb, int flag) {
    return EmfColorOf(pb.state, EmfReadQuad(pb), flag);
}

}  // namespace zora
