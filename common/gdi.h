/* SPDX-License-Identifier: MIT */
// gdi.h: the values of the Windows device context that travel in an
// Enhanced Metafile and, unchanged, through the module's drawing commands:
// pen styles (GA_PEN), hatch styles (GA_BRUSH of a hatched brush), mix modes
// (GA_ROP2), background modes (GA_BK_MODE, text runs), polygon fill modes
// (GA_POLY_FILL_MODE) and text alignment (GC_TEXT_POSITION). The names are
// the GDI ones, so that code reads as the metafile's own terms; the brush
// styles the module sends are its own (ZORA_BRUSH_* in zorez_ora.h) and only
// share the first four of these.
#ifndef ZORA_COMMON_GDI_H
#define ZORA_COMMON_GDI_H

#include <cstdint>

namespace zcommon {
namespace gdi {

enum PenStyle : uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

enum BrushStyle : uint32_t {
    BS_SOLID = 0,
    BS_NULL = 1,  // BS_HOLLOW
    BS_HATCHED = 2,
    BS_PATTERN = 3,
};

enum HatchStyle : uint32_t {
    HS_HORIZONTAL = 0,  // -----
    HS_VERTICAL = 1,    // |||||
    HS_FDIAGONAL = 2,   // \\\\\ from the top left
    HS_BDIAGONAL = 3,   // /////
    HS_CROSS = 4,       // +++++
    HS_DIAGCROSS = 5,   // xxxxx
};

// Binary raster operations: how a pen or brush combines with the pixels
// under it.
enum Rop2 : uint32_t {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

enum BackgroundMode : uint32_t {
    TRANSPARENT = 1,
    OPAQUE = 2,
};

enum PolyFillMode : uint32_t {
    ALTERNATE = 1,  // even-odd
    WINDING = 2,    // non-zero
};

enum TextAlign : uint32_t {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    // The bits of each direction, to take the choice out of the alignment.
    TA_HORIZONTAL_BITS = TA_LEFT | TA_RIGHT | TA_CENTER,
    TA_VERTICAL_BITS = TA_TOP | TA_BOTTOM | TA_BASELINE,
};

}  // namespace gdi
}  // namespace zcommon

#endif  // ZORA_COMMON_GDI_H
