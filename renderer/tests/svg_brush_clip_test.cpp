// SPDX-License-Identifier: MIT
// The SVG painter's brushes and clips: hatches, monochrome patterns,
// gradients and image patterns paint their pixels from the brush origin and
// are defined once; brushes without their pattern draw their colour; clips
// let through what their modes say, in as few groups as they need.
#include <gtest/gtest.h>

#include "svg_painter_fixture.h"

namespace zrender {
namespace {
using namespace svgtest;

// ---- Brushes -----------------------------------------------------------------------

TEST(SvgPainter, HatchesAreTilesOfTheDeviceLines) {
    NEED_RASTERIZER();
    // 8 x 8 tiles from the brush origin; the centre lines on pixel 4.
    struct Case {
        uint32_t hatch;
        Pt origin;
        std::vector<std::pair<int, int>> lines, gaps;
    } cases[] = {
        {0, {0, 0}, {{3, 4}, {11, 12}}, {{3, 1}, {3, 7}}},
        {0, {0, 2}, {{3, 6}}, {{3, 4}}},
        {1, {0, 0}, {{4, 3}, {12, 20}}, {{1, 3}, {6, 3}}},
        {1, {3, 0}, {{7, 3}}, {{4, 3}}},
        {2, {0, 0}, {{2, 2}, {5, 5}, {10, 2}}, {{6, 2}, {2, 6}}},   // \ from the top left
        {3, {0, 0}, {{5, 2}, {2, 5}}, {{2, 2}, {5, 5}}},            // /
        {4, {0, 0}, {{3, 4}, {4, 1}}, {{1, 1}, {6, 6}}},
        {5, {0, 0}, {{2, 2}, {5, 2}}, {{4, 1}, {1, 4}}},
    };
    for (const Case& c : cases) {
        for (bool opaque : {false, true}) {
            SCOPED_TRACE("hatch " + std::to_string(c.hatch) + (opaque ? " opaque" : ""));
            GdiStyle s = Brushed(kBlue, 2, c.hatch);
            s.brushOrigin = c.origin;
            s.bkMode = opaque ? 2 : 1;
            s.bkColor = kGreen;
            const Out out = Draw(32, 32, [&](Painter& p) { Figure(p, Rect(0, 0, 32, 32), true, false, s); });
            EXPECT_NE(out.svg.find("patternUnits=\"userSpaceOnUse\""), std::string::npos);
            const Image img = RasterizeSvg(out.svg, "hatch");
            ASSERT_EQ(img.width, 32);
            for (const auto& [x, y] : c.lines) EXPECT_TRUE(Near(Rgb(img, x, y), 0x0000FF)) << x << "," << y;
            for (const auto& [x, y] : c.gaps)
                EXPECT_EQ(Rgb(img, x, y), opaque ? 0x00FF00u : 0xFFFFFFu) << x << "," << y;
        }
    }
    // Tiles and lines grow with the device pixel.
    GdiStyle big = Brushed(kBlue, 2, 0);
    big.unit = 2;
    const Out out = Draw(32, 32, [&](Painter& p) { Figure(p, Rect(0, 0, 32, 32), true, false, big); });
    EXPECT_EQ(AttrValue(out.svg, "width", out.svg.find("<pattern")), "16");
    EXPECT_EQ(AttrValue(out.svg, "stroke-width", out.svg.find("<pattern")), "2");
}

TEST(SvgPainter, MonochromePatternsGradientsAndImagePatternsPaintTheirPixels) {
    NEED_RASTERIZER();
    static const MonoTile mono{8, 8, {0x00F0, 0, 0, 0, 0, 0, 0, 0}};  // row 0: the four left pixels set
    static const Gradient gradient{180, {{0, kRed}, {100, kBlue}}};
    Image checker;
    checker.width = checker.height = 2;
    checker.pixels = {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000};
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    struct Case {
        const char* name;
        GdiStyle style;
        std::vector<Probe> probes;
    };
    GdiStyle m = Brushed(kRed, 3);
    m.mono = &mono;
    m.bkColor = kGreen;
    m.unit = 2;  // a tile pixel is 2 x 2
    GdiStyle mo = m;
    mo.brushOrigin = {4, 0};
    GdiStyle g = Brushed(kBlack, 6);
    g.gradient = &gradient;
    g.gradientFrom = {0, 0};
    g.gradientTo = {40, 0};
    GdiStyle i = Brushed(kBlack, 8);
    i.image = &checker;
    i.imageId = 3;
    i.unit = 3;
    // Mono: the set bits (x 0-3 of row 0) green, the rest red, 2 pixels a bit.
    const std::vector<Case> cases = {
        {"mono", m, {{1, 1, 0x00FF00}, {7, 1, 0x00FF00}, {9, 1, 0xFF0000}, {1, 3, 0xFF0000}, {17, 1, 0x00FF00}}},
        {"mono moved", mo, {{1, 1, 0xFF0000}, {5, 1, 0x00FF00}, {11, 1, 0x00FF00}, {13, 1, 0xFF0000}}},
        {"gradient", g, {{1, 20, 0xFF0000}, {38, 20, 0x0000FF}, {20, 20, 0x800080}, {39, 5, 0x0000FF}}},
        {"image", i, {{1, 1, 0xFF0000}, {4, 1, 0x0000FF}, {1, 4, 0x0000FF}, {4, 4, 0xFF0000}, {7, 7, 0xFF0000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(40, 40, [&](Painter& p) { Figure(p, Rect(0, 0, 40, 40), true, false, c.style); });
        const Image img = RasterizeSvg(out.svg, c.name);
        ASSERT_EQ(img.width, 40) << out.svg;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(Rgb(img, p.x, p.y), p.rgb)) << p.x << "," << p.y << ": " << Hex(Rgb(img, p.x, p.y));
    }
}

TEST(SvgPainter, PatternsAreDefinedOnceAndImagesWrittenOnce) {
    static const Image tile = TwoPixels(false);
    static const MonoTile mono{8, 8, {1}};
    GdiStyle i = Brushed(kRed, 8);
    i.image = &tile;
    i.imageId = 9;
    GdiStyle moved = i;
    moved.brushOrigin = {1, 0};
    GdiStyle m = Brushed(kRed, 3);
    m.mono = &mono;
    GdiStyle h = Brushed(kRed, 2, 4);
    const Out out = Draw(40, 40, [&](Painter& p) {
        for (int k = 0; k < 3; ++k)
            for (const GdiStyle& s : {i, moved, m, h}) Figure(p, Rect(0, 0, 10, 10), true, false, s);
    });
    EXPECT_EQ(Count(out.svg, "<image"), 1u);     // one picture of the image
    EXPECT_EQ(Count(out.svg, "<pattern"), 4u);   // a pattern for each origin and brush
    EXPECT_EQ(Count(out.svg, "<path d=\"M0 0"), 12u);
}

TEST(SvgPainter, BrushesWithoutTheirPatternDrawTheirColour) {
    struct Case {
        const char* name;
        GdiStyle style;
        std::string fill;
    } cases[] = {
        {"mono without its tile", Brushed(kRed, 3), "#ff0000"},
        {"gradient without stops", Brushed(kRed, 6), "#ff0000"},
        {"gradient fill without its gradient", Brushed(kRed, 6, 0xFFFFFFFF), "<none>"},
        {"image without its image", Brushed(kRed, 8), "#ff0000"},
        {"an unknown style", Brushed(kRed, 5), "#ff0000"},
        {"an unknown hatch", Brushed(kRed, 2, 6), "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(20, 20, [&](Painter& p) { Figure(p, Rect(0, 0, 10, 10), true, false, c.style); });
        EXPECT_EQ(AttrValue(out.svg, "fill", out.svg.find("<path")), c.fill) << out.svg;
    }
}

// ---- Clips -------------------------------------------------------------------------

TEST(SvgPainter, ClipsLetThroughWhatTheirModesSay) {
    NEED_RASTERIZER();
    const ClipPath a{Rect(10, 10, 50, 50), true}, b{Rect(30, 30, 70, 70), true};
    // A ring: the outer and inner squares turn the same way, so only the
    // even-odd rule leaves the middle out.
    ClipPath ring{Rect(10, 10, 90, 90), true};
    for (const PathOp& op : Rect(30, 30, 70, 70).ops) ring.path.ops.push_back(op);
    ClipPath ringNonzero = ring;
    ringNonzero.evenOdd = false;
    struct Step {
        uint32_t mode;
        ClipPath path;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::pair<Pt, bool>> probes;  // painted or not
    };
    const Pt inA{20, 20}, inBoth{40, 40}, inB{60, 60}, outside{85, 15};
    std::vector<Step> shrinking{{ZORA_CLIP_PATH, {Rect(0, 0, 100, 100), true}}};
    for (int k = 1; k <= 20; ++k) shrinking.push_back({ZORA_CLIP_AND, {Rect(k, k, 100 - k, 100 - k), true}});
    const std::vector<Case> cases = {
        {"none", {}, {{inA, true}, {outside, true}}},
        {"path", {{ZORA_CLIP_PATH, a}}, {{inA, true}, {inBoth, true}, {inB, false}, {outside, false}}},
        {"and", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_AND, b}}, {{inA, false}, {inBoth, true}, {inB, false}}},
        {"and when off", {{ZORA_CLIP_AND, b}}, {{inA, false}, {inBoth, true}, {inB, true}}},
        {"or when off", {{ZORA_CLIP_OR, a}}, {{inA, true}, {inBoth, true}, {inB, false}, {outside, false}}},
        {"or", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_OR, b}}, {{inA, true}, {inBoth, true}, {inB, true}, {outside, false}}},
        {"diff", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_DIFF, b}}, {{inA, true}, {inBoth, false}, {inB, false}}},
        {"diff when off", {{ZORA_CLIP_DIFF, a}}, {{inA, false}, {inBoth, false}, {inB, true}, {outside, true}}},
        {"xor", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_XOR, b}},
         {{inA, true}, {inBoth, false}, {inB, true}, {outside, false}}},
        {"xor when off", {{ZORA_CLIP_XOR, a}}, {{inA, false}, {inB, true}, {outside, true}}},
        {"and after a mask", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_OR, b}, {ZORA_CLIP_AND, a}},
         {{inA, true}, {inBoth, true}, {inB, false}}},
        {"or after a mask", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_DIFF, b}, {ZORA_CLIP_OR, b}},
         {{inA, true}, {inBoth, true}, {inB, true}, {outside, false}}},
        {"xor after an intersection", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_AND, b}, {ZORA_CLIP_XOR, a}},
         {{inA, true}, {inBoth, false}, {inB, false}}},
        {"off after a mask", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_XOR, b}, {ZORA_CLIP_OFF, a}},
         {{inA, true}, {inBoth, true}, {outside, true}}},
        {"path after a mask", {{ZORA_CLIP_PATH, a}, {ZORA_CLIP_XOR, b}, {ZORA_CLIP_PATH, b}},
         {{inA, false}, {inBoth, true}, {inB, true}}},
        {"unknown mode", {{ZORA_CLIP_PATH, a}, {0x99, b}}, {{inA, true}, {inB, false}}},
        {"even-odd ring", {{ZORA_CLIP_PATH, ring}}, {{inA, true}, {{50, 50}, false}}},
        {"nonzero ring", {{ZORA_CLIP_PATH, ringNonzero}}, {{inA, true}, {{50, 50}, true}}},
        {"twenty intersections", shrinking, {{{21, 21}, true}, {{79, 50}, true}, {{19, 50}, false}, {{50, 81}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(100, 100, [&](Painter& p) {
            for (const Step& s : c.steps) p.Clip(s.mode, s.path);
            Figure(p, Rect(0, 0, 100, 100), true, false, Brushed(kRed));
        });
        if (HaveXmllint()) {
            EXPECT_EQ(XmlProblems(out.svg, "clip"), "");
        }
        const Image img = RasterizeSvg(out.svg, "clip");
        ASSERT_EQ(img.width, 100) << out.svg;
        for (const auto& [at, painted] : c.probes)
            EXPECT_EQ(Rgb(img, int(at.x), int(at.y)), painted ? 0xFF0000u : 0xFFFFFFu)
                << at.x << "," << at.y << "\n" << out.svg;
    }
}

TEST(SvgPainter, UnknownClipModesAreNoted) {
    const Out out = Draw(10, 10, [](Painter& p) { p.Clip(0x42, {Rect(0, 0, 5, 5), true}); });
    EXPECT_TRUE(out.Noted("clip mode 66 ignored"));
}

TEST(SvgPainter, DrawingsUnderOneClipShareItsGroups) {
    const ClipPath a{Rect(10, 10, 50, 50), true}, b{Rect(30, 30, 70, 70), true};
    const Out out = Draw(100, 100, [&](Painter& p) {
        p.Clip(ZORA_CLIP_PATH, a);
        for (int k = 0; k < 1000; ++k) Figure(p, Line({0, k * 0.1}, {100, k * 0.1}), false, true, PenStyle(0, 1, kRed));
        // The same clip again, set many times between drawings, is the same group.
        for (int k = 0; k < 100; ++k) {
            p.Clip(ZORA_CLIP_OFF, a);
            p.Clip(ZORA_CLIP_PATH, a);
            p.Pixel({1, 1}, 1, kRed);
        }
        p.Clip(ZORA_CLIP_AND, b);   // one more group inside the first
        p.Clip(ZORA_CLIP_AND, b);   // inside it already
        p.Pixel({1, 1}, 1, kRed);
        p.Clip(ZORA_CLIP_PATH, b);  // both closed, one opened
        p.Pixel({1, 1}, 1, kRed);
        p.Clip(ZORA_CLIP_OFF, b);
        p.Pixel({1, 1}, 1, kRed);
    });
    EXPECT_EQ(Count(out.svg, "<g clip-path"), 3u) << out.svg.substr(0, 2000);
    EXPECT_EQ(Count(out.svg, "</g>"), 3u);
    EXPECT_EQ(Count(out.svg, "<clipPath"), 2u);  // each path defined once
    // The second group opens inside the first, with no close between them.
    const size_t first = out.svg.find("<g clip-path"), second = out.svg.find("<g clip-path", first + 1);
    EXPECT_EQ(out.svg.find("</g>", first), out.svg.find("</g></g>", first));
    EXPECT_LT(second, out.svg.find("</g>", first));
    // The last pixel is outside any group.
    EXPECT_GT(out.svg.rfind("<rect"), out.svg.rfind("</g>"));
}

}  // namespace
}  // namespace zrender
