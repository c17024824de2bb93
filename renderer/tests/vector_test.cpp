// SPDX-License-Identifier: MIT
// Raster operations in vector output: SVG and PDF cannot combine a figure
// with what lies under it, so the renderer draws the combination with the
// page's colour, never a raster of the page; pixel output keeps the blends.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "cairo_setup.h"
#include "svg_raster.h"

namespace zrender {
namespace {

// A 100 x 100 canvas at one pixel each, in `format`, on a white page.
struct Sheet {
    std::string bytes;
    Canvas canvas;

    explicit Sheet(Format format) : canvas(Setup(format, &bytes), nullptr, {}) {
        GraphicsHeader h{48, 0, 0, 100, 100, 96, 96, 1, 0x00FFFFFF, {}};
        canvas.GraphicsHeader(reinterpret_cast<const uint8_t*>(&h));
    }
    static CanvasSetup Setup(Format format, std::string* out) {
        CanvasSetup s = CairoSetup();
        s.format = format;
        s.write = [out](const unsigned char* d, size_t n) {
            out->append(reinterpret_cast<const char*>(d), n);
            return true;
        };
        return s;
    }
    template <typename T>
    void Attr(uint32_t code, const T& payload) {
        canvas.Attr(code, sizeof payload, reinterpret_cast<const uint8_t*>(&payload));
    }
    // A red filled square from (20, 20) to (80, 80) with raster operation rop.
    void Square(uint32_t rop) {
        Attr(GA_ROP2, rop);
        Attr(GA_PEN, PenRecord{5, 0, 0, 0});
        Attr(GA_BRUSH, BrushRecord{0, 0x0000FF, 0});
        const ZoraBox b{20, 20, 80, 80};
        canvas.Draw(GC_RECTANGLE, sizeof b, reinterpret_cast<const uint8_t*>(&b));
    }
};

uint32_t Rgb(const Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; }

TEST(VectorOutput, RasterOperationsAreDrawnAsTheirColourOnThePage) {
    if (!HaveSvgRasterizer()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    // Red (0xFF0000 as RRGGBB) on white: what each operation leaves there.
    struct Case {
        uint32_t rop;
        const char* name;
        uint32_t inside;
    } cases[] = {
        {7, "R2_XORPEN", 0x00FFFF},    // red XOR white
        {9, "R2_MASKPEN", 0xFF0000},   // red AND white
        {15, "R2_MERGEPEN", 0xFFFFFF}, // red OR white
        {6, "R2_NOT", 0x000000},       // white inverted
        {1, "R2_BLACK", 0x000000},
        {11, "R2_NOP", 0xFFFFFF},      // nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet svg(Format::Svg);
        svg.Square(c.rop);
        std::string why;
        ASSERT_TRUE(svg.canvas.Finish(&why)) << why;
        // No raster of the page: the picture stays small and has no image.
        EXPECT_EQ(svg.bytes.find("<image"), std::string::npos);
        EXPECT_LT(svg.bytes.size(), 4000u);
        const Image img = RasterizeSvg(svg.bytes, c.name);
        ASSERT_EQ(img.width, 100);
        EXPECT_EQ(Rgb(img, 50, 50), c.inside);
        EXPECT_EQ(Rgb(img, 10, 10), 0xFFFFFFu);
        // The same on pixels, by the blend.
        Sheet png(Format::Memory);
        png.Square(c.rop);
        EXPECT_EQ(Rgb(png.canvas.Pixels(), 50, 50), c.inside);
    }
}

TEST(VectorOutput, ApproximationsAreNotedAndBlendsOnPixelsAreExact) {
    // Two overlapping XOR squares: on pixels the overlap turns back to the
    // page; in SVG the second square is drawn in its colour on the page.
    Sheet svg(Format::Svg), png(Format::Memory);
    for (Sheet* s : {&svg, &png}) {
        s->Square(7);
        s->Square(7);
    }
    EXPECT_EQ(Rgb(png.canvas.Pixels(), 50, 50), 0xFFFFFFu);
    EXPECT_EQ(svg.canvas.Notes().count("R2_XORPEN approximated in vector output: the colour combined with the background"),
              1u);
    EXPECT_EQ(png.canvas.Notes().count("R2_XORPEN drawn as a difference blend"), 1u);
}

TEST(VectorOutput, PatternsUnderRasterOperationsAreCopies) {
    // A hatched brush is no single colour to combine: it is drawn as it is.
    Sheet svg(Format::Svg);
    svg.Attr(GA_ROP2, uint32_t{7});
    svg.Attr(GA_PEN, PenRecord{5, 0, 0, 0});
    svg.Attr(GA_BRUSH, BrushRecord{2, 0x0000FF, 0});
    const ZoraBox b{20, 20, 80, 80};
    svg.canvas.Draw(GC_RECTANGLE, sizeof b, reinterpret_cast<const uint8_t*>(&b));
    std::string why;
    ASSERT_TRUE(svg.canvas.Finish(&why)) << why;
    EXPECT_EQ(svg.canvas.Notes().count("R2_XORPEN drawn as a copy in vector output"), 1u);
    EXPECT_LT(svg.bytes.size(), 8000u);
}

}  // namespace
}  // namespace zrender
