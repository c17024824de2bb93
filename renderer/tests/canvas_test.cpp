// SPDX-License-Identifier: MIT
// The interpreter driven with commands directly, as the module sends them.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas.h"
#include "cairo_setup.h"

namespace zrender {
namespace {

// A canvas of 100 x 100 device pixels at 1 pixel each.
class CanvasTest : public ::testing::Test {
protected:
    Canvas canvas{CairoSetup(), nullptr, {}};

    void SetUp() override {
        GraphicsHeader h{48, 0, 0, 100, 100, 96, 96, 1, 0x00FFFFFF, {}};
        canvas.GraphicsHeader(reinterpret_cast<const uint8_t*>(&h));
    }
    template <typename T>
    void Draw(uint32_t code, const T& payload) {
        canvas.Draw(code, sizeof payload, reinterpret_cast<const uint8_t*>(&payload));
    }
    void Draw(uint32_t code) { canvas.Draw(code, 0, nullptr); }
    template <typename T>
    void Attr(uint32_t code, const T& payload) {
        canvas.Attr(code, sizeof payload, reinterpret_cast<const uint8_t*>(&payload));
    }
    uint32_t At(int x, int y) const {
        const Image img = canvas.Pixels();
        return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF;
    }
    void Path(const ZoraBox& b, bool ellipse = false) {
        Draw(GC_PATH_BEGIN, PathHeader{24, b, 0});
        Draw(ellipse ? GC_ELLIPSE : GC_RECTANGLE, b);
        Draw(GC_PATH_END);
    }
    void Solid(uint32_t color) { Attr(GA_BRUSH, BrushRecord{0, color, 0}); }
};

TEST_F(CanvasTest, RectangleIsFilledWithTheBrushAndStrokedWithThePen) {
    Solid(0x0000FF);  // red
    Attr(GA_PEN, PenRecord{0, 3, 3, 0xFF0000});
    Draw(GC_RECTANGLE, ZoraBox{20, 20, 80, 80});
    EXPECT_EQ(At(50, 50), 0xFF0000u);  // red fill as 0xRRGGBB
    EXPECT_EQ(At(20, 50), 0x0000FFu);  // blue outline
    EXPECT_EQ(At(10, 10), 0xFFFFFFu);
}

TEST_F(CanvasTest, NullPenAndHollowBrushDrawNothing) {
    Attr(GA_PEN, PenRecord{5, 9, 9, 0});
    Attr(GA_BRUSH, BrushRecord{1, 0, 0});
    Draw(GC_ELLIPSE, ZoraBox{0, 0, 100, 100});
    EXPECT_EQ(At(50, 50), 0xFFFFFFu);
    EXPECT_EQ(At(50, 0), 0xFFFFFFu);
}

TEST_F(CanvasTest, TransformMapsLogicalCoordinates) {
    struct {
        uint32_t count;
        XformBlock b;
    } t{1, XformBlock{0x3C, 0, 0, 50, 50, 0x00010002, 0x00010002, 1, 1, 0}};
    Draw(GC_TRANSFORM, t);
    Solid(0x00FF00);
    Draw(GC_RECTANGLE, ZoraBox{0, 0, 40, 40});  // to (50, 50)-(70, 70)
    EXPECT_EQ(At(60, 60), 0x00FF00u);
    EXPECT_EQ(At(40, 40), 0xFFFFFFu);
}

TEST_F(CanvasTest, EveryClipModeCombinesTheLastPath) {
    // Left square (0..60) then right square (40..100); fill everything and
    // look at the left part, the overlap and the right part.
    struct Case {
        uint32_t mode;
        bool left, overlap, right;
    } cases[] = {
        {ZORA_CLIP_PATH, false, true, true},
        {ZORA_CLIP_AND, false, true, false},
        {ZORA_CLIP_OR, true, true, true},
        {ZORA_CLIP_XOR, true, false, true},
        {ZORA_CLIP_DIFF, true, false, false},
    };
    for (const Case& c : cases) {
        Attr(GA_CLIP_MODE, uint32_t{0});
        Solid(0xFFFFFF);
        Draw(GC_RECTANGLE, ZoraBox{-5, -5, 105, 105});
        Path({0, 0, 60, 100});
        Attr(GA_CLIP_MODE, uint32_t{ZORA_CLIP_PATH});
        Path({40, 0, 100, 100});
        Attr(GA_CLIP_MODE, c.mode);
        Solid(0x000000);
        Draw(GC_RECTANGLE, ZoraBox{-5, -5, 105, 105});
        EXPECT_EQ(At(20, 50) == 0, c.left) << "mode " << c.mode;
        EXPECT_EQ(At(50, 50) == 0, c.overlap) << "mode " << c.mode;
        EXPECT_EQ(At(80, 50) == 0, c.right) << "mode " << c.mode;
    }
}

TEST_F(CanvasTest, PolygonsFollowTheFillMode) {
    // A square drawn twice in the same direction: alternate leaves it empty,
    // winding fills it.
    const ZoraPoint twice[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10},
                               {90, 10}, {90, 90}, {10, 90}};
    for (uint32_t mode : {1u, 2u}) {
        Solid(0xFFFFFF);
        Draw(GC_RECTANGLE, ZoraBox{0, 0, 100, 100});
        Attr(GA_POLY_FILL_MODE, mode);
        Solid(0x000000);
        Draw(GC_POLY_BEGIN, std::array<uint32_t, 2>{ZORA_FIGURE_POLYGON, 8});
        Draw(GC_POLY_POINTS, twice);
        Draw(GC_POLY_END);
        EXPECT_EQ(At(50, 50) == 0, mode == 2) << "fill mode " << mode;
    }
}

TEST_F(CanvasTest, HatchAndMonochromePatternUseTheirColours) {
    Attr(GA_BRUSH, BrushRecord{2, 0x0000FF, 0});  // red horizontal lines
    Draw(GC_RECTANGLE, ZoraBox{0, 0, 16, 16});
    int red = 0, white = 0;
    for (int y = 0; y < 16; ++y) (At(4, y) == 0xFF0000u ? red : white)++;
    EXPECT_EQ(red, 2);
    EXPECT_EQ(white, 14);

    uint8_t block[40] = {};
    const uint32_t head[6] = {1, 8, 8, 2, 1, 1};
    std::memcpy(block, head, sizeof head);
    for (int i = 0; i < 8; ++i) block[24 + 2 * i] = 0xF0;  // left half 1 bits
    const uint32_t id = canvas.MonoPattern(block);
    Attr(GA_BK_COLOR, uint32_t{0x00FF00});                // 1 bits green
    Attr(GA_BRUSH, BrushRecord{3, 0x000000, id});         // 0 bits black
    Draw(GC_RECTANGLE, ZoraBox{20, 20, 36, 36});
    EXPECT_EQ(At(25, 21), 0x00FF00u);  // patterns are laid from the canvas origin
    EXPECT_EQ(At(29, 21), 0x000000u);
}

TEST_F(CanvasTest, GradientRectangleRunsFromTheFirstColourToTheSecond) {
    const uint32_t header[5] = {0, 0, 0, 180, 0};
    const uint32_t id = canvas.GradientBegin(reinterpret_cast<const uint8_t*>(header));
    canvas.Property(179, 0, 0x0000FF, 0);
    canvas.Property(179, 100, 0xFF0000, 0);
    canvas.Property(180, 0, 0, 0);
    Attr(GA_PEN, PenRecord{0, 5, 5, 0x000000});
    Attr(GA_BRUSH, GradientBrushRecord{6, 0, id, 0});
    Draw(GC_RECTANGLE, ZoraBox{0, 0, 100, 100});
    EXPECT_GT((At(2, 50) >> 16) & 0xFF, 0xF0u);  // red at the left, no outline
    EXPECT_GT(At(98, 50) & 0xFF, 0xF0u);          // blue at the right
}

TEST_F(CanvasTest, TextIsDrawnAtItsReferencePoint) {
    canvas.CharAttr(9, 40, 0);
    Draw(GC_TEXT_POSITION, TextPosition{{10, 10}, 0, 1});
    Draw(GC_TEXT_BEGIN);
    canvas.CharSet(0x14B00000);
    canvas.EmitChar('H');
    Draw(GC_TEXT_END);
    int dark = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 40; ++x) dark += At(x, y) == 0;
    EXPECT_GT(dark, 40);
    EXPECT_EQ(At(70, 70), 0xFFFFFFu);
}

TEST_F(CanvasTest, CommandsWithShortOrOddPayloadsDoNotCrash) {
    const uint8_t bytes[3] = {1, 2, 3};
    for (uint32_t code = 257; code < 1030; ++code) {
        canvas.Draw(code, 0, nullptr);
        canvas.Draw(code, 3, bytes);
        canvas.Attr(code, 3, bytes);
    }
    struct {
        uint32_t count;
        XformBlock b;
    } huge{1, XformBlock{0x3C, 0, 0, 2000000000, -2000000000, 0x7FFF0001, 0x80000001, 1, 1, 0}};
    Draw(GC_TRANSFORM, huge);
    Solid(0);
    Draw(GC_RECTANGLE, ZoraBox{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    Draw(GC_ARC_ANGLES, std::array<int32_t, 6>{0, 0, 10, 10, 0, INT32_MAX});
    SUCCEED();
}

}  // namespace
}  // namespace zrender
