// color.cpp: the colour reader.
#include "graphics/color.h"

#include "input/stream.h"

namespace zora {

uint32_t EmfReadColor(const ProcBlock& pb, int flag) {
    const EmfState& st = pb.state;
    InStream* in = st.inStream;
    uint32_t b[4];
    if (in->left >= 4) {  // the whole colour in the buffer
        for (int i = 0; i < 4; ++i) b[i] = in->cursor[i];
        in->cursor += 4;
        in->left -= 4;
    } else {
        for (uint32_t& v : b) v = static_cast<uint32_t>(EmfReadByte(in)) & 0xFFu;
    }
    if (flag != 0) return b[0] << 16 | b[1] << 8 | b[2];
    const uint32_t rgb = b[0] | b[1] << 8 | b[2] << 16;
    switch (b[3]) {
        case 1:  // PALETTEINDEX: only the first byte is the index
            return b[0] < st.paletteColorCount ? st.paletteColors[b[0]] : b[0] * 0x010101u;
        case 2:  // PALETTERGB
            return rgb + kPaletteRelative;
        default:
            return rgb;
    }
}

}  // namespace zora
