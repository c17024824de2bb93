// SPDX-License-Identifier: MIT
// The SVG painter, driven directly: its documents must be well-formed XML
// of the page's size and background, and librsvg must draw its figures as
// the painter was told: paths and fill rules, fills and outlines in one
// element or in the order the background passes need, pens' widths, dashes
// and caps, raster operations as colours on the page, pixels. (Brushes and
// clips: svg_brush_clip_test.cpp; images, text and writing:
// svg_image_text_test.cpp; the helpers: svg_helpers_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "svg_painter_fixture.h"

#include "face_metrics.h"

namespace zrender {
namespace {
using namespace svgtest;

// ---- The document ------------------------------------------------------------------

TEST(SvgPainter, EveryKindOfDrawingMakesAWellFormedPicture) {
    // Either tool is enough: each check below runs only if its own tool is there.
    if (!HaveXmllint() && !HaveSvgRasterizer()) GTEST_SKIP() << "neither xmllint nor rsvg-convert is installed";
    // Static, because the styles below keep pointers to these objects, and because lambdas without
    // captures can still name them.
    static const MonoTile mono{8, 8, {0x00F0, 0x0F00, 1, 2, 3, 4, 5, 6}};
    static const Gradient gradient{180, {{0, kRed}, {100, kBlue}}};
    static const Image tile = TwoPixels(false);
    struct Case {
        const char* name;
        std::function<void(Painter&)> draw;
    } cases[] = {
        {"solid", [](Painter& p) { Figure(p, Rect(10, 10, 50, 50), true, true, Brushed(kRed)); }},
        {"hatches",
         [](Painter& p) {
             // bkMode alternates between 2, which paints the background colour behind the pattern,
             // and 1, which does not, so the hatches are written both ways.
             for (uint32_t h = 0; h < 7; ++h) {
                 GdiStyle s = Brushed(kBlue, 2, h);
                 s.bkMode = h % 2 == 0 ? 2 : 1;
                 Figure(p, Rect(h * 10.0, 0, h * 10.0 + 9, 9), true, false, s);
             }
         }},
        {"brushes",
         [](Painter& p) {
             // The style called none is of the gradient kind but has no gradient set, and the
             // plain style 3 in the loop has no mono tile. A brush lacking its data must still
             // leave a well-formed document.
             GdiStyle m = Brushed(kRed, 3), g = Brushed(kRed, 6), i = Brushed(kRed, 8), none = Brushed(kRed, 6, 0xFFFFFFFF);
             m.mono = &mono;
             g.gradient = &gradient;
             g.gradientTo = {50, 0};
             i.image = &tile;
             i.imageId = 7;
             for (const GdiStyle& s : {m, g, i, none, Brushed(kRed, 3), Brushed(kRed, 5)})
                 Figure(p, Rect(0, 0, 30, 30), true, false, s);
         }},
        {"pens",
         [](Painter& p) {
             // The styles run through 5, the null pen, to 6. Styles 0, 3 and 6 get width 4 and the
             // others width 1, so wide and cosmetic pens both appear.
             for (uint32_t style = 0; style <= 6; ++style) {
                 GdiStyle s = PenStyle(style, style % 3 == 0 ? 4 : 1, kGreen);
                 s.bkMode = 2;
                 Figure(p, Line({0, style * 5.0}, {60, style * 5.0}), false, true, s);
             }
         }},
        {"curves",
         [](Painter& p) {
             Path c;
             // The path starts with a curve and goes on with a line after a Close, so neither has
             // a Move before it.
             c.ops = {{PathOp::Curve, {{0, 0}, {10, 40}, {40, 10}}}, {PathOp::Close, {}}, {PathOp::Line, {{5, 5}}}};
             Figure(p, c, true, true, PenStyle(0, 2, kRed));
         }},
        {"text",
         [](Painter& p) {
             // Markup characters, a control, a tab, a byte that is not UTF-8, a noncharacter and a
             // euro sign: written out raw, several of these would make the XML malformed.
             TextRun r;
             for (const char* s : {"a", "<", "&", "\"", "\x01", "\t", "\xff", "\xEF\xBF\xBE", "\xE2\x82\xAC"})
                 r.glyphs.push_back({s, 5.0});
             // The family ends up inside a quoted style attribute, where its quote, angle brackets
             // and ampersand could break the markup.
             r.family = "Fa\"ce<&>,Liberation Sans";
             r.bkMode = 2;
             r.at = {10, 30};
             r.angle = 0.3;
             zinterp::MeasureRun(&r);
             p.Text(r);
             // Without advances the run takes the other layout, placed by estimated widths. The
             // run is measured again before it is drawn, since its width came from the advances
             // just removed.
             for (Glyph& g : r.glyphs) g.advance.reset();
             r.align = 6 | 24;
             zinterp::MeasureRun(&r);
             p.Text(r);
         }},
        {"pictures",
         [](Painter& p) {
             p.Picture(TwoPixels(false), {0, 10, 10, 40, 20, 0, 0, 2, 1, false, false});
             p.Picture(TwoPixels(true), {kPi / 4, 10, 10, 5, 5, 0, 0, 1, 2, true, true});
         }},
        {"clips",
         [](Painter& p) {
             const ClipPath a{Rect(10, 10, 50, 50), true}, b{Rect(30, 30, 70, 70), false};
             // The clip state carries over from one mode to the next, so the order matters: the
             // combining modes work on what came before, 99 is a mode with no name here, and the
             // last XOR follows an OFF and so meets no earlier clip.
             const uint32_t modes[] = {ZORA_CLIP_PATH, ZORA_CLIP_AND, ZORA_CLIP_XOR, ZORA_CLIP_AND, ZORA_CLIP_OR,
                                       ZORA_CLIP_DIFF, 99, ZORA_CLIP_OFF, ZORA_CLIP_XOR};
             for (uint32_t mode : modes) {
                 p.Clip(mode, mode == ZORA_CLIP_XOR ? b : a);
                 // Something is drawn after each change, so that every clip state is also used by
                 // elements and not only defined.
                 Figure(p, Rect(0, 0, 100, 100), true, false, Brushed(kRed));
                 p.Pixel({3.5, 3.5}, 2, kBlue);
             }
         }},
        {"nothing", [](Painter&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(100, 80, c.draw);
        ASSERT_TRUE(out.ok) << out.why;
        // rfind from position 0 can match only at the start, so this tests a prefix without
        // searching the whole document.
        EXPECT_EQ(out.svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        EXPECT_EQ(out.svg.substr(out.svg.size() - 7), "</svg>\n");
        // XML allows no NUL, not even escaped.
        EXPECT_EQ(out.svg.find('\0'), std::string::npos);
        if (HaveXmllint()) {
            EXPECT_EQ(XmlProblems(out.svg, c.name), "") << out.svg;
        }
        if (HaveSvgRasterizer()) {
            // The width drawn must be the 100 given to Draw; a picture that librsvg cannot read
            // would not have it.
            EXPECT_EQ(RasterizeSvg(out.svg, c.name).width, 100) << out.svg;
        }
    }
}

TEST(SvgPainter, ThePageHasItsSizeAndBackground) {
    struct Case {
        // This is 0xAARRGGBB, not the 0x00BBGGRR order of the brush and pen colours: 0xFF102030 is
        // written as #102030. Alpha 0x80 gives 128 / 255 = 0.502 as the opacity, and alpha 0
        // leaves the element out whatever the colour.
        uint32_t background;
        const char* rect;  // the background's element, or null for none
    } cases[] = {
        {0xFFFFFFFF, "<rect width=\"120\" height=\"40\" fill=\"#ffffff\"/>"},
        {0xFF102030, "<rect width=\"120\" height=\"40\" fill=\"#102030\"/>"},
        {0x80FF0000, "<rect width=\"120\" height=\"40\" fill=\"#ff0000\" fill-opacity=\"0.502\"/>"},
        {0x00FFFFFF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        const Out out = Draw(120, 40, [](Painter&) {}, c.background);
        EXPECT_NE(out.svg.find(" width=\"120\" height=\"40\" viewBox=\"0 0 120 40\">"), std::string::npos);
        if (c.rect) {
            EXPECT_NE(out.svg.find(c.rect), std::string::npos) << out.svg;
        } else {
            // Nothing is drawn on this page, so a rect found here could only be the background.
            EXPECT_EQ(out.svg.find("<rect"), std::string::npos) << out.svg;
        }
    }
}

// ---- Figures -----------------------------------------------------------------------

TEST(SvgPainter, AFilledSquareIsRedInsideAndNowhereElse) {
    NEED_RASTERIZER();
    const Out out = Draw(100, 100, [](Painter& p) { Figure(p, Rect(20, 20, 80, 80), true, false, Brushed(kRed)); });
    const Image img = RasterizeSvg(out.svg, "square");
    ASSERT_EQ(img.width, 100);
    // The edges lie on whole coordinates, so no pixel is partly covered and the colours can be
    // compared exactly. The square from 20 to 80 covers pixels 20 to 79: 79 is red and 80 is
    // white.
    for (const auto& [x, y] : {std::pair{21, 21}, {50, 50}, {79, 79}, {21, 78}}) EXPECT_EQ(Rgb(img, x, y), 0xFF0000u);
    for (const auto& [x, y] : {std::pair{19, 50}, {80, 50}, {50, 19}, {50, 80}, {5, 5}, {95, 95}})
        EXPECT_EQ(Rgb(img, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(SvgPainter, PathDataAndFillRules) {
    Path curve;
    // The leading Close is dropped and the line's end becomes the starting point, "M1 2". The
    // curve's 7.125 is written as 7.13.
    curve.ops = {{PathOp::Close, {}},  // nothing to close yet
                 {PathOp::Line, {{1, 2}}},
                 {PathOp::Curve, {{3.5, -4.25}, {5, 6}, {7.125, 8}}},
                 {PathOp::Close, {}}};
    Path lone;
    // With no point before it, the curve starts at its own first control point, so 1 1 appears
    // twice: once in the M and again in the C.
    lone.ops = {{PathOp::Curve, {{1, 1}, {2, 2}, {3, 3}}}};
    GdiStyle nonzero = Brushed(kRed);
    nonzero.fillMode = 2;
    const Out out = Draw(10, 10, [&](Painter& p) {
        Figure(p, curve, true, false, Brushed(kRed));
        Figure(p, lone, true, false, nonzero);
        // An empty path writes no element even with fill and stroke both asked for, which is why
        // only two paths are counted below.
        Figure(p, Path{}, true, true, Brushed(kRed));
    });
    // A line or curve with no point before it starts the figure; hundredths.
    EXPECT_NE(out.svg.find("<path d=\"M1 2C3.5 -4.25 5 6 7.13 8Z\" fill-rule=\"evenodd\" fill=\"#ff0000\"/>"),
              std::string::npos)
        << out.svg;
    EXPECT_NE(out.svg.find("<path d=\"M1 1C1 1 2 2 3 3\" fill-rule=\"nonzero\""), std::string::npos) << out.svg;
    EXPECT_EQ(Count(out.svg, "<path"), 2u);
}

TEST(SvgPainter, FillAndStrokeShareAnElementWhenNothingComesBetween) {
    GdiStyle both = Brushed(kRed);
    both.pen = {0, 3, kBlue};
    GdiStyle dashedOpaque = both;
    // A dashed pen with bkMode 2 also paints its gaps, in the background colour. That solid green
    // line must lie over the fill and under the dashes, so one element cannot hold fill and stroke
    // together and three are written.
    dashedOpaque.pen.style = 1;
    dashedOpaque.bkMode = 2;
    dashedOpaque.bkColor = kGreen;
    struct Case {
        const char* name;
        GdiStyle style;
        // What the caller asks for; the style can still cancel it. Brushed sets pen style 5 and
        // PenStyle sets brush style 1, so the last two cases ask for both and get one.
        bool fill, stroke;
        size_t paths;
        std::vector<std::string> inOrder;  // what the paths' attributes hold, in order
    } cases[] = {
        {"fill and stroke", both, true, true, 1, {"fill=\"#ff0000\" stroke=\"#0000ff\""}},
        {"fill only", both, true, false, 1, {"fill=\"#ff0000\"/>"}},
        {"stroke only", both, false, true, 1, {"fill=\"none\" stroke=\"#0000ff\""}},
        {"background under dashes",
         dashedOpaque,
         true,
         true,
         3,
         {"fill=\"#ff0000\"/>", "fill=\"none\" stroke=\"#00ff00\" stroke-width=\"3\" stroke-linejoin=\"round\"/>",
          "fill=\"none\" stroke=\"#0000ff\" stroke-width=\"3\" stroke-linejoin=\"round\" stroke-dasharray"}},
        {"null pen", Brushed(kRed), true, true, 1, {"fill=\"#ff0000\"/>"}},
        {"hollow brush", PenStyle(0, 1, kBlue), true, true, 1, {"fill=\"none\" stroke=\"#0000ff\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out =
            Draw(50, 50, [&](Painter& p) { Figure(p, Rect(10, 10, 40, 40), c.fill, c.stroke, c.style); });
        // The page's background is a rect and does not count here.
        EXPECT_EQ(Count(out.svg, "<path"), c.paths) << out.svg;
        size_t at = 0;
        for (const std::string& what : c.inOrder) {
            // Each search starts at the previous match, so the texts must come in the listed
            // order. A text ending in "/>" also proves that no further attribute, such as a
            // stroke, follows.
            at = out.svg.find(what, at);
            ASSERT_NE(at, std::string::npos) << what << "\n" << out.svg;
        }
    }
}

TEST(SvgPainter, PensDashAndCapAsTheDeviceDraws) {
    struct Case {
        uint32_t style;
        int32_t width;
        // Canvas pixels to one device pixel. A pen's width is multiplied by it before the
        // one-pixel minimum applies: 4 at 0.5 gives 2, while 1 at 0.25 is raised to 1.
        double unit;
        // Cosmetic dashes are fixed lengths times the unit: style 4 at 1.5 turns 9 3 into 13.5
        // 4.5. Wide ones are multiples of the stroke width: style 1 at width 4 gives 3 x 4 and 1 x
        // 4, "12 4".
        std::string strokeWidth, dashes, cap;
    } cases[] = {
        {0, 1, 1, "1", "<none>", "<none>"},          // cosmetic: butt
        {0, 0, 1, "1", "<none>", "<none>"},          // width 0 is one pixel
        {0, 5, 1, "5", "<none>", "round"},           // wide: round
        {0, 1, 0.25, "1", "<none>", "<none>"},       // never thinner than a pixel
        {0, 200000, 1, "100000", "<none>", "round"}, // capped
        {6, 3, 1, "3", "<none>", "round"},           // inside frame: solid
        {1, 1, 1, "1", "18 6", "<none>"},
        {2, 1, 2, "2", "6 6", "<none>"},             // cosmetic at 2 pixels a device pixel
        {3, 1, 1, "1", "9 6 3 6", "<none>"},
        {4, 0, 1, "1", "9 3 3 3 3 3", "<none>"},
        {1, 4, 1, "4", "12 4", "<none>"},            // wide dashes scale with the width, butt ends
        {2, 4, 1, "4", "4 4", "<none>"},
        {3, 4, 0.5, "2", "6 2 2 2", "<none>"},
        {4, 1, 1.5, "1.5", "13.5 4.5 4.5 4.5 4.5 4.5", "<none>"},  // 1.5 <= 1.5 x 1.5 pixels: cosmetic
        {4, 2, 1.5, "3", "9 3 3 3 3 3", "<none>"},                  // 3 > 1.5 x 1.5: wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.width) + "/" + std::to_string(c.unit));
        const Out out = Draw(50, 50, [&](Painter& p) {
            Figure(p, Line({0, 10}, {40, 10}), false, true, PenStyle(c.style, c.width, kBlue, c.unit));
        });
        EXPECT_EQ(AttrValue(out.svg, "stroke-width"), c.strokeWidth) << out.svg;
        EXPECT_EQ(AttrValue(out.svg, "stroke-dasharray"), c.dashes);
        EXPECT_EQ(AttrValue(out.svg, "stroke-linecap"), c.cap);
        EXPECT_EQ(AttrValue(out.svg, "stroke-linejoin"), "round");
    }
    // A filled shape outlined in its own colour keeps the pen's true width.
    for (const auto& [width, unit, expect] : {std::tuple{0, 1.0, "0"}, {1, 0.25, "0.25"}, {3, 1.0, "3"}}) {
        // The one-pixel minimum does not apply here: width 0 stays 0 and 1 at 0.25 stays 0.25. A
        // stroke reaches half its width beyond the edge, so a minimum of one pixel would make the
        // shape visibly larger by half a pixel on each side.
        GdiStyle s = Brushed(kRed);
        s.pen = {0, width, kRed};
        s.unit = unit;
        const Out out = Draw(50, 50, [&](Painter& p) { Figure(p, Rect(10, 10, 40, 40), true, true, s); });
        EXPECT_EQ(AttrValue(out.svg, "stroke-width"), expect);
    }
}

TEST(SvgPainter, RasterOperationsBecomeColoursOnThePage) {
    GdiStyle hatch = Brushed(kRed, 2, 0);
    struct Case {
        const char* name;
        GdiStyle style;
        // The page is Draw's default white, and the operations are worked out against that colour:
        // red FF0000 xor FFFFFF is 00FFFF. A result that no longer depends on the brush, such as
        // black, needs no hatch pattern; the xor of a hatch keeps its pattern.
        uint32_t rop;
        std::string fill;    // the fill's paint, or "<none>" for no figure
        std::string note;    // a note that must be made, or empty
        bool pattern;        // a pattern is defined
    } cases[] = {
        {"copy", Brushed(kRed), 13, "#ff0000", "", false},
        {"xor on white", Brushed(kRed), 7, "#00ffff", "R2_XORPEN approximated in vector output: the colour combined "
                                                     "with the background", false},
        {"black", Brushed(kRed), 1, "#000000", "", false},
        {"black hatch", hatch, 1, "#000000", "", false},
        {"inverted hatch", hatch, 6, "#000000", "R2_NOT drawn as a copy in vector output", false},
        {"xor hatch", hatch, 7, "url(#p1)", "R2_XORPEN drawn as a copy in vector output", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.style.rop2 = c.rop;
        std::vector<std::string> notes;
        const Out out = Draw(50, 50, [&](Painter& p) {
            // These notes come from resolving the style, before the painter is called, so they are
            // collected here and not in out.notes.
            Figure(p, Rect(10, 10, 40, 40), true, false, c.style,
                   [&notes](const std::string& what) { notes.push_back(what); });
        });
        // The search starts at the figure's own path, past the background's fill and that of a
        // pattern's contents.
        EXPECT_EQ(AttrValue(out.svg, "fill", out.svg.find("<path d=\"M10")), c.fill) << out.svg;
        // An empty note means only that none is required, not that none was made.
        if (!c.note.empty()) {
            EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end()) << c.note;
        }
        EXPECT_EQ(out.svg.find("<pattern") != std::string::npos, c.pattern);
    }
}

TEST(SvgPainter, PixelsAndFloodFills) {
    const Out out = Draw(20, 20, [](Painter& p) {
        // Positions are rounded down, not towards zero: 3.7 becomes 3 and -0.2 becomes -1. The 2
        // is the side of the square drawn.
        p.Pixel({3.7, -0.2}, 2, kGreen);
        p.FloodFill({5, 5}, ResolveFloodFill(Brushed(kRed)));
    });
    EXPECT_NE(out.svg.find("<rect x=\"3\" y=\"-1\" width=\"2\" height=\"2\" fill=\"#00ff00\"/>"), std::string::npos)
        << out.svg;
    // The painter itself reports this one, through the note function that Draw sets up, and the
    // flood fill adds no element to the picture.
    EXPECT_TRUE(out.Noted("flood fill not drawn in vector output"));
    EXPECT_EQ(Count(out.svg, "<rect"), 2u);  // the background and the pixel
}

}  // namespace
}  // namespace zrender
