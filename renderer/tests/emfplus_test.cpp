// SPDX-License-Identifier: MIT
// EMF+ records drawn: each record family in a small written metafile with
// its GDI fallback beside it, through the module and the kit as a program
// draws one, probed in pixels (cairo) and in SVG (drawn by rsvg-convert).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "cairo_setup.h"
#include "emfplus_writer.h"
#include "memory_source.h"
#include "png_encode.h"
#include "svg_raster.h"
#include "zorez_ora/render.h"

namespace zrender {
namespace {

using emfw::Plus;
using emfw::Writer;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
// The writer's frame is 100 x 100 device pixels at 81 dpi: 96 dpi makes
// each device pixel this many picture pixels.
constexpr double kScale = 96.0 / 81;

// A dual metafile: the EMF+ records, then their GDI fallback (a blue square
// over everything, which must not show where EMF+ drew), then `after`.
std::vector<uint8_t> Dual(const std::function<void(Plus&)>& plus, const std::function<void(Writer&)>& after = {},
                          bool dual = true) {
    Writer w;
    w.Header();
    Plus p;
    p.Header(dual);
    plus(p);
    p.Comment(w);
    w.CreateBrush(1, 0, 0xFF0000).SelectObject(1).Rectangle({0, 0, 100, 100});
    if (after) after(w);
    Plus end;
    end.EndOfFile().Comment(w);
    return w.Eof().Bytes();
}

// An EMF+ image object of an EMF+ only metafile that fills its 10 x 10
// device pixels red.
std::vector<uint8_t> EmbeddedRedSquare() {
    Writer inner;
    inner.Header();
    Plus records;
    records.Header(false).FillRects(kRed, true, {{0, 0, 10, 10}}).EndOfFile().Comment(inner);
    const std::vector<uint8_t> emf = inner.Eof().Bytes();
    emfw::Payload img;
    img.U32(0xDBC01002).U32(2).U32(4).U32(static_cast<uint32_t>(emf.size())).Bytes(emf);
    return img;
}

class EmfPlus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message(); }
    void TearDown() override { zora_kit_free(kit_); }

    RenderResult Draw(const std::vector<uint8_t>& emf, bool emfPlus = true) {
        CanvasSetup s = CairoSetup();
        s.emfPlus = emfPlus;
        return Render(kit_, MemorySource(emf), s);
    }
    // The colour (0xRRGGBB) at device pixel (x, y) of the picture.
    static uint32_t At(const Image& img, double x, double y) {
        const int px = static_cast<int>(x * kScale), py = static_cast<int>(y * kScale);
        if (px < 0 || py < 0 || px >= img.width || py >= img.height) return 0xDEAD;
        return img.pixels[static_cast<size_t>(py) * img.width + px] & 0xFFFFFF;
    }
    zora_kit* kit_ = nullptr;
};

// The largest difference of the two colours' channels.
int Apart(uint32_t a, uint32_t b) {
    int most = 0;
    for (int s = 0; s < 24; s += 8) most = std::max(most, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return most;
}

struct Probe {
    double x, y;
    uint32_t rgb;
};

TEST_F(EmfPlus, EachFamilyDrawsWhereItsRecordsSayAndTheFallbackStaysOut) {
    struct Case {
        const char* what;
        std::function<void(Plus&)> records;
        std::vector<Probe> probes;
    } cases[] = {
        {"rectangles filled with a colour",
         [](Plus& p) { p.FillRects(kRed, true, {{10, 10, 30, 30}, {60, 60, 30, 30}}); },
         {{20, 20, 0xFF0000}, {75, 75, 0xFF0000}, {50, 50, 0xFFFFFF}}},
        {"a brush object's alpha over the page",
         [](Plus& p) { p.SolidBrush(3, 0x800000FF).FillRects(3, false, {{0, 0, 100, 100}}); },
         {{50, 50, 0x7F7FFF}}},
        {"an ellipse",
         [](Plus& p) { p.FillEllipse(kGreen, true, {20, 20, 60, 60}); },
         {{50, 50, 0x00FF00}, {22, 22, 0xFFFFFF}}},
        {"a pen's width in device pixels",
         [](Plus& p) { p.Pen(2, 10, kRed).DrawLines(2, {{10, 50}, {90, 50}}); },
         {{50, 50, 0xFF0000}, {50, 53.5, 0xFF0000}, {50, 57, 0xFFFFFF}}},
        {"a path object filled",
         [](Plus& p) { p.Path(4, {{10, 90}, {90, 90}, {50, 10}}, {0, 1, 0x81}).FillPath(4, kGreen, true); },
         {{50, 70, 0x00FF00}, {15, 20, 0xFFFFFF}}},
        {"the world transform",
         [](Plus& p) { p.SetWorldTransform(1, 0, 0, 1, 40, 40).FillRects(kRed, true, {{0, 0, 20, 20}}); },
         {{50, 50, 0xFF0000}, {10, 10, 0xFFFFFF}}},
        {"a clip rectangle",
         [](Plus& p) { p.SetClipRect({0, 0, 50, 100}).FillRects(kRed, true, {{0, 0, 100, 100}}).ResetClip(); },
         {{25, 50, 0xFF0000}, {75, 50, 0xFFFFFF}}},
        {"a hatch of 50 percent as the blend of its colours",
         [](Plus& p) {
             p.Object(6, emfw::kPlusBrush, emfw::Payload().U32(0xDBC01002).U32(1).U32(12).U32(kRed).U32(0xFF0000FF));
             p.FillRects(6, false, {{0, 0, 100, 100}});
         },
         {{50, 50, 0x7F007F}}},
        {"a linear gradient tiled over the figure",
         [](Plus& p) {
             emfw::Payload g;
             g.U32(0xDBC01002).U32(4).U32(0).U32(0);
             emfw::PlusRectTo(g, {0, 0, 50, 100}).U32(kRed).U32(0xFF0000FF).U32(0).U32(0);
             p.Object(7, emfw::kPlusBrush, g).FillRects(7, false, {{0, 0, 100, 100}});
         },
         {{1, 50, 0xFF0000}, {49, 50, 0x0000FF}, {51, 50, 0xFF0000}, {99, 50, 0x0000FF}}},
        {"a linear gradient clamped",
         [](Plus& p) {
             emfw::Payload g;
             g.U32(0xDBC01002).U32(4).U32(0).U32(4);
             emfw::PlusRectTo(g, {0, 0, 50, 100}).U32(kRed).U32(0xFF0000FF).U32(0).U32(0);
             p.Object(7, emfw::kPlusBrush, g).FillRects(7, false, {{0, 0, 100, 100}});
         },
         {{75, 50, 0x0000FF}}},
        {"a texture of 2 x 2 pixels, ten device pixels each, tiled",
         [](Plus& p) {
             emfw::Payload t;
             t.U32(0xDBC01002).U32(2).U32(0x02).U32(0).F32(10).F32(0).F32(0).F32(10).F32(0).F32(0);
             t.U32(0xDBC01002).U32(1).I32(2).I32(2).I32(8).U32(0x0026200A).U32(0);
             t.U32(kRed).U32(kGreen).U32(0xFF0000FF).U32(0xFFFFFFFF);
             p.Object(8, emfw::kPlusBrush, t).FillRects(8, false, {{0, 0, 100, 100}});
         },
         {{5, 5, 0xFF0000}, {15, 5, 0x00FF00}, {5, 15, 0x0000FF}, {15, 15, 0xFFFFFF}, {25, 25, 0xFF0000}}},
        {"a bitmap of ARGB pixels drawn into a rectangle",
         [](Plus& p) {
             emfw::Payload img;
             img.U32(0xDBC01002).U32(1).I32(2).I32(1).I32(8).U32(0x0026200A).U32(0).U32(kRed).U32(kGreen);
             p.Object(9, emfw::kPlusImage, img);
             emfw::Payload draw;
             draw.U32(0xFFFFFFFF).I32(2);
             emfw::PlusRectTo(draw, {0, 0, 2, 1});
             emfw::PlusRectTo(draw, {10, 10, 80, 40});
             p.Record(0x401A, 9, draw);
         },
         {{30, 30, 0xFF0000}, {70, 30, 0x00FF00}, {50, 70, 0xFFFFFF}}},
        {"a PNG drawn on three points, turned a quarter",
         [](Plus& p) {
             Image two;
             two.width = 2, two.height = 1, two.pixels = {0xFFFF0000, 0xFF0000FF};
             std::string png, why;
             EncodePng(two, [&png](const unsigned char* d, size_t n) { return png.append(reinterpret_cast<const char*>(d), n), true; }, 6, &why);
             emfw::Payload img;
             img.U32(0xDBC01002).U32(1).I32(0).I32(0).I32(0).U32(0).U32(1);
             img.Bytes(std::vector<uint8_t>(png.begin(), png.end())).Pad4();
             p.Object(10, emfw::kPlusImage, img);
             // Its top edge down the page's left side: red above, blue below.
             emfw::Payload draw;
             draw.U32(0xFFFFFFFF).I32(2);
             emfw::PlusRectTo(draw, {0, 0, 2, 1});
             draw.U32(3).F32(50).F32(10).F32(50).F32(90).F32(10).F32(10);
             p.Record(0x401B, 10, draw);
         },
         {{30, 30, 0xFF0000}, {30, 70, 0x0000FF}, {70, 50, 0xFFFFFF}}},
        {"an embedded metafile's EMF+ records on the destination",
         [](Plus& p) {
             p.Object(11, emfw::kPlusImage, EmbeddedRedSquare());
             emfw::Payload draw;
             draw.U32(0xFFFFFFFF).I32(2);
             emfw::PlusRectTo(draw, {0, 0, 10, 10});
             emfw::PlusRectTo(draw, {50, 50, 40, 40});
             p.Record(0x401A, 11, draw);
         },
         {{70, 70, 0xFF0000}, {45, 45, 0xFFFFFF}, {95, 70, 0xFFFFFF}}},
        {"an object continued across records",
         [](Plus& p) {
             const std::vector<uint8_t> brush = emfw::Payload().U32(0xDBC01002).U32(0).U32(kGreen);
             p.Object(5, emfw::kPlusBrush, {brush.begin(), brush.begin() + 6}, true, 12);
             p.Object(5, emfw::kPlusBrush, {brush.begin() + 6, brush.end()});
             p.FillRects(5, false, {{0, 0, 100, 100}});
         },
         {{50, 50, 0x00FF00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RenderResult r = Draw(Dual(c.records));
        ASSERT_EQ(r.status, Status::Ok) << r.error;
        ASSERT_TRUE(r.emfPlus && r.emfPlus->emfPlus && r.emfPlus->dual);
        // Within a few steps of each channel (a gradient's pixel lies near its colour).
        for (const Probe& p : c.probes)
            EXPECT_LE(Apart(At(r.pixels, p.x, p.y), p.rgb), 16) << "at " << p.x << ", " << p.y << ": " << std::hex
                                                                   << At(r.pixels, p.x, p.y);
    }
}

TEST_F(EmfPlus, TheGdiRecordsDrawAfterGetDcWithEmfPlusOffAndAfterDamage) {
    const auto getDC = [](Plus& p) { p.FillRects(kRed, true, {{0, 0, 50, 100}}).GetDC(); };
    // After EmfPlusGetDC the fallback square is the file's drawing.
    EXPECT_EQ(At(Draw(Dual(getDC)).pixels, 75, 50), 0x0000FF);
    // EMF+ off: the GDI records alone, as the module describes them.
    const RenderResult off = Draw(Dual([](Plus& p) { p.FillRects(kRed, true, {{0, 0, 50, 100}}); }), false);
    EXPECT_EQ(At(off.pixels, 25, 50), 0x0000FF);
    EXPECT_FALSE(off.emfPlus);
    EXPECT_EQ(off.notes.count("drawn from the GDI records (EMF+ off)"), 1u);
    // A record too short for its fields: the EMF+ records after it are
    // not drawn, the fallback draws from there, and the damage is said.
    const RenderResult cut = Draw(Dual([](Plus& p) {
        p.FillRects(kRed, true, {{0, 0, 50, 100}});
        p.Record(0x400A, 0x8000, {1, 2, 3, 4});
        p.FillRects(kGreen, true, {{0, 0, 100, 100}});  // after the damage: not drawn
    }));
    EXPECT_EQ(At(cut.pixels, 75, 50), 0x0000FF);
    EXPECT_TRUE(cut.emfPlus && cut.emfPlus->damaged);
    EXPECT_EQ(cut.notes.count(ZORA_NOTE_EMFPLUS_DAMAGED), 1u);
}

TEST_F(EmfPlus, SvgDrawsTheSameColoursAndAlpha) {
    if (!HaveSvgRasterizer()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    const std::vector<uint8_t> emf = Dual([](Plus& p) {
        p.FillRects(kRed, true, {{0, 0, 50, 50}});
        p.SolidBrush(1, 0x800000FF).FillRects(1, false, {{50, 50, 50, 50}});
        p.Pen(2, 8, kGreen).DrawLines(2, {{10, 75}, {40, 75}});
        p.Pen(3, 8, 0x00FF0000).DrawLines(3, {{60, 25}, {90, 25}});  // an invisible pen
    });
    CanvasSetup s;
    s.format = Format::Svg;
    const std::string svg = zrender::Drawn(kit_, emf, s);
    ASSERT_NE(svg.find("fill-opacity"), std::string::npos) << svg;
    ASSERT_NE(svg.find("stroke-opacity=\"0\""), std::string::npos) << svg;
    const Image img = RasterizeSvg(svg, "emfplus");
    ASSERT_FALSE(img.Empty());
    // However large rsvg-convert makes the picture.
    const double k = img.width / std::round(100 * kScale);
    auto at = [&](double x, double y) {
        const int px = static_cast<int>(x * kScale * k), py = static_cast<int>(y * kScale * k);
        return img.pixels[static_cast<size_t>(py) * img.width + px] & 0xFFFFFF;
    };
    EXPECT_EQ(at(25, 25), 0xFF0000u);
    const uint32_t blend = at(75, 75);
    EXPECT_NEAR(double(blend >> 16), 127, 3);
    EXPECT_EQ(blend & 0xFF, 0xFFu);
    EXPECT_EQ(at(25, 75), 0x00FF00u);
    EXPECT_EQ(at(75, 25), 0xFFFFFFu);  // the fallback square stays out
}

}  // namespace
}  // namespace zrender
