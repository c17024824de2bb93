// SPDX-License-Identifier: MIT
// paint_rules.cpp: the device context's pen, brush and modes turned into the
// settings painters draw.
#include "paint_rules.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "raster_ops.h"

namespace zrender {

namespace {

constexpr double kMaxPenWidth = 1.0e5;  // canvas pixels; wider pens draw this wide
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// COLORREF (0x00BBGGRR) to 0xRRGGBB and back: the swap is its own inverse.
constexpr uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// ---- Pens ---------------------------------------------------------------------------

// The dashes of PS_DASH to PS_DASHDOTDOT: cosmetic pens dash in device
// pixels; wide pens scale the dashes with their width.
struct Dashes {
    int count;
    double on_off[6];
};
constexpr Dashes kCosmeticDashes[] = {{2, {18, 6}}, {2, {3, 3}}, {4, {9, 6, 3, 6}}, {6, {9, 3, 3, 3, 3, 3}}};
constexpr Dashes kWideDashes[] = {{2, {3, 1}}, {2, {1, 1}}, {4, {3, 1, 1, 1}}, {6, {3, 1, 1, 1, 1, 1}}};

constexpr bool Dashed(uint32_t penStyle) { return penStyle >= gdi::PS_DASH && penStyle <= gdi::PS_DASHDOTDOT; }

// An EMF+ pen: its exact width (a pixel at the least, as every line
// shows), its caps, joins and dashes, its alpha. Square caps and bevel
// joins are drawn as the nearest the painters have.
void ApplyPlusPen(const zinterp::PlusStyle& plus, StrokeSettings* k) {
    k->width = std::clamp(plus.penWidth, 1.0, kMaxPenWidth);
    k->hairline = plus.penWidth <= 1.0;
    k->cap = plus.cap == zinterp::PlusStyle::Round ? LineCap::Round : LineCap::Butt;
    k->join = plus.join == zinterp::PlusStyle::RoundJoin ? LineJoin::Round : LineJoin::Miter;
    k->dashes = plus.dashes;
    k->alpha = plus.penAlpha / 255.0;
}

StrokeSettings ResolveStroke(const GdiStyle& dc, bool fill, const PaintTarget& target, const NoteFn& note) {
    StrokeSettings k;
    k.on = true;
    const Pen& pen = dc.pen;
    const double device = std::max(1.0, dc.unit);
    const double trueWidth = std::min(std::fabs(double(pen.width)) * dc.unit, kMaxPenWidth);
    // Never thinner than a pixel, so that every line shows.
    k.width = std::max(1.0, trueWidth);
    // A pen as thin as a device pixel draws the pixels from one end to the
    // other and no further, as the device's cosmetic lines do: round caps
    // would close the gaps of lines drawn as rows of short dashes.
    k.hairline = k.width <= 1.5 * device;
    const bool dashed = Dashed(pen.style);
    k.cap = k.hairline || dashed ? LineCap::Butt : LineCap::Round;
    k.join = LineJoin::Round;
    if (dashed) {
        const Dashes& d = (k.hairline ? kCosmeticDashes : kWideDashes)[pen.style - gdi::PS_DASH];
        const double scale = k.hairline ? device : k.width;
        for (int i = 0; i < d.count; ++i) k.dashes.push_back(d.on_off[i] * scale);
    }
    // A filled shape outlined in its own solid colour (the way regions and
    // pattern blits come, so that the outline does not show) keeps the
    // pen's true width: widened to the one pixel a visible hairline needs,
    // it would thicken every thin filled bar, such as the cell borders of
    // tables.
    if (fill && dc.brush.style == ZORA_BRUSH_SOLID && pen.style == gdi::PS_SOLID && pen.color == dc.brush.color)
        k.width = trueWidth;
    const RopColor c = ResolveRop(dc.rop2, pen.color, target, note);
    k.color = c.color;
    k.blend = c.blend;
    if (dc.plus.on) ApplyPlusPen(dc.plus, &k);
    return k;
}

// ---- Brushes --------------------------------------------------------------------------

// The paint of the brush's pattern, or None for a brush drawn in its colour.
FillSettings::Paint PatternOf(const GdiStyle& dc) {
    using Paint = FillSettings::Paint;
    switch (dc.brush.style) {
        case ZORA_BRUSH_HATCHED: return Paint::Hatch;
        case ZORA_BRUSH_MONO_PATTERN: return dc.mono != nullptr ? Paint::Mono : Paint::None;
        case ZORA_BRUSH_GRADIENT:
            return dc.gradient != nullptr && !dc.gradient->stops.empty() ? Paint::Gradient : Paint::None;
        case ZORA_BRUSH_IMAGE_PATTERN: return dc.image != nullptr && !dc.image->Empty() ? Paint::Image : Paint::None;
        default: return Paint::None;  // solid, and unknown styles (the canvas notes them)
    }
}

FillSettings ResolveFill(const GdiStyle& dc, const PaintTarget& target, const NoteFn& note) {
    using Paint = FillSettings::Paint;
    FillSettings f;
    const Brush& b = dc.brush;
    // A hollow brush, and a gradient fill whose gradient was never defined,
    // fill nothing.
    if (b.style == ZORA_BRUSH_HOLLOW || (b.style == ZORA_BRUSH_GRADIENT && b.extra == ZORA_NO_GRADIENT &&
                                         PatternOf(dc) == Paint::None))
        return f;
    f.color = b.color;
    f.bkColor = dc.bkColor;
    f.origin = dc.brushOrigin;
    f.tileUnit = std::max(1.0, dc.unit);
    f.paint = PatternOf(dc);
    if (f.paint == Paint::None) {
        const RopColor c = ResolveRop(dc.rop2, b.color, target, note);
        f.paint = Paint::Solid;
        f.color = c.color;
        f.blend = c.blend;
        return f;
    }
    if (dc.rop2 != gdi::R2_COPYPEN) {
        if (const std::optional<uint32_t> c = ResolveRopOverPattern(dc.rop2, target, &f.blend, note)) {
            f.paint = Paint::Solid;
            f.color = *c;
            return f;
        }
    }
    switch (f.paint) {
        case Paint::Hatch:
            f.hatch = b.extra;
            // No such hatch: nothing between the lines, and no lines.
            if (b.extra > gdi::HS_DIAGCROSS) f.paint = Paint::None;
            break;
        case Paint::Mono: f.mono = dc.mono; break;
        case Paint::Gradient:
            f.gradient = dc.gradient;
            f.gradientFrom = dc.gradientFrom;
            f.gradientTo = dc.gradientTo;
            break;
        default:
            f.image = dc.image;
            f.imageId = dc.imageId;
    }
    return f;
}

// ---- Raster operations ------------------------------------------------------------------

// On pixels: the blend of each operation that has one, and the colour of
// those that ignore the pen's.
constexpr int64_t kPenColor = -1;
struct PixelRop {
    uint32_t rop2;
    Blend blend;
    int64_t color;     // COLORREF, or kPenColor
    const char* note;  // what is approximated, or null
};
constexpr PixelRop kPixelRops[] = {
    {gdi::R2_COPYPEN, Blend::Over, kPenColor, nullptr},
    {gdi::R2_BLACK, Blend::Over, kBlack, nullptr},
    {gdi::R2_WHITE, Blend::Over, kWhite, nullptr},
    {gdi::R2_NOT, Blend::Difference, kWhite, nullptr},
    {gdi::R2_XORPEN, Blend::Difference, kPenColor, "R2_XORPEN drawn as a difference blend"},
    {gdi::R2_MASKPEN, Blend::Multiply, kPenColor, nullptr},
    {gdi::R2_MERGEPEN, Blend::Lighten, kPenColor, nullptr},
};

const PixelRop& PixelRopOf(uint32_t rop2, const NoteFn& note) {
    for (const PixelRop& r : kPixelRops) {
        if (r.rop2 != rop2) continue;
        if (r.note != nullptr && note) note(r.note);
        return r;
    }
    if (note) note("raster operation " + std::to_string(rop2) + " drawn as a copy");
    return kPixelRops[0];
}

// In a vector picture: the colour (0xRRGGBB) the operation makes of `rgb` on
// a page of `background` (0xAARRGGBB).
uint32_t VectorRopColor(uint32_t rop2, uint32_t rgb, uint32_t background, const NoteFn& note) {
    const char* name = nullptr;
    switch (rop2) {
        case gdi::R2_COPYPEN: return rgb;
        case gdi::R2_BLACK: return kBlack;
        case gdi::R2_WHITE: return kWhite;
        case gdi::R2_NOT: name = "R2_NOT"; break;
        case gdi::R2_XORPEN: name = "R2_XORPEN"; break;
        case gdi::R2_MASKPEN: name = "R2_MASKPEN"; break;
        case gdi::R2_MERGEPEN: name = "R2_MERGEPEN"; break;
        default:
            if (note) note("raster operation " + std::to_string(rop2) + " drawn as a copy");
            return rgb;
    }
    if ((background >> 24) != 0xFF) {
        if (note) note(std::string(name) + " drawn as a copy in vector output");
        return rop2 == gdi::R2_NOT ? kBlack : rgb;
    }
    const uint32_t page = background & 0xFFFFFF;
    if (note) note(std::string(name) + " approximated in vector output: the colour combined with the background");
    switch (rop2) {
        case gdi::R2_NOT: return ~page & 0xFFFFFF;
        case gdi::R2_XORPEN: return rgb ^ page;
        case gdi::R2_MASKPEN: return rgb & page;
        default: return rgb | page;
    }
}

constexpr bool IgnoresThePen(uint32_t rop2) {
    return rop2 == gdi::R2_BLACK || rop2 == gdi::R2_NOT || rop2 == gdi::R2_WHITE;
}

}  // namespace

Style ResolveStyle(const GdiStyle& dc, bool fill, bool stroke, const PaintTarget& target, const NoteFn& note) {
    Style s;
    if (fill) s.fill = ResolveFill(dc, target, note);
    if (fill && dc.plus.on) s.fill.alpha = dc.plus.brushAlpha / 255.0;
    s.fill.evenOdd = dc.fillMode != gdi::WINDING;
    if (stroke && dc.pen.style != gdi::PS_NULL) s.stroke = ResolveStroke(dc, fill, target, note);
    // An opaque background shows between the lines of a hatch and between
    // the dashes of a pen.
    const bool opaque = dc.bkMode == gdi::OPAQUE;
    s.background.underFill = fill && opaque && dc.brush.style == ZORA_BRUSH_HATCHED;
    s.background.underStroke = s.stroke.on && opaque && Dashed(dc.pen.style);
    s.background.color = dc.bkColor;
    return s;
}

FillSettings ResolveFloodFill(const GdiStyle& dc) {
    FillSettings f;
    if (dc.brush.style != ZORA_BRUSH_HOLLOW) f.paint = FillSettings::Paint::Solid;
    f.color = dc.brush.color;
    return f;
}

RopColor ResolveRop(uint32_t rop2, uint32_t color, const PaintTarget& target, const NoteFn& note) {
    if (!target.pixels) return {SwapRedBlue(VectorRopColor(rop2, SwapRedBlue(color), target.background, note)), Blend::Over};
    const PixelRop& r = PixelRopOf(rop2, note);
    return {r.color == kPenColor ? color : static_cast<uint32_t>(r.color), r.blend};
}

std::optional<uint32_t> ResolveRopOverPattern(uint32_t rop2, const PaintTarget& target, Blend* blend,
                                              const NoteFn& note) {
    if (!target.pixels) {
        // As on a page that is not solid: nothing to combine with.
        *blend = Blend::Over;
        const uint32_t c = VectorRopColor(rop2, kBlack, 0, note);
        if (IgnoresThePen(rop2)) return SwapRedBlue(c);
        return std::nullopt;
    }
    const PixelRop& r = PixelRopOf(rop2, note);
    *blend = r.blend;
    if (r.color != kPenColor) return static_cast<uint32_t>(r.color);
    return std::nullopt;
}

RasterSettings ResolveRaster(const GdiStyle& dc, uint32_t dwRop, const NoteFn& note) {
    RasterSettings r;
    r.table = RopTable(dwRop);
    if (!RopUsesPattern(r.table)) return r;
    GdiStyle copy = dc;
    copy.rop2 = gdi::R2_COPYPEN;
    const PaintTarget pixels{true, 0xFFFFFFFF};
    const Style s = ResolveStyle(copy, true, false, pixels, note);
    r.pattern = s.fill;
    r.background = s.background;
    return r;
}

uint32_t RasterPatternColor(const GdiStyle& dc, const NoteFn& note) {
    if (dc.brush.style == ZORA_BRUSH_HOLLOW) return kBlack;
    if (dc.brush.style != ZORA_BRUSH_SOLID && note)
        note("brush pattern of a raster operation drawn in the brush's colour in vector output");
    return dc.brush.color & 0xFFFFFF;
}

}  // namespace zrender
