// SPDX-License-Identifier: MIT
// Both painters draw the same figure the same way: one table of pens,
// brushes, backgrounds and raster operations, each resolved by the paint
// rules for each painter's target and drawn on a white page by the SVG
// painter (drawn to pixels by rsvg-convert) and by the cairo painter (pixels
// in memory); the two pictures must match within anti-aliasing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "paint_rules.h"
#include "painter.h"
#include "svg_raster.h"

namespace zrender {
namespace {

constexpr int kSide = 64;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kGrey = 0x808080;  // COLORREFs

// A zigzag with sharp corners, so that caps and joins show, and a square.
Path Zigzag() {
    Path p;
    p.ops = {{PathOp::Move, {{8, 52}}}, {PathOp::Line, {{20, 12}}}, {PathOp::Line, {{32, 52}}},
             {PathOp::Line, {{44, 12}}}, {PathOp::Line, {{56, 52}}}};
    return p;
}
Path Square() {
    Path p;
    p.ops = {{PathOp::Move, {{10, 10}}}, {PathOp::Line, {{54, 10}}}, {PathOp::Line, {{54, 54}}},
             {PathOp::Line, {{10, 54}}}, {PathOp::Close, {}}};
    return p;
}

struct Case {
    std::string name;
    GdiStyle style;
    bool fill, stroke;
    bool zigzag = false;
};

Image Draw(bool svg, const Case& c) {
    std::string bytes;
    PainterSetup setup;
    setup.format = svg ? Format::Svg : Format::Memory;
    setup.write = [&bytes](const unsigned char* d, size_t n) {
        bytes.append(reinterpret_cast<const char*>(d), n);
        return true;
    };
    std::string why;
    std::unique_ptr<Painter> p = svg ? MakeSvgPainter(setup) : MakeCairoPainter(setup, &why);
    EXPECT_TRUE(p->Begin(kSide, kSide, &why)) << why;
    p->Figure(c.zigzag ? Zigzag() : Square(), ResolveStyle(c.style, c.fill, c.stroke, p->Target(), {}));
    EXPECT_TRUE(p->Finish(&why)) << why;
    return svg ? RasterizeSvg(bytes, "agree") : p->Pixels();
}

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto pen = [](uint32_t style, int32_t width, double unit = 1) {
        GdiStyle s;
        s.pen = {style, width, kBlue};
        s.unit = unit;
        return s;
    };
    // Pens of every style, cosmetic and wide, with their caps and joins.
    for (uint32_t style = gdi::PS_SOLID; style <= gdi::PS_INSIDEFRAME; ++style) {
        if (style == gdi::PS_NULL) continue;
        for (const int32_t width : {1, 5}) {
            cases.push_back({"pen " + std::to_string(style) + " width " + std::to_string(width), pen(style, width),
                             false, true, true});
            GdiStyle opaque = pen(style, width);
            opaque.bkMode = gdi::OPAQUE;
            opaque.bkColor = kGreen;
            cases.push_back({"pen " + std::to_string(style) + " width " + std::to_string(width) + " opaque", opaque,
                             false, true, true});
        }
    }
    // Hairlines at two canvas pixels a device pixel, and a filled square
    // outlined in its own colour.
    cases.push_back({"hairline dots at unit 2", pen(gdi::PS_DOT, 1, 2), false, true, true});
    GdiStyle own = pen(gdi::PS_SOLID, 1, 0.5);
    own.brush = {ZORA_BRUSH_SOLID, kBlue, 0};
    cases.push_back({"outlined in its own colour", own, true, true});
    // Hatches, with the background between their lines and without.
    for (uint32_t hatch = gdi::HS_HORIZONTAL; hatch <= gdi::HS_DIAGCROSS; ++hatch)
        for (const uint32_t mode : {gdi::TRANSPARENT, gdi::OPAQUE}) {
            GdiStyle s;
            s.brush = {ZORA_BRUSH_HATCHED, kRed, hatch};
            s.bkMode = mode;
            s.bkColor = kGreen;
            s.brushOrigin = {3, 2};
            cases.push_back({"hatch " + std::to_string(hatch) + (mode == gdi::OPAQUE ? " opaque" : ""), s, true,
                             false});
        }
    // A monochrome pattern at two pixels a device pixel, and a gradient.
    static const MonoTile mono{8, 8, {0x00F0, 0x0F00, 0x0081, 0x0042, 0x0024, 0x0018, 0x00FF, 0}};
    static const Gradient gradient{180, {{0, kRed}, {100, kBlue}}};
    GdiStyle m;
    m.brush = {ZORA_BRUSH_MONO_PATTERN, kRed, 1};
    m.mono = &mono;
    m.bkColor = kGreen;
    m.unit = 2;
    m.brushOrigin = {1, 0};
    cases.push_back({"mono pattern", m, true, false});
    GdiStyle g;
    g.brush = {ZORA_BRUSH_GRADIENT, 0, 1};
    g.gradient = &gradient;
    g.gradientFrom = {10, 0};
    g.gradientTo = {54, 0};
    cases.push_back({"gradient", g, true, false});
    // (Image patterns are not compared: librsvg smooths images whatever
    // their image-rendering says, so every edge between two of their pixels
    // would differ. svg_brush_clip_test probes them at their pixels'
    // centres.)
    // Raster operations on the white page, filling and outlining (apart:
    // vector pictures combine each with the page, not with each other).
    for (const uint32_t rop : {gdi::R2_BLACK, gdi::R2_NOT, gdi::R2_XORPEN, gdi::R2_MASKPEN, gdi::R2_MERGEPEN,
                               gdi::R2_WHITE, gdi::R2_NOTXORPEN}) {
        GdiStyle s = pen(gdi::PS_SOLID, 5);
        s.brush = {ZORA_BRUSH_SOLID, kGrey, 0};
        s.pen.color = kRed;
        s.rop2 = rop;
        cases.push_back({"raster operation " + std::to_string(rop) + " filling", s, true, false});
        cases.push_back({"raster operation " + std::to_string(rop) + " outlining", s, false, true, true});
        // Patterns that the operation replaces by a colour.
        if (rop == gdi::R2_BLACK || rop == gdi::R2_NOT || rop == gdi::R2_WHITE) {
            s.brush = {ZORA_BRUSH_HATCHED, kRed, gdi::HS_CROSS};
            cases.push_back({"raster operation " + std::to_string(rop) + " over a hatch", s, true, false});
        }
    }
    return cases;
}

TEST(PaintersAgree, EveryPenBrushAndRasterOperationDrawsTheSameInBothPainters) {
    if (!HaveSvgRasterizer()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Image svg = Draw(true, c), pixels = Draw(false, c);
        ASSERT_EQ(svg.width, kSide);
        ASSERT_EQ(pixels.width, kSide);
        // Pixels whose colour differs by more than anti-aliasing could
        // make it differ, and the pixels the figure changed.
        int differ = 0, drawn = 0;
        for (size_t k = 0; k < svg.pixels.size(); ++k) {
            int most = 0;
            for (const int shift : {0, 8, 16})
                most = std::max(most, std::abs(Channel(svg.pixels[k], shift) - Channel(pixels.pixels[k], shift)));
            differ += most > 96;
            drawn += (pixels.pixels[k] & 0xFFFFFF) != 0xFFFFFF;
        }
        EXPECT_LE(differ, kSide * kSide / 200) << differ << " pixels differ";
        // What each case draws shows on the page (R2_WHITE and R2_MERGEPEN
        // leave it white).
        if (c.style.rop2 != gdi::R2_WHITE && c.style.rop2 != gdi::R2_MERGEPEN) {
            EXPECT_GT(drawn, 20);
        }
    }
}

}  // namespace
}  // namespace zrender
