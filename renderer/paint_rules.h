/* SPDX-License-Identifier: MIT */
// paint_rules.h: how the device context's pen, brush and modes draw, decided
// once for every painter.
//
// The interpreter keeps the device context as the module sets it and hands
// it with each figure (zinterp::DrawState); the canvas adds the image
// pattern's pixels (GdiStyle: styles, logical widths, the mix and
// background modes) and, just before it hands the figure on, has these
// rules turn it into the settings a painter draws (painter.h: Style): the pen's width, dashes and caps in canvas
// pixels, the brush as a solid colour or one of its patterns, the opaque
// background passes, and what the raster operation becomes on the painter's
// target.
#ifndef ZORA_RENDERER_PAINT_RULES_H
#define ZORA_RENDERER_PAINT_RULES_H

#include <cstdint>
#include <optional>

#include "painter.h"

namespace zrender {

// ---- The device context, as the module sends it -------------------------------
// Colours are COLORREFs, 0x00BBGGRR.

using zinterp::Brush;
using zinterp::Pen;

// What a figure is drawn with. The brush's pattern, when it has one, is
// looked up by the canvas: `mono`, `gradient` or `image` is set for the
// brush styles of those patterns (and left null when the pattern is unknown,
// which draws the brush's colour).
struct GdiStyle {
    Pen pen;
    Brush brush;
    uint32_t bkColor = 0xFFFFFF, bkMode = gdi::TRANSPARENT, fillMode = gdi::ALTERNATE, rop2 = gdi::R2_COPYPEN;
    double unit = 1;   // canvas pixels per device pixel (pens and patterns scale by it)
    Pt brushOrigin;    // in canvas pixels, where patterns are laid from
    const MonoTile* mono = nullptr;
    const Gradient* gradient = nullptr;
    Pt gradientFrom, gradientTo;  // the gradient's axis, in canvas pixels
    const Image* image = nullptr;
    uint32_t imageId = 0;
    zinterp::PlusStyle plus;  // an EMF+ figure's alpha, exact pen and anti-aliasing
};

// ---- The rules ---------------------------------------------------------------------

// The settings of a figure filled (`fill`) and outlined (`stroke`) with
// `dc` on `target`. What is approximated is told to `note`.
Style ResolveStyle(const GdiStyle& dc, bool fill, bool stroke, const PaintTarget& target, const NoteFn& note);

// A flood fill takes the brush's colour, whatever its pattern and the raster
// operation; a hollow brush fills nothing.
FillSettings ResolveFloodFill(const GdiStyle& dc);

// How a bitmap record's image combines with a picture of pixels by the
// ternary raster operation dwRop: its table, and the brush as the
// operation's pattern, drawn as a copy whatever the mix mode of lines.
RasterSettings ResolveRaster(const GdiStyle& dc, uint32_t dwRop, const NoteFn& note);
// The one colour (COLORREF) that stands for the brush where a vector
// picture combines images itself: the brush's colour, its pattern told to
// `note` when it has one; black for a hollow brush.
uint32_t RasterPatternColor(const GdiStyle& dc, const NoteFn& note);

// What a raster operation makes of a colour drawn on `target`: the colour
// to draw and how to blend it. Pixels blend (R2_NOT blends white by
// difference, R2_BLACK and R2_WHITE replace the colour); a vector picture
// has no blend that combines a drawing with what lies under it bit by bit
// (drawn through one, cairo turns the whole page into pixels), and is given
// the colour the operation makes on the bare page: exact on a page of a
// solid colour, the colour itself otherwise.
struct RopColor {
    uint32_t color;  // COLORREF
    Blend blend;
};
RopColor ResolveRop(uint32_t rop2, uint32_t color, const PaintTarget& target, const NoteFn& note);
// The same for a pattern or gradient, which has no one colour to combine:
// a colour that replaces it (R2_BLACK, R2_WHITE, and R2_NOT: black on a
// vector picture, white blended by difference on pixels), or nullopt with
// `blend` set when the pattern is drawn as it is.
std::optional<uint32_t> ResolveRopOverPattern(uint32_t rop2, const PaintTarget& target, Blend* blend,
                                              const NoteFn& note);

}  // namespace zrender

#endif  // ZORA_RENDERER_PAINT_RULES_H
