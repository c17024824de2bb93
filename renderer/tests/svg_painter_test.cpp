// The SVG painter, driven directly: its documents must be well-formed XML
// that librsvg draws as the painter was told (figures, brushes, clips,
// images), its text elements must place and align the runs, and it must
// write in bounded pieces and report a failed write. Also its helpers: PNG
// encoding, base64, numbers and escaping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "face_metrics.h"
#include "painter.h"
#include "png_encode.h"
#include "svg_raster.h"
#include "svg_write.h"
#include "zorez_ora.h"

namespace zrender {
namespace {
using namespace zinterp;

constexpr double kPi = 3.14159265358979323846;
// The most a single write may hold: the painter's 64 KiB piece and what one
// element, or one piece of an embedded PNG, adds before it is handed on.
constexpr size_t kMaxWrite = 64 * 1024 + 16 * 1024;

// COLORREFs (0x00BBGGRR).
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kBlack = 0;

struct Out {
    std::string svg;
    std::vector<size_t> writes;
    std::vector<std::string> notes;
    bool ok = false;
    std::string why;
    bool Noted(const std::string& what) const {
        for (const std::string& n : notes)
            if (n == what) return true;
        return false;
    }
};

Out Draw(int width, int height, const std::function<void(Painter&)>& draw, uint32_t background = 0xFFFFFFFF) {
    Out out;
    PainterSetup setup;
    setup.format = Format::Svg;
    setup.name = "test.svg";
    setup.background = background;
    setup.write = [&out](const unsigned char* d, size_t n) {
        out.svg.append(reinterpret_cast<const char*>(d), n);
        out.writes.push_back(n);
        return true;
    };
    setup.note = [&out](const std::string& what) { out.notes.push_back(what); };
    std::unique_ptr<Painter> p = MakeSvgPainter(setup);
    std::string why;
    EXPECT_TRUE(p->Begin(width, height, &why)) << why;
    draw(*p);
    out.ok = p->Finish(&out.why);
    EXPECT_FALSE(p->WriteFailed());
    EXPECT_TRUE(p->Pixels().Empty());
    return out;
}

Path Rect(double x0, double y0, double x1, double y1) {
    Path p;
    p.ops = {{PathOp::Move, {{x0, y0}}},
             {PathOp::Line, {{x1, y0}}},
             {PathOp::Line, {{x1, y1}}},
             {PathOp::Line, {{x0, y1}}},
             {PathOp::Close, {}}};
    return p;
}
Path Line(Pt a, Pt b) {
    Path p;
    p.ops = {{PathOp::Move, {a}}, {PathOp::Line, {b}}};
    return p;
}
Style Brush(uint32_t color, uint32_t style = 0, uint32_t extra = 0) {
    Style s;
    s.brush = {style, color, extra};
    s.pen.style = 5;
    return s;
}
Style PenStyle(uint32_t style, int32_t width, uint32_t color, double unit = 1) {
    Style s;
    s.pen = {style, width, color};
    s.brush.style = 1;
    s.unit = unit;
    return s;
}

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The value of the first `name="..."` at or after `from`.
std::string AttrValue(const std::string& s, const std::string& name, size_t from = 0) {
    const std::string key = " " + name + "=\"";
    const size_t at = s.find(key, from);
    if (at == std::string::npos) return "<none>";
    const size_t start = at + key.size();
    return s.substr(start, s.find('"', start) - start);
}

uint32_t Rgb(const Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; }
bool Near(uint32_t a, uint32_t b, int tolerance = 40) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}
std::string Hex(uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", rgb);
    return buf;
}

bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// What xmllint says of the document; empty when it is well-formed.
std::string XmlProblems(const std::string& svg, const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zora-svgp-" + std::to_string(getpid()) + "-" + tag);
    fs::create_directories(dir);
    const fs::path in = dir / "picture.svg", err = dir / "err.txt";
    std::ofstream(in, std::ios::binary) << svg;
    const std::string command = "xmllint --noout '" + in.string() + "' 2>'" + err.string() + "'";
    std::string problems;
    if (std::system(command.c_str()) != 0) {
        std::ifstream e(err);
        problems.assign(std::istreambuf_iterator<char>(e), {});
        if (problems.empty()) problems = "xmllint failed";
    }
    fs::remove_all(dir);
    return problems;
}

Image TwoPixels(bool tall) {  // red then blue, side by side or one above the other
    Image img;
    img.width = tall ? 1 : 2;
    img.height = tall ? 2 : 1;
    img.pixels = {0xFFFF0000, 0xFF0000FF};
    return img;
}

#define NEED_RASTERIZER() \
    if (!HaveSvgRasterizer()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)"

// ---- The document ------------------------------------------------------------------

TEST(SvgPainter, EveryKindOfDrawingMakesAWellFormedPicture) {
    if (!HaveXmllint() && !HaveSvgRasterizer()) GTEST_SKIP() << "neither xmllint nor rsvg-convert is installed";
    static const MonoTile mono{8, 8, {0x00F0, 0x0F00, 1, 2, 3, 4, 5, 6}};
    static const Gradient gradient{180, {{0, kRed}, {100, kBlue}}};
    static const Image tile = TwoPixels(false);
    struct Case {
        const char* name;
        std::function<void(Painter&)> draw;
    } cases[] = {
        {"solid", [](Painter& p) { p.Figure(Rect(10, 10, 50, 50), true, true, Brush(kRed)); }},
        {"hatches",
         [](Painter& p) {
             for (uint32_t h = 0; h < 7; ++h) {
                 Style s = Brush(kBlue, 2, h);
                 s.bkMode = h % 2 == 0 ? 2 : 1;
                 p.Figure(Rect(h * 10.0, 0, h * 10.0 + 9, 9), true, false, s);
             }
         }},
        {"brushes",
         [](Painter& p) {
             Style m = Brush(kRed, 3), g = Brush(kRed, 6), i = Brush(kRed, 8), none = Brush(kRed, 6, 0xFFFFFFFF);
             m.mono = &mono;
             g.gradient = &gradient;
             g.gradientTo = {50, 0};
             i.image = &tile;
             i.imageId = 7;
             for (const Style& s : {m, g, i, none, Brush(kRed, 3), Brush(kRed, 5)})
                 p.Figure(Rect(0, 0, 30, 30), true, false, s);
         }},
        {"pens",
         [](Painter& p) {
             for (uint32_t style = 0; style <= 6; ++style) {
                 Style s = PenStyle(style, style % 3 == 0 ? 4 : 1, kGreen);
                 s.bkMode = 2;
                 p.Figure(Line({0, style * 5.0}, {60, style * 5.0}), false, true, s);
             }
         }},
        {"curves",
         [](Painter& p) {
             Path c;
             c.ops = {{PathOp::Curve, {{0, 0}, {10, 40}, {40, 10}}}, {PathOp::Close, {}}, {PathOp::Line, {{5, 5}}}};
             p.Figure(c, true, true, PenStyle(0, 2, kRed));
         }},
        {"text",
         [](Painter& p) {
             TextRun r;
             for (const char* s : {"a", "<", "&", "\"", "\x01", "\t", "\xff", "\xEF\xBF\xBE", "\xE2\x82\xAC"})
                 r.glyphs.push_back({s, 5.0});
             r.family = "Fa\"ce<&>,Liberation Sans";
             r.bkMode = 2;
             r.at = {10, 30};
             r.angle = 0.3;
             zinterp::MeasureRun(&r);
             p.Text(r);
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
             const uint32_t modes[] = {ZORA_CLIP_PATH, ZORA_CLIP_AND, ZORA_CLIP_XOR, ZORA_CLIP_AND, ZORA_CLIP_OR,
                                       ZORA_CLIP_DIFF, 99, ZORA_CLIP_OFF, ZORA_CLIP_XOR};
             for (uint32_t mode : modes) {
                 p.Clip(mode, mode == ZORA_CLIP_XOR ? b : a);
                 p.Figure(Rect(0, 0, 100, 100), true, false, Brush(kRed));
                 p.Pixel({3.5, 3.5}, 2, kBlue);
             }
         }},
        {"nothing", [](Painter&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(100, 80, c.draw);
        ASSERT_TRUE(out.ok) << out.why;
        EXPECT_EQ(out.svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        EXPECT_EQ(out.svg.substr(out.svg.size() - 7), "</svg>\n");
        EXPECT_EQ(out.svg.find('\0'), std::string::npos);
        if (HaveXmllint()) {
            EXPECT_EQ(XmlProblems(out.svg, c.name), "") << out.svg;
        }
        if (HaveSvgRasterizer()) {
            EXPECT_EQ(RasterizeSvg(out.svg, c.name).width, 100) << out.svg;
        }
    }
}

TEST(SvgPainter, ThePageHasItsSizeAndBackground) {
    struct Case {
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
            EXPECT_EQ(out.svg.find("<rect"), std::string::npos) << out.svg;
        }
    }
}

// ---- Figures -----------------------------------------------------------------------

TEST(SvgPainter, AFilledSquareIsRedInsideAndNowhereElse) {
    NEED_RASTERIZER();
    const Out out = Draw(100, 100, [](Painter& p) { p.Figure(Rect(20, 20, 80, 80), true, false, Brush(kRed)); });
    const Image img = RasterizeSvg(out.svg, "square");
    ASSERT_EQ(img.width, 100);
    for (const auto& [x, y] : {std::pair{21, 21}, {50, 50}, {79, 79}, {21, 78}}) EXPECT_EQ(Rgb(img, x, y), 0xFF0000u);
    for (const auto& [x, y] : {std::pair{19, 50}, {80, 50}, {50, 19}, {50, 80}, {5, 5}, {95, 95}})
        EXPECT_EQ(Rgb(img, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(SvgPainter, PathDataAndFillRules) {
    Path curve;
    curve.ops = {{PathOp::Close, {}},  // nothing to close yet
                 {PathOp::Line, {{1, 2}}},
                 {PathOp::Curve, {{3.5, -4.25}, {5, 6}, {7.125, 8}}},
                 {PathOp::Close, {}}};
    Path lone;
    lone.ops = {{PathOp::Curve, {{1, 1}, {2, 2}, {3, 3}}}};
    Style nonzero = Brush(kRed);
    nonzero.fillMode = 2;
    const Out out = Draw(10, 10, [&](Painter& p) {
        p.Figure(curve, true, false, Brush(kRed));
        p.Figure(lone, true, false, nonzero);
        p.Figure(Path{}, true, true, Brush(kRed));
    });
    // A line or curve with no point before it starts the figure; hundredths.
    EXPECT_NE(out.svg.find("<path d=\"M1 2C3.5 -4.25 5 6 7.13 8Z\" fill-rule=\"evenodd\" fill=\"#ff0000\"/>"),
              std::string::npos)
        << out.svg;
    EXPECT_NE(out.svg.find("<path d=\"M1 1C1 1 2 2 3 3\" fill-rule=\"nonzero\""), std::string::npos) << out.svg;
    EXPECT_EQ(Count(out.svg, "<path"), 2u);
}

TEST(SvgPainter, FillAndStrokeShareAnElementWhenNothingComesBetween) {
    Style both = Brush(kRed);
    both.pen = {0, 3, kBlue};
    Style dashedOpaque = both;
    dashedOpaque.pen.style = 1;
    dashedOpaque.bkMode = 2;
    dashedOpaque.bkColor = kGreen;
    struct Case {
        const char* name;
        Style style;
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
        {"null pen", Brush(kRed), true, true, 1, {"fill=\"#ff0000\"/>"}},
        {"hollow brush", PenStyle(0, 1, kBlue), true, true, 1, {"fill=\"none\" stroke=\"#0000ff\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out =
            Draw(50, 50, [&](Painter& p) { p.Figure(Rect(10, 10, 40, 40), c.fill, c.stroke, c.style); });
        EXPECT_EQ(Count(out.svg, "<path"), c.paths) << out.svg;
        size_t at = 0;
        for (const std::string& what : c.inOrder) {
            at = out.svg.find(what, at);
            ASSERT_NE(at, std::string::npos) << what << "\n" << out.svg;
        }
    }
}

TEST(SvgPainter, PensDashAndCapAsTheDeviceDraws) {
    struct Case {
        uint32_t style;
        int32_t width;
        double unit;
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
            p.Figure(Line({0, 10}, {40, 10}), false, true, PenStyle(c.style, c.width, kBlue, c.unit));
        });
        EXPECT_EQ(AttrValue(out.svg, "stroke-width"), c.strokeWidth) << out.svg;
        EXPECT_EQ(AttrValue(out.svg, "stroke-dasharray"), c.dashes);
        EXPECT_EQ(AttrValue(out.svg, "stroke-linecap"), c.cap);
        EXPECT_EQ(AttrValue(out.svg, "stroke-linejoin"), "round");
    }
    // A filled shape outlined in its own colour keeps the pen's true width.
    for (const auto& [width, unit, expect] : {std::tuple{0, 1.0, "0"}, {1, 0.25, "0.25"}, {3, 1.0, "3"}}) {
        Style s = Brush(kRed);
        s.pen = {0, width, kRed};
        s.unit = unit;
        const Out out = Draw(50, 50, [&](Painter& p) { p.Figure(Rect(10, 10, 40, 40), true, true, s); });
        EXPECT_EQ(AttrValue(out.svg, "stroke-width"), expect);
    }
}

TEST(SvgPainter, RasterOperationsBecomeColoursOnThePage) {
    Style hatch = Brush(kRed, 2, 0);
    struct Case {
        const char* name;
        Style style;
        uint32_t rop;
        std::string fill;    // the fill's paint, or "<none>" for no figure
        std::string note;    // a note that must be made, or empty
        bool pattern;        // a pattern is defined
    } cases[] = {
        {"copy", Brush(kRed), 13, "#ff0000", "", false},
        {"no operation", Brush(kRed), 11, "<none>", "", false},
        {"xor on white", Brush(kRed), 7, "#00ffff", "R2_XORPEN approximated in vector output: the colour combined "
                                                     "with the background", false},
        {"black", Brush(kRed), 1, "#000000", "", false},
        {"black hatch", hatch, 1, "#000000", "", false},
        {"inverted hatch", hatch, 6, "#000000", "R2_NOT drawn as a copy in vector output", false},
        {"xor hatch", hatch, 7, "url(#p1)", "R2_XORPEN drawn as a copy in vector output", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.style.rop2 = c.rop;
        const Out out = Draw(50, 50, [&](Painter& p) { p.Figure(Rect(10, 10, 40, 40), true, false, c.style); });
        EXPECT_EQ(AttrValue(out.svg, "fill", out.svg.find("<path d=\"M10")), c.fill) << out.svg;
        if (!c.note.empty()) {
            EXPECT_TRUE(out.Noted(c.note)) << c.note;
        }
        EXPECT_EQ(out.svg.find("<pattern") != std::string::npos, c.pattern);
    }
}

TEST(SvgPainter, PixelsAndFloodFills) {
    const Out out = Draw(20, 20, [](Painter& p) {
        p.Pixel({3.7, -0.2}, 2, kGreen);
        p.FloodFill({5, 5}, Brush(kRed));
    });
    EXPECT_NE(out.svg.find("<rect x=\"3\" y=\"-1\" width=\"2\" height=\"2\" fill=\"#00ff00\"/>"), std::string::npos)
        << out.svg;
    EXPECT_TRUE(out.Noted("flood fill not drawn in vector output"));
    EXPECT_EQ(Count(out.svg, "<rect"), 2u);  // the background and the pixel
}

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
            Style s = Brush(kBlue, 2, c.hatch);
            s.brushOrigin = c.origin;
            s.bkMode = opaque ? 2 : 1;
            s.bkColor = kGreen;
            const Out out = Draw(32, 32, [&](Painter& p) { p.Figure(Rect(0, 0, 32, 32), true, false, s); });
            EXPECT_NE(out.svg.find("patternUnits=\"userSpaceOnUse\""), std::string::npos);
            const Image img = RasterizeSvg(out.svg, "hatch");
            ASSERT_EQ(img.width, 32);
            for (const auto& [x, y] : c.lines) EXPECT_TRUE(Near(Rgb(img, x, y), 0x0000FF)) << x << "," << y;
            for (const auto& [x, y] : c.gaps)
                EXPECT_EQ(Rgb(img, x, y), opaque ? 0x00FF00u : 0xFFFFFFu) << x << "," << y;
        }
    }
    // Tiles and lines grow with the device pixel.
    Style big = Brush(kBlue, 2, 0);
    big.unit = 2;
    const Out out = Draw(32, 32, [&](Painter& p) { p.Figure(Rect(0, 0, 32, 32), true, false, big); });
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
        Style style;
        std::vector<Probe> probes;
    };
    Style m = Brush(kRed, 3);
    m.mono = &mono;
    m.bkColor = kGreen;
    m.unit = 2;  // a tile pixel is 2 x 2
    Style mo = m;
    mo.brushOrigin = {4, 0};
    Style g = Brush(kBlack, 6);
    g.gradient = &gradient;
    g.gradientFrom = {0, 0};
    g.gradientTo = {40, 0};
    Style i = Brush(kBlack, 8);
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
        const Out out = Draw(40, 40, [&](Painter& p) { p.Figure(Rect(0, 0, 40, 40), true, false, c.style); });
        const Image img = RasterizeSvg(out.svg, c.name);
        ASSERT_EQ(img.width, 40) << out.svg;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(Rgb(img, p.x, p.y), p.rgb)) << p.x << "," << p.y << ": " << Hex(Rgb(img, p.x, p.y));
    }
}

TEST(SvgPainter, PatternsAreDefinedOnceAndImagesWrittenOnce) {
    static const Image tile = TwoPixels(false);
    static const MonoTile mono{8, 8, {1}};
    Style i = Brush(kRed, 8);
    i.image = &tile;
    i.imageId = 9;
    Style moved = i;
    moved.brushOrigin = {1, 0};
    Style m = Brush(kRed, 3);
    m.mono = &mono;
    Style h = Brush(kRed, 2, 4);
    const Out out = Draw(40, 40, [&](Painter& p) {
        for (int k = 0; k < 3; ++k)
            for (const Style& s : {i, moved, m, h}) p.Figure(Rect(0, 0, 10, 10), true, false, s);
    });
    EXPECT_EQ(Count(out.svg, "<image"), 1u);     // one picture of the image
    EXPECT_EQ(Count(out.svg, "<pattern"), 4u);   // a pattern for each origin and brush
    EXPECT_EQ(Count(out.svg, "<path d=\"M0 0"), 12u);
}

TEST(SvgPainter, BrushesWithoutTheirPatternDrawTheirColour) {
    struct Case {
        const char* name;
        Style style;
        std::string fill;
    } cases[] = {
        {"mono without its tile", Brush(kRed, 3), "#ff0000"},
        {"gradient without stops", Brush(kRed, 6), "#ff0000"},
        {"gradient fill without its gradient", Brush(kRed, 6, 0xFFFFFFFF), "<none>"},
        {"image without its image", Brush(kRed, 8), "#ff0000"},
        {"an unknown style", Brush(kRed, 5), "#ff0000"},
        {"an unknown hatch", Brush(kRed, 2, 6), "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out out = Draw(20, 20, [&](Painter& p) { p.Figure(Rect(0, 0, 10, 10), true, false, c.style); });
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
            p.Figure(Rect(0, 0, 100, 100), true, false, Brush(kRed));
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
        for (int k = 0; k < 1000; ++k) p.Figure(Line({0, k * 0.1}, {100, k * 0.1}), false, true, PenStyle(0, 1, kRed));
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
                 p.Figure(Rect(k % 100, k % 77, k % 100 + 3.5, k % 77 + 2.25), true, false, Brush(kRed));
         },
         5000000},
        {"a long path", [&](Painter& p) { p.Figure(longPath, false, true, PenStyle(0, 1, kRed)); }, 2000000},
        {"a long clip path", [&](Painter& p) { p.Clip(ZORA_CLIP_PATH, {longPath, true}); }, 2000000},
        {"a large image", [&](Painter& p) { p.Picture(noise, {0, 0, 0, 100, 100, 0, 0, 600, 600}); }, 1000000},
        {"many texts",
         [](Painter& p) {
             TextRun r;
             r.glyphs.assign(20, Glyph{"x", 5.0});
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
            for (int k = 0; k < 20000; ++k) p->Figure(Rect(k % 10, 0, 50, 50), true, false, Brush(kRed));
        EXPECT_EQ(p->WriteFailed(), c.failAt != 0);
        EXPECT_FALSE(p->Finish(&why));
        EXPECT_TRUE(p->WriteFailed());
        EXPECT_EQ(why, c.why);
        // Nothing more is written once a write has failed.
        EXPECT_EQ(calls, c.failAt > 0 ? c.failAt : c.failAt == 0 ? 1 : 0);
    }
}

// ---- PNG, base64, numbers and escaping ---------------------------------------------

TEST(SvgPainterPng, ImagesComeBackFromTheirPng) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;  // 3 x 2, premultiplied
        int colourType;                // 2 RGB, 6 RGBA
    } cases[] = {
        {"opaque", {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFF123456}, 2},
        {"translucent", {0x80800000, 0x40004000, 0x00000000, 0xFF0000FF, 0x01010101, 0xC0302010}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        img.width = 3, img.height = 2, img.pixels = c.pixels;
        std::string png;
        std::string why;
        ASSERT_TRUE(EncodePng(img, [&png](const unsigned char* d, size_t n) {
            png.append(reinterpret_cast<const char*>(d), n);
            return true;
        }, 6, &why)) << why;
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(png[25], c.colourType);
        const Image back = DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &why);
        ASSERT_EQ(back.width, 3);
        ASSERT_EQ(back.height, 2);
        for (size_t k = 0; k < img.pixels.size(); ++k)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((back.pixels[k] >> shift) & 0xFF) - int((img.pixels[k] >> shift) & 0xFF)), 1)
                    << k << " " << Hex(back.pixels[k]) << " " << Hex(img.pixels[k]);
        // The data: URI holds the same PNG.
        const std::string uri = PngDataUri(img, &why);
        std::string b64;
        Base64Writer whole(&b64);
        std::string again;
        EncodePng(img, [&again](const unsigned char* d, size_t n) {
            again.append(reinterpret_cast<const char*>(d), n);
            return true;
        }, kEmbeddedPngLevel, &why);
        whole.Add(reinterpret_cast<const unsigned char*>(again.data()), again.size());
        whole.End();
        EXPECT_EQ(uri, "data:image/png;base64," + b64);
    }
    std::string why;
    EXPECT_FALSE(EncodePng(Image{}, [](const unsigned char*, size_t) { return true; }, 3, &why));
    Image one;
    one.width = one.height = 1, one.pixels = {0xFF000000};
    EXPECT_FALSE(EncodePng(one, [](const unsigned char*, size_t) { return false; }, 3, &why));
    EXPECT_EQ(why, "the write failed");
    EXPECT_EQ(PngDataUri(Image{}, &why), "");
}

TEST(SvgPainterPng, Base64IsTheSameInAnyPieces) {
    for (const auto& [in, out] : {std::pair<std::string, std::string>{"", ""},
                                  {"f", "Zg=="},
                                  {"fo", "Zm8="},
                                  {"foo", "Zm9v"},
                                  {"foob", "Zm9vYg=="},
                                  {"foobar", "Zm9vYmFy"},
                                  {std::string("\xff\xfe\x00\x3f", 4), "//4APw=="}}) {
        SCOPED_TRACE(in);
        // Every way of cutting the input in two or three pieces.
        for (size_t i = 0; i <= in.size(); ++i)
            for (size_t j = i; j <= in.size(); ++j) {
                std::string got;
                Base64Writer b(&got);
                const auto* d = reinterpret_cast<const unsigned char*>(in.data());
                b.Add(d, i);
                b.Add(d + i, j - i);
                b.Add(d + j, in.size() - j);
                b.End();
                EXPECT_EQ(got, out) << i << " " << j;
            }
    }
}

// Runs without a spacing array are as wide as the viewer's metric-compatible
// faces will draw them.
TEST(FaceMetrics, EstimatedAdvancesFollowTheFace) {
    struct Case {
        const char* families;
        bool bold;
        const char* utf8;
        FaceClass face;
        double ems;
    } cases[] = {
        {"Arial,Liberation Sans", false, "Wil", FaceClass::Sans, 0.944 + 0.222 + 0.222},
        {"Times New Roman,Liberation Serif", false, "Wil", FaceClass::Serif, 0.944 + 0.278 + 0.278},
        {"Courier New,Liberation Mono", true, "Wil", FaceClass::Mono, 3 * 0.6},
        {"Arial,Liberation Sans", true, "ab", FaceClass::Sans, (0.556 + 0.556) * 1.05},
        {"MS Mincho,Liberation Sans", false, "\xe6\x97\xa5\xe6\x9c\xac", FaceClass::Sans, 2.0},  // two ideographs
        {"Fancy", false, "\xc3\xa9", FaceClass::Sans, 0.55},  // é: a letter of no table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.families);
        EXPECT_EQ(ClassOf(c.families), c.face);
        EXPECT_NEAR(AdvanceEms(c.face, c.bold, c.utf8), c.ems, 1e-9);
    }
}

TEST(SvgWrite, NumbersAreShortAndAlwaysNumbers) {
    struct Case {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 3, "0"},           {-0.0, 3, "0"},         {-0.0004, 3, "0"},    {0.0005, 3, "0.001"},
        {1.5, 3, "1.5"},       {-2.25, 3, "-2.25"},    {100, 3, "100"},      {1234567.891, 3, "1234567.891"},
        {0.125, 2, "0.13"},    {7.125, 2, "7.13"},     {-0.004, 2, "0"},     {2.999, 2, "3"},
        {9.96, 1, "10"},       {12.7, 0, "13"},        {1e20, 3, "1000000000000"},
        {-1e20, 2, "-1000000000000"},                  {std::nan(""), 3, "0"},
        {HUGE_VAL, 3, "1000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(SvgNumber(c.v, c.decimals), c.text) << c.v << " " << c.decimals;
}

TEST(SvgWrite, EscapedTextIsAlwaysXml) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a<b>&\"c\"'", "a&lt;b&gt;&amp;&quot;c&quot;'"},
        {std::string("n\0ul\x01\x1f\tx\n\r", 11), "nul\tx"},            // controls but tab dropped
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},  // é € 😀
        {"\xEF\xBF\xBE\xEF\xBF\xBFok", "ok"},                           // U+FFFE, U+FFFF
        {"a\xff" "b", "a\xEF\xBF\xBD" "b"},                             // not UTF-8
        {"\xC3", "\xEF\xBF\xBD"},                                       // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                       // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},       // a surrogate
    };
    for (const Case& c : cases) {
        std::string got = "[";
        AppendSvgEscaped(&got, c.in);
        EXPECT_EQ(got, "[" + c.out);
    }
    EXPECT_EQ(SvgFamilies("Face's,, Back\\slash,Liberation Sans"), "'Faces',' Backslash','Liberation Sans'");
}

}  // namespace
}  // namespace zrender
