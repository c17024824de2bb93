// rop.cpp: raster operations in vector pictures.
//
// SVG and PDF have no blend that combines a drawing with what lies under it
// bit by bit; drawn through a blend, cairo turns the whole page into pixels.
// A vector picture instead draws the colour the operation gives on the bare
// page.
#include <optional>
#include <string>

#include "painter.h"

namespace zrender {

uint32_t VectorRopColor(uint32_t rop2, uint32_t rgb, uint32_t background, const NoteFn& note) {
    const char* name = nullptr;
    switch (rop2) {
        case 13: return rgb;          // R2_COPYPEN
        case 1: return 0x000000;      // R2_BLACK
        case 16: return 0xFFFFFF;     // R2_WHITE
        case 6: name = "R2_NOT"; break;
        case 7: name = "R2_XORPEN"; break;
        case 9: name = "R2_MASKPEN"; break;
        case 15: name = "R2_MERGEPEN"; break;
        default:
            if (note) note("raster operation " + std::to_string(rop2) + " drawn as a copy");
            return rgb;
    }
    if ((background >> 24) != 0xFF) {
        if (note) note(std::string(name) + " drawn as a copy in vector output");
        return rop2 == 6 ? 0x000000 : rgb;
    }
    const uint32_t page = background & 0xFFFFFF;
    if (note) note(std::string(name) + " approximated in vector output: the colour combined with the background");
    switch (rop2) {
        case 6: return ~page & 0xFFFFFF;
        case 7: return rgb ^ page;
        case 9: return rgb & page;
        default: return rgb | page;
    }
}

std::optional<uint32_t> VectorRopOverPattern(uint32_t rop2, const NoteFn& note) {
    // As on a page that is not solid: nothing to combine with.
    const uint32_t c = VectorRopColor(rop2, 0, 0, note);
    if (rop2 == 1 || rop2 == 6 || rop2 == 16) return c;
    return std::nullopt;
}

}  // namespace zrender
