// SPDX-License-Identifier: MIT
// The SVG painter's images, text and writing: pictures land in their box,
// turned and mirrored; text elements place and align the runs; the picture
// is written in bounded pieces and a failed write fails it.
#include <gtest/gtest.h>

#include <random>

#include "svg_write.h"

#include "svg_painter_fixture.h"

#include "face_metrics.h"

namespace zrender {
namespace {
using namespace svgtest;

// ---- Images ------------------------------------------------------------------------

TEST(SvgPainter, PicturesLandInTheirBoxTurnedAndMirrored) {
    NEED_RASTERIZER();
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    struct Case {
        const char* name;
        bool tall;
        ImagePlace place;
        std::vector<Probe> probes;
    };
    constexpr uint32_t R = 0xFF0000, B = 0x0000FF, W = 0xFFFFFF;
    const std::vector<Case> cases = {
        {"upright", false, {0, 10, 10, 40, 20, 0, 0, 2, 1, false, false},
         {{20, 20, R}, {40, 20, B}, {5, 20, W}, {55, 20, W}, {30, 5, W}, {30, 35, W}}},
        {"mirrored across", false, {0, 10, 10, 40, 20, 0, 0, 2, 1, true, false}, {{20, 20, B}, {40, 20, R}}},
        {"mirrored down, one row", false, {0, 10, 10, 40, 20, 0, 0, 2, 1, false, true}, {{20, 20, R}, {40, 20, B}}},
        {"tall", true, {0, 10, 10, 20, 40, 0, 0, 1, 2, false, false}, {{20, 20, R}, {20, 40, B}, {20, 55, W}}},
        {"tall mirrored down", true, {0, 10, 10, 20, 40, 0, 0, 1, 2, false, true}, {{20, 20, B}, {20, 40, R}}},
        {"tall mirrored both", true, {0, 10, 10, 20, 40, 0, 0, 1, 2, true, true}, {{20, 20, B}, {20, 40, R}}},
        // librsvg smooths even enlarged images, with the pixels beside the
        // source rectangle near its edge: probed away from that edge.
        {"source cut to its right pixel", false, {0, 10, 10, 40, 20, 1, 0, 1, 1, false, false},
         {{30, 20, B}, {45, 20, B}, {55, 20, W}}},
        {"cut and mirrored", false, {0, 10, 10, 40, 20, 1, 0, 1, 1, true, false}, {{15, 20, B}, {30, 20, B}}},
        // Turned a quarter clockwise about the origin: the box's frame x
        // runs down the canvas, its frame y leftwards.
        {"turned", false, {kPi / 2, 10, -50, 40, 20, 0, 0, 2, 1, false, false},
         {{40, 20, R}, {40, 40, B}, {40, 55, W}, {25, 20, W}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(60, 60, [&](Painter& p) { p.Picture(TwoPixels(c.tall), c.place); });
        const Image img = RasterizeSvg(out.svg, "picture");
        ASSERT_EQ(img.width, 60) << out.svg;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(Rgb(img, p.x, p.y), p.rgb)) << p.x << "," << p.y << ": " << Hex(Rgb(img, p.x, p.y));
        // Enlarged 20 times: square pixels.
        EXPECT_NE(out.svg.find("image-rendering:pixelated"), std::string::npos);
    }
    // Nothing for an empty image or box.
    const Out none = Draw(60, 60, [](Painter& p) {
        p.Picture(Image{}, {0, 10, 10, 40, 20, 0, 0, 2, 1, false, false});
        p.Picture(TwoPixels(false), {0, 10, 10, 0, 20, 0, 0, 2, 1, false, false});
        p.Picture(TwoPixels(false), {0, 10, 10, 40, 20, 0, 0, 0, 1, false, false});
    });
    EXPECT_EQ(none.svg.find("<image"), std::string::npos);
    // Reduced pictures are smoothed.
    const Out small = Draw(60, 60, [](Painter& p) { p.Picture(TwoPixels(false), {0, 0, 0, 2, 1, 0, 0, 2, 1}); });
    EXPECT_EQ(small.svg.find("pixelated"), std::string::npos);
}

// ---- Text --------------------------------------------------------------------------

TEST(SvgPainter, TextRunsAlignByTheirAdvancesOrTheViewers) {
    // "abc" at 20 px: advances 10, 12, 8 from a spacing array; without one,
    // the metric-compatible sans face's 556, 556 and 500 thousandths of an
    // em in whole pixels (11, 11, 10), or for other faces the viewer's layout
    // with the width estimated from the same advances (32.24).
    struct Case {
        const char* name;
        uint32_t align;
        bool advances;
        std::string family;
        double width;        // what Text returns
        std::string xs;      // the characters' x, or the one x
        std::string y;       // the baseline
        std::string anchor;  // text-anchor, or empty
    } cases[] = {
        {"left top", 0, true, "Arial,Liberation Sans", 30, "0 10 22", "18.1", ""},
        {"right baseline", 2 | 24, true, "Liberation Sans", 30, "-30 -20 -8", "0", ""},
        // The line is 22 px high (1.117 em), its baseline 18.1 down.
        {"centre bottom", 6 | 8, true, "Liberation Sans", 30, "-15 -5 7", "-3.9", ""},
        {"serif top", 0, true, "Times New Roman,Liberation Serif", 30, "0 10 22", "17.82", ""},
        // 23 px high (1.133 em), the baseline 16.66 down.
        {"mono bottom", 8, true, "Courier New,Liberation Mono", 30, "0 10 22", "-6.34", ""},
        {"unknown face, serif fallback", 0, true, "Fancy,Liberation Serif", 30, "0 10 22", "17.82", ""},
        {"placed left", 24, false, "Liberation Sans", 32, "0 11 22", "0", ""},
        {"placed right", 2 | 24, false, "Arial,Liberation Sans", 32, "-32 -21 -10", "0", ""},
        {"placed centre", 6, false, "Liberation Sans", 32, "-16 -5 6", "18.1", ""},
        {"viewer's left", 24, false, "Tahoma,Liberation Sans", 32.24, "0", "0", ""},
        {"viewer's right", 2 | 24, false, "Tahoma,Liberation Sans", 32.24, "0", "0", "end"},
        {"viewer's centre", 6, false, "Tahoma,Liberation Sans", 32.24, "0", "18.1", "middle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun run;
        const double advances[] = {10, 12, 8};
        for (int k = 0; k < 3; ++k) {
            run.glyphs.push_back({std::string(1, char('a' + k)), std::nullopt});
            if (c.advances) run.glyphs.back().advance = advances[k];
        }
        run.align = c.align;
        run.family = c.family;
        run.px = 20;
        run.at = {50, 40};
        run.color = kBlue;
        zinterp::MeasureRun(&run);
        EXPECT_NEAR(run.width, c.width, 1e-9);
        const Out out = Draw(100, 80, [&](Painter& p) { p.Text(run); });
        std::string xs;
        if (out.svg.find("<tspan") != std::string::npos) {
            for (size_t at = out.svg.find("<tspan x=\""); at != std::string::npos; at = out.svg.find("<tspan x=\"", at + 1))
                xs += (xs.empty() ? "" : " ") + out.svg.substr(at + 10, out.svg.find('"', at + 10) - at - 10);
        } else {
            xs = AttrValue(out.svg, "x", out.svg.find("<text"));
        }
        EXPECT_EQ(xs, c.xs) << out.svg;
        EXPECT_EQ(AttrValue(out.svg, "y", out.svg.find("<text")), c.y);
        EXPECT_EQ(AttrValue(out.svg, "transform", out.svg.find("<text")), "translate(50 40)");
        const size_t anchor = out.svg.find("text-anchor:");
        EXPECT_EQ(anchor == std::string::npos ? "" : out.svg.substr(anchor + 12, c.anchor.size()), c.anchor);
        EXPECT_NE(out.svg.find("font-size:20px;fill:#0000ff"), std::string::npos) << out.svg;
    }
}

TEST(SvgPainter, TextRunsCarryTheirFaceTurnAndBackground) {
    TextRun run;
    run.glyphs = {{"H", 10.0}, {"\xC3\xA9", 10.0}, {"<", 10.0}};
    run.family = "Liberation Serif,Liberation Sans";
    run.px = 10;
    run.at = {5, 6};
    run.angle = -kPi / 2;
    run.bold = run.italic = run.underline = run.strike = true;
    run.bkMode = 2;
    run.bkColor = kGreen;
    run.align = 2;  // right, top
    zinterp::MeasureRun(&run);
    const Out out = Draw(50, 50, [&](Painter& p) { p.Text(run); });
    // The background box: from the run's start, the line's whole pixels
    // (1.107 em of the serif face) from its top, turned with it.
    EXPECT_NE(out.svg.find("<rect transform=\"translate(5 6) rotate(-90)\" x=\"-30\" y=\"0\" width=\"30\" "
                           "height=\"11\" fill=\"#00ff00\"/><text"),
              std::string::npos)
        << out.svg;
    EXPECT_NE(out.svg.find("transform=\"translate(5 6) rotate(-90)\" x=\"-30\" y=\"8.91\" style=\"font-family:"
                           "'Liberation Serif','Liberation Sans';font-size:10px;font-weight:bold;font-style:italic;"
                           "text-decoration:underline line-through;fill:#000000\">"),
              std::string::npos)
        << out.svg;
    EXPECT_NE(out.svg.find("<tspan x=\"-20\">\xC3\xA9</tspan><tspan x=\"-10\">&lt;</tspan>"), std::string::npos);
    // An empty run draws nothing and does not advance.
    TextRun none;
    zinterp::MeasureRun(&none);
    EXPECT_EQ(none.width, 0);
    const Out empty = Draw(50, 50, [&](Painter& p) { p.Text(none); });
    EXPECT_EQ(empty.svg.find("<text"), std::string::npos);
}

// ---- Writing -----------------------------------------------------------------------

TEST(SvgPainter, WritesComeInBoundedPiecesAsTheDrawingGoes) {
    Path longPath;
    longPath.ops.push_back({PathOp::Move, {{0, 0}}});
    for (int k = 0; k < 200000; ++k) longPath.ops.push_back({PathOp::Line, {{k % 997 + 0.25, k % 991 + 0.75}}});
    Image noise;
    noise.width = noise.height = 600;
    std::mt19937 random(1);
    for (int k = 0; k < noise.width * noise.height; ++k) noise.pixels.push_back(0xFF000000u | static_cast<uint32_t>(random() & 0xFFFFFF));
    struct Case {
        const char* name;
        std::function<void(Painter&)> draw;
        size_t atLeast;  // bytes of the picture
    } cases[] = {
        {"many figures",
         [](Painter& p) {
             for (int k = 0; k < 100000; ++k)
                 Figure(p, Rect(k % 100, k % 77, k % 100 + 3.5, k % 77 + 2.25), true, false, Brushed(kRed));
         },
         5000000},
        {"a long path", [&](Painter& p) { Figure(p, longPath, false, true, PenStyle(0, 1, kRed)); }, 2000000},
        {"a long clip path", [&](Painter& p) { p.Clip(ZORA_CLIP_PATH, {longPath, true}); }, 2000000},
        {"a large image", [&](Painter& p) { p.Picture(noise, {0, 0, 0, 100, 100, 0, 0, 600, 600}); }, 1000000},
        {"many texts",
         [](Painter& p) {
             TextRun r;
             r.glyphs.assign(20, Glyph{"x", 5.0, 0});
             zinterp::MeasureRun(&r);
             for (int k = 0; k < 20000; ++k) p.Text(r);
         },
         5000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(1000, 1000, c.draw);
        ASSERT_TRUE(out.ok);
        EXPECT_GE(out.svg.size(), c.atLeast);
        ASSERT_GT(out.writes.size(), out.svg.size() / kMaxWrite);
        for (size_t n : out.writes) ASSERT_LE(n, kMaxWrite);
    }
}

TEST(SvgPainter, AFailedWriteFailsThePicture) {
    struct Case {
        const char* name;
        std::string outputName;
        int failAt;  // the write that fails, 0 for none given, -1 for no write function
        std::string why;
    } cases[] = {
        {"first write", "page.svg", 1, "cannot write page.svg: the write failed"},
        {"a later write", "page.svg", 3, "cannot write page.svg: the write failed"},
        {"the last write", "", 0, "cannot write the picture: the write failed"},
        {"no write function", "x.svg", -1, "cannot write x.svg: the write failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        PainterSetup setup;
        setup.name = c.outputName;
        if (c.failAt >= 0)
            setup.write = [&](const unsigned char*, size_t) {
                ++calls;
                return c.failAt == 0 ? false : calls < c.failAt;
            };
        std::unique_ptr<Painter> p = MakeSvgPainter(setup);
        std::string why;
        ASSERT_TRUE(p->Begin(100, 100, &why));
        if (c.failAt != 0)
            for (int k = 0; k < 20000; ++k) Figure(*p, Rect(k % 10, 0, 50, 50), true, false, Brushed(kRed));
        EXPECT_EQ(p->WriteFailed(), c.failAt != 0);
        EXPECT_FALSE(p->Finish(&why));
        EXPECT_TRUE(p->WriteFailed());
        EXPECT_EQ(why, c.why);
        // Nothing more is written once a write has failed.
        EXPECT_EQ(calls, c.failAt > 0 ? c.failAt : c.failAt == 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace zrender
