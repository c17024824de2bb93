// SPDX-License-Identifier: MIT
// The paint rules: the device context's pen, brush and modes as the settings
// every painter draws. The pictures both painters make of these settings
// are compared in painters_agree_test.cpp; here, the decisions themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint_rules.h"

namespace zrender {
namespace {

using Paint = FillSettings::Paint;
// A COLORREF keeps red in its lowest byte and blue in its third, so 0x0000FF is red, and the
// 0xFFFF00 expected further down is cyan, not yellow.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;  // COLORREFs
// The flag is true for a target of pixels and false for vector output. The second value is the
// page's colour with alpha in its top byte: 0x00FFFFFF has alpha 0 and stands for no page at all,
// which changes what a raster operation can be combined with.
constexpr PaintTarget kVectorOnWhite{false, 0xFFFFFFFF}, kVectorOnNothing{false, 0x00FFFFFF},
    kPixels{true, 0xFFFFFFFF};

// Sets the pen and the unit alone; every other field keeps the GdiStyle default, so a changed
// default can change what these tests see. `unit` is canvas pixels per device pixel.
GdiStyle PenOf(uint32_t style, int32_t width, double unit = 1) {
    GdiStyle s;
    s.pen = {style, width, kBlue};
    s.unit = unit;
    return s;
}
// The arguments run style, extra, colour, while the brush itself is filled as style, colour,
// extra. `extra` is the hatch for a hatched brush and ZORA_NO_GRADIENT for a gradient brush that
// has no gradient.
GdiStyle BrushOf(uint32_t style, uint32_t extra = 0, uint32_t color = kRed) {
    GdiStyle s;
    s.brush = {style, color, extra};
    return s;
}

// The widths expected are the pen's magnitude times the unit, held between 1 and 1e5 canvas
// pixels: -3 at unit 1 gives 3, 1 at unit 0.25 gives 0.25 and is raised to 1, and 200000 is cut to
// 1e5.
TEST(PaintRules, PensTakeTheirWidthDashesAndCapsInCanvasPixels) {
    struct Case {
        uint32_t style;
        int32_t width;
        double unit;
        double strokeWidth;
        // Hairline dashes are fixed lengths times the unit: dots of 3 at unit 2 become {6, 6}.
        // Wide dashes are multiples of the stroke width instead: a dash-dot pen of 4 at unit 0.5
        // strokes 2 wide, and 3, 1, 1, 1 times 2 gives {6, 2, 2, 2}.
        std::vector<double> dashes;
        // Round caps are expected only of wide undashed pens; hairlines and dashed pens of any
        // width end in butt caps. The join is round in every row.
        LineCap cap;
        // The row of width 1 at unit 0.25 is still a hairline although 1 is more than 1.5 x 0.25,
        // so the limit cannot be taken from a unit below 1 as it stands.
        bool hairline;
    } cases[] = {
        {gdi::PS_SOLID, 1, 1, 1, {}, LineCap::Butt, true},
        {gdi::PS_SOLID, 0, 1, 1, {}, LineCap::Butt, true},      // width 0 is one pixel
        {gdi::PS_SOLID, -3, 1, 3, {}, LineCap::Round, false},   // the magnitude
        {gdi::PS_SOLID, 1, 0.25, 1, {}, LineCap::Butt, true},   // never thinner than a pixel
        {gdi::PS_SOLID, 200000, 1, 1e5, {}, LineCap::Round, false},
        {gdi::PS_INSIDEFRAME, 3, 1, 3, {}, LineCap::Round, false},
        {gdi::PS_DASH, 1, 1, 1, {18, 6}, LineCap::Butt, true},
        {gdi::PS_DOT, 1, 2, 2, {6, 6}, LineCap::Butt, true},    // cosmetic dashes in device pixels
        {gdi::PS_DASHDOT, 1, 1, 1, {9, 6, 3, 6}, LineCap::Butt, true},
        {gdi::PS_DASHDOTDOT, 0, 1, 1, {9, 3, 3, 3, 3, 3}, LineCap::Butt, true},
        {gdi::PS_DASH, 4, 1, 4, {12, 4}, LineCap::Butt, false},  // wide dashes scale with the width
        {gdi::PS_DASHDOT, 4, 0.5, 2, {6, 2, 2, 2}, LineCap::Butt, false},
        {gdi::PS_DASHDOTDOT, 1, 1.5, 1.5, {13.5, 4.5, 4.5, 4.5, 4.5, 4.5}, LineCap::Butt, true},  // 1.5 <= 1.5 x 1.5
        {gdi::PS_DASHDOTDOT, 2, 1.5, 3, {9, 3, 3, 3, 3, 3}, LineCap::Butt, false},                // 3 > 1.5 x 1.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.width) + "/" + std::to_string(c.unit));
        // Only the outline is asked for, so the default brush has no say in the result, and no
        // callback is given for notes.
        const StrokeSettings k = ResolveStyle(PenOf(c.style, c.width, c.unit), false, true, kVectorOnWhite, {}).stroke;
        EXPECT_TRUE(k.on);
        EXPECT_DOUBLE_EQ(k.width, c.strokeWidth);
        // Vectors are compared exactly, unlike the widths above. The lengths in the table, such as
        // 13.5 and 4.5, are exact in binary; a row with a length that is not could fail by
        // rounding.
        EXPECT_EQ(k.dashes, c.dashes);
        EXPECT_EQ(k.cap, c.cap);
        EXPECT_EQ(k.join, LineJoin::Round);
        EXPECT_EQ(k.hairline, c.hairline);
        EXPECT_EQ(k.color, kBlue);
    }
}

// The one-pixel minimum is lifted only when the shape is filled, the pen is PS_SOLID and its
// colour is the brush's. Then width 0 stays 0 and width 1 at unit 0.25 stays 0.25. The last three
// rows each break one of these conditions and get the minimum of 1 back.
TEST(PaintRules, AShapeOutlinedInItsOwnColourKeepsThePensTrueWidth) {
    struct Case {
        const char* name;
        bool fill;
        uint32_t penStyle, penColor;
        int32_t width;
        double unit, expect;
    } cases[] = {
        {"own colour", true, gdi::PS_SOLID, kRed, 0, 1, 0},
        {"own colour, small device pixels", true, gdi::PS_SOLID, kRed, 1, 0.25, 0.25},
        {"own colour, wide", true, gdi::PS_SOLID, kRed, 3, 1, 3},
        {"another colour", true, gdi::PS_SOLID, kBlue, 0, 1, 1},
        {"not filled", false, gdi::PS_SOLID, kRed, 0, 1, 1},
        {"inside frame", true, gdi::PS_INSIDEFRAME, kRed, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The brush takes BrushOf's default colour, kRed, so rows whose pen is kRed are the ones
        // outlined in the fill's own colour.
        GdiStyle s = BrushOf(ZORA_BRUSH_SOLID);
        s.pen = {c.penStyle, c.width, c.penColor};
        s.unit = c.unit;
        EXPECT_DOUBLE_EQ(ResolveStyle(s, c.fill, true, kVectorOnWhite, {}).stroke.width, c.expect);
    }
}

// A background under the fill needs a hatched brush, OPAQUE mode and a filled shape; one under the
// outline needs a dashed pen, OPAQUE mode and a stroked shape. The rows drop these conditions in
// turn, and either flag must then be false.
TEST(PaintRules, OpaqueBackgroundsShowUnderHatchesAndDashesOnly) {
    struct Case {
        const char* name;
        uint32_t brush, pen, bkMode;
        bool fill, stroke;
        // `strokeOn` is false for a null pen even when a stroke is asked for, and false for a real
        // pen when it is not.
        bool underFill, underStroke, strokeOn;
    } cases[] = {
        {"hatch, opaque", ZORA_BRUSH_HATCHED, gdi::PS_NULL, gdi::OPAQUE, true, true, true, false, false},
        {"hatch, transparent", ZORA_BRUSH_HATCHED, gdi::PS_NULL, gdi::TRANSPARENT, true, true, false, false, false},
        {"hatch not filled", ZORA_BRUSH_HATCHED, gdi::PS_NULL, gdi::OPAQUE, false, true, false, false, false},
        {"solid, opaque", ZORA_BRUSH_SOLID, gdi::PS_SOLID, gdi::OPAQUE, true, true, false, false, true},
        {"dashes, opaque", ZORA_BRUSH_HOLLOW, gdi::PS_DOT, gdi::OPAQUE, true, true, false, true, true},
        {"dashes, transparent", ZORA_BRUSH_HOLLOW, gdi::PS_DOT, gdi::TRANSPARENT, true, true, false, false, true},
        {"dashes not stroked", ZORA_BRUSH_HOLLOW, gdi::PS_DOT, gdi::OPAQUE, true, false, false, false, false},
        {"null pen", ZORA_BRUSH_HOLLOW, gdi::PS_NULL, gdi::OPAQUE, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GdiStyle s = BrushOf(c.brush, gdi::HS_CROSS);
        s.pen = {c.pen, 1, kBlue};
        s.bkMode = c.bkMode;
        s.bkColor = kGreen;
        const Style r = ResolveStyle(s, c.fill, c.stroke, kVectorOnWhite, {});
        EXPECT_EQ(r.background.underFill, c.underFill);
        EXPECT_EQ(r.background.underStroke, c.underStroke);
        // The colour is carried over in every row, even where both flags are false, so painters
        // must go by the flags and not by the colour.
        EXPECT_EQ(r.background.color, kGreen);
        EXPECT_EQ(r.stroke.on, c.strokeOn);
    }
}

TEST(PaintRules, BrushesBecomeAColourOrTheirPattern) {
    // The styles below hold only the addresses of the tile, gradients and image, so these have to
    // outlive every copy of a style made in the table and the loop.
    static const MonoTile mono{};
    static const Gradient gradient{180, {{0, kRed}, {100, kBlue}}}, noStops{};
    static Image image;
    image.width = image.height = 1;
    image.pixels = {0xFF000000};
    struct Case {
        const char* name;
        GdiStyle style;
        Paint paint;
    };
    GdiStyle m = BrushOf(ZORA_BRUSH_MONO_PATTERN), g = BrushOf(ZORA_BRUSH_GRADIENT), i = BrushOf(ZORA_BRUSH_IMAGE_PATTERN);
    m.mono = &mono;
    g.gradient = &gradient;
    i.image = &image;
    // A copy of the complete gradient style, so that the missing stops are the only difference
    // between the two rows.
    GdiStyle stopless = g;
    stopless.gradient = &noStops;
    // A pattern whose data is missing falls back to a solid fill in the brush's colour, as does an
    // unknown style. Two rows paint nothing instead: hatch 6, one past HS_DIAGCROSS, and a
    // gradient brush marked ZORA_NO_GRADIENT.
    const std::vector<Case> cases = {
        {"hollow", BrushOf(ZORA_BRUSH_HOLLOW), Paint::None},
        {"solid", BrushOf(ZORA_BRUSH_SOLID), Paint::Solid},
        {"hatch", BrushOf(ZORA_BRUSH_HATCHED, gdi::HS_DIAGCROSS), Paint::Hatch},
        {"no such hatch", BrushOf(ZORA_BRUSH_HATCHED, 6), Paint::None},
        {"mono", m, Paint::Mono},
        {"mono without its tile", BrushOf(ZORA_BRUSH_MONO_PATTERN), Paint::Solid},
        {"gradient", g, Paint::Gradient},
        {"gradient without stops", stopless, Paint::Solid},
        {"gradient fill without its gradient", BrushOf(ZORA_BRUSH_GRADIENT, ZORA_NO_GRADIENT), Paint::None},
        {"image", i, Paint::Image},
        {"image without its image", BrushOf(ZORA_BRUSH_IMAGE_PATTERN), Paint::Solid},
        {"unknown style", BrushOf(5), Paint::Solid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GdiStyle s = c.style;
        s.bkColor = kGreen;
        s.unit = 0.5;
        // The two coordinates differ, so an origin with its axes swapped would be caught below.
        s.brushOrigin = {3, 4};
        const FillSettings f = ResolveStyle(s, true, false, kVectorOnWhite, {}).fill;
        EXPECT_EQ(f.paint, c.paint);
        // With no paint the remaining settings have no meaning and are left unchecked; a solid
        // fill likewise leaves the loop before the tile settings.
        if (f.paint == Paint::None) continue;
        EXPECT_EQ(f.color, kRed);
        EXPECT_EQ(f.blend, Blend::Over);
        if (f.paint == Paint::Solid) continue;
        EXPECT_EQ(f.bkColor, kGreen);
        EXPECT_EQ(f.tileUnit, 1);  // patterns are never finer than a pixel
        EXPECT_EQ(f.origin.x, 3);
        EXPECT_EQ(f.origin.y, 4);
    }
    // Not filled: no paint; the fill rule by the polygon fill mode.
    EXPECT_EQ(ResolveStyle(BrushOf(ZORA_BRUSH_SOLID), false, true, kVectorOnWhite, {}).fill.paint, Paint::None);
    // The fill mode is left at its default here, which must resolve to the even-odd rule; only
    // WINDING turns it off.
    GdiStyle winding = BrushOf(ZORA_BRUSH_SOLID);
    EXPECT_TRUE(ResolveStyle(winding, true, false, kVectorOnWhite, {}).fill.evenOdd);
    winding.fillMode = gdi::WINDING;
    EXPECT_FALSE(ResolveStyle(winding, true, false, kVectorOnWhite, {}).fill.evenOdd);
    // A flood fill: the brush's colour, or nothing for a hollow brush.
    EXPECT_EQ(ResolveFloodFill(BrushOf(ZORA_BRUSH_HATCHED, 0, kBlue)).paint, Paint::Solid);
    // The hatch is dropped: a flood fill takes no target and no note callback, and a hatched brush
    // gives its plain colour.
    EXPECT_EQ(ResolveFloodFill(BrushOf(ZORA_BRUSH_HATCHED, 0, kBlue)).color, kBlue);
    EXPECT_EQ(ResolveFloodFill(BrushOf(ZORA_BRUSH_HOLLOW)).paint, Paint::None);
}

// Vector output has no blends, so an operation is worked out against the page's colour where there
// is one and otherwise drawn as a copy with a note. On pixels, XOR, NOT, mask and merge become
// blends with what is already drawn. Black and white need neither, and replace even a hatch by a
// plain colour.
TEST(PaintRules, RasterOperationsBecomeAColourOrABlendByTarget) {
    // Red (a COLORREF) filled with each operation; a hatch stands for the
    // patterns, which have no one colour to combine.
    struct Case {
        const char* name;
        uint32_t rop2;
        bool hatch;
        PaintTarget target;
        Paint paint;
        // On the white page red is combined bit by bit: 0x0000FF XOR 0xFFFFFF is 0xFFFF00, AND
        // gives red again, OR gives 0xFFFFFF, and NOT of the page is 0x000000. On pixels NOT is
        // white under a difference blend, which turns each channel d into 255 - d.
        uint32_t color;
        Blend blend;
        std::string note;  // the one note made, or empty for none
    } cases[] = {
        {"copy", gdi::R2_COPYPEN, false, kVectorOnWhite, Paint::Solid, kRed, Blend::Over, ""},
        {"xor on white", gdi::R2_XORPEN, false, kVectorOnWhite, Paint::Solid, 0xFFFF00, Blend::Over,
         "R2_XORPEN approximated in vector output: the colour combined with the background"},
        {"mask on white", gdi::R2_MASKPEN, false, kVectorOnWhite, Paint::Solid, kRed, Blend::Over,
         "R2_MASKPEN approximated in vector output: the colour combined with the background"},
        {"merge on white", gdi::R2_MERGEPEN, false, kVectorOnWhite, Paint::Solid, 0xFFFFFF, Blend::Over,
         "R2_MERGEPEN approximated in vector output: the colour combined with the background"},
        {"not on white", gdi::R2_NOT, false, kVectorOnWhite, Paint::Solid, 0x000000, Blend::Over,
         "R2_NOT approximated in vector output: the colour combined with the background"},
        {"xor on no page", gdi::R2_XORPEN, false, kVectorOnNothing, Paint::Solid, kRed, Blend::Over,
         "R2_XORPEN drawn as a copy in vector output"},
        {"not on no page", gdi::R2_NOT, false, kVectorOnNothing, Paint::Solid, 0x000000, Blend::Over,
         "R2_NOT drawn as a copy in vector output"},
        {"black", gdi::R2_BLACK, false, kVectorOnWhite, Paint::Solid, 0x000000, Blend::Over, ""},
        {"white", gdi::R2_WHITE, false, kVectorOnWhite, Paint::Solid, 0xFFFFFF, Blend::Over, ""},
        {"unknown", gdi::R2_NOTXORPEN, false, kVectorOnWhite, Paint::Solid, kRed, Blend::Over,
         "raster operation 10 drawn as a copy"},
        {"black hatch", gdi::R2_BLACK, true, kVectorOnWhite, Paint::Solid, 0x000000, Blend::Over, ""},
        {"inverted hatch", gdi::R2_NOT, true, kVectorOnWhite, Paint::Solid, 0x000000, Blend::Over,
         "R2_NOT drawn as a copy in vector output"},
        {"xor hatch", gdi::R2_XORPEN, true, kVectorOnWhite, Paint::Hatch, kRed, Blend::Over,
         "R2_XORPEN drawn as a copy in vector output"},
        {"pixels: copy", gdi::R2_COPYPEN, false, kPixels, Paint::Solid, kRed, Blend::Over, ""},
        {"pixels: xor", gdi::R2_XORPEN, false, kPixels, Paint::Solid, kRed, Blend::Difference,
         "R2_XORPEN drawn as a difference blend"},
        {"pixels: not", gdi::R2_NOT, false, kPixels, Paint::Solid, 0xFFFFFF, Blend::Difference, ""},
        {"pixels: mask", gdi::R2_MASKPEN, false, kPixels, Paint::Solid, kRed, Blend::Multiply, ""},
        {"pixels: merge", gdi::R2_MERGEPEN, false, kPixels, Paint::Solid, kRed, Blend::Lighten, ""},
        {"pixels: black", gdi::R2_BLACK, false, kPixels, Paint::Solid, 0x000000, Blend::Over, ""},
        {"pixels: unknown", gdi::R2_MASKNOTPEN, false, kPixels, Paint::Solid, kRed, Blend::Over,
         "raster operation 3 drawn as a copy"},
        {"pixels: xor hatch", gdi::R2_XORPEN, true, kPixels, Paint::Hatch, kRed, Blend::Difference,
         "R2_XORPEN drawn as a difference blend"},
        {"pixels: inverted hatch", gdi::R2_NOT, true, kPixels, Paint::Solid, 0xFFFFFF, Blend::Difference, ""},
        {"pixels: white hatch", gdi::R2_WHITE, true, kPixels, Paint::Solid, 0xFFFFFF, Blend::Over, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hatched brush keeps `extra` at 0, which is HS_HORIZONTAL, a real hatch, so
        // Paint::None never comes from the brush here.
        GdiStyle s = BrushOf(c.hatch ? ZORA_BRUSH_HATCHED : ZORA_BRUSH_SOLID);
        s.rop2 = c.rop2;
        // The pen is drawn by the same rules.
        s.pen = {gdi::PS_SOLID, 1, kRed};
        // Made anew for each case, since the callback only appends and the count of notes is
        // checked below.
        std::vector<std::string> notes;
        const Style r =
            ResolveStyle(s, true, true, c.target, [&notes](const std::string& what) { notes.push_back(what); });
        EXPECT_EQ(r.fill.paint, c.paint);
        EXPECT_EQ(r.fill.color, c.color);
        EXPECT_EQ(r.fill.blend, c.blend);
        // The pen stays solid in the hatch rows and so follows the solid rules: XOR on white
        // leaves the hatch red, but a solid red is combined to 0xFFFF00. The outline is therefore
        // compared only where the brush is solid too.
        if (!c.hatch) {
            EXPECT_EQ(r.stroke.color, c.color);
            EXPECT_EQ(r.stroke.blend, c.blend);
        }
        // One note for the fill and one for the outline, the fill's first.
        if (c.note.empty()) {
            // The message is built only when the check fails, that is when there is a note, so
            // front() is not called on an empty vector.
            EXPECT_TRUE(notes.empty()) << notes.front();
        } else {
            // This must be an ASSERT, because front() below needs a note to exist. It ends the
            // whole test, so later cases do not run after a wrong count.
            ASSERT_EQ(notes.size(), 2u);
            // Only the fill's text is compared; in the hatch rows the outline's note can read
            // differently.
            EXPECT_EQ(notes.front(), c.note);
        }
    }
}

}  // namespace
}  // namespace zrender
