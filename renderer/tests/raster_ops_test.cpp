// SPDX-License-Identifier: MIT
// Bitmap records' raster operations, through the module: the renderer reads
// dwRop from the record the module places. Pictures of pixels compute each
// operation on the pixels (the brush, the bitmap, the picture under it);
// vector pictures show an icon's AND mask and XOR image as one image with
// transparency.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cairo_setup.h"
#include "emf_writer.h"
#include "memory_source.h"
#include "pdf_raster.h"
#include "raster_ops.h"
#include "render.h"
#include "svg_raster.h"

namespace zrender {
namespace {

constexpr uint32_t kNullPen = 0x80000008;

// 0xRRGGBB as a COLORREF, and back: the swap is its own inverse.
constexpr uint32_t Ref(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

uint32_t Rgb(const Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; }

class RasterOps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message(); }
    static void TearDownTestSuite() { zora_kit_free(kit_); }

    // The picture of `emf` at one pixel a device pixel.
    static RenderResult Draw(const std::vector<uint8_t>& emf, Format format, std::string* bytes = nullptr,
                             double dpi = 81) {
        CanvasSetup setup = CairoSetup();
        setup.format = format;
        setup.dpi = dpi;
        if (bytes != nullptr)
            setup.write = [bytes](const unsigned char* d, size_t n) {
                bytes->append(reinterpret_cast<const char*>(d), n);
                return true;
            };
        return Render(kit_, MemorySource(emf), setup);
    }

    static zora_kit* kit_;
};
zora_kit* RasterOps::kit_ = nullptr;

// A page of `dest` (0xRRGGBB) with a solid brush of `pattern` selected.
emfw::Writer Page(uint32_t dest, uint32_t pattern) {
    emfw::Writer w;
    w.Header();
    w.SelectObject(kNullPen);
    w.CreateBrush(1, 0, Ref(dest)).SelectObject(1).Rectangle({-10, -10, 200, 200});
    w.CreateBrush(2, 0, Ref(pattern)).SelectObject(2);
    return w;
}

TEST_F(RasterOps, EveryOperationIsComputedOnThePixels) {
    // Colours whose bits differ channel by channel, so that each operation
    // gives its own result.
    constexpr uint32_t D = 0x3366CC, S = 0x5A0FF0, P = 0xC3A50F, W = 0xFFFFFF;
    struct Case {
        uint32_t rop;
        uint32_t expected;
    } cases[] = {
        {rop::SRCCOPY, S},
        {rop::SRCPAINT, S | D},
        {rop::SRCAND, S & D},
        {rop::SRCINVERT, S ^ D},
        {rop::SRCERASE, S & (~D & W)},
        {rop::NOTSRCCOPY, ~S & W},
        {rop::NOTSRCERASE, ~(S | D) & W},
        {rop::MERGECOPY, P & S},
        {rop::MERGEPAINT, (~S & W) | D},
        {rop::PATCOPY, P},
        {rop::PATPAINT, P | (~S & W) | D},
        {rop::PATINVERT, P ^ D},
        {rop::DSTINVERT, ~D & W},
        {rop::BLACKNESS, 0},
        {rop::WHITENESS, W},
        {0x00E20746, ((D ^ P) & S) ^ D},  // DSPDxax: the brush through a bitmap's black
    };
    for (const bool stretched : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(RopName(c.rop) + (stretched ? " stretched" : " 1:1"));
            emfw::Writer w = Page(D, P);
            const emfw::Dib src = emfw::SolidDib(stretched ? 5 : 40, stretched ? 3 : 40, Ref(S));
            if (stretched) w.StretchDiBits(20, 20, 40, 40, src, c.rop);
            else w.BitBlt(20, 20, 40, 40, src, c.rop);
            const RenderResult r = Draw(w.Eof().Bytes(), Format::Memory);
            ASSERT_EQ(r.status, Status::Ok) << r.error;
            for (const int at : {20, 40, 59}) EXPECT_EQ(Rgb(r.pixels, at, at), c.expected) << at;
            // The pixels next to the image are left as they were.
            for (const auto& [x, y] : {std::pair{19, 40}, {60, 40}, {40, 19}, {40, 60}})
                EXPECT_EQ(Rgb(r.pixels, x, y), D) << x << "," << y;
        }
    }
}

TEST_F(RasterOps, AHatchedBrushIsThePatternWhereItLies) {
    // PATINVERT with red HS_CROSS lines on an opaque black background over a
    // white page: the lines turn cyan, the page between them stays white;
    // drawn twice, everything is white again.
    emfw::Writer w;
    w.Header();
    w.SelectObject(kNullPen).SetBkMode(2).SetBkColor(Ref(0x000000));
    w.CreateBrush(1, 2, Ref(0xFF0000), 4).SelectObject(1);  // BS_HATCHED, HS_CROSS
    const emfw::Dib src = emfw::SolidDib(40, 40, 0);
    w.BitBlt(20, 20, 40, 40, src, rop::PATINVERT);
    const RenderResult once = Draw(emfw::Writer(w).Eof().Bytes(), Format::Memory);
    w.BitBlt(20, 20, 40, 40, src, rop::PATINVERT);
    const RenderResult twice = Draw(w.Eof().Bytes(), Format::Memory);
    ASSERT_EQ(once.status, Status::Ok) << once.error;
    ASSERT_EQ(twice.status, Status::Ok) << twice.error;
    int lines = 0, white = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 60; ++x) {
            const uint32_t c = Rgb(once.pixels, x, y);
            lines += c == 0x00FFFF, white += c == 0xFFFFFF;
            EXPECT_EQ(Rgb(twice.pixels, x, y), 0xFFFFFFu) << x << "," << y;
        }
    EXPECT_EQ(lines + white, 40 * 40);
    EXPECT_EQ(lines, 40 * 5 + 40 * 5 - 25);  // every 8th row and column
}

// A 16 x 16 monochrome mask whose left half is 1 (white), right half 0.
emfw::Dib LeftHalfMask() {
    emfw::Dib d;
    d.width = 16, d.height = 16, d.bitCount = 1;
    d.colors = {0x000000, 0xFFFFFF};
    d.bits.assign(4 * 16, 0);
    for (int row = 0; row < 16; ++row) d.bits[row * 4] = 0xFF;  // the first 8 pixels of each row
    return d;
}

TEST_F(RasterOps, AMaskBltsMaskChoosesBetweenItsTwoOperations) {
    constexpr uint32_t D = 0x3366CC, S = 0x5A0FF0;
    struct Case {
        const char* what;
        uint32_t rop4;
        uint32_t left, right;  // where the mask is 1, and 0
        bool exactInVectors;
    } cases[] = {
        // MAKEROP4(SRCCOPY, D): the bitmap through its mask, the rest left as it was.
        {"copy through the mask", 0xAACC0020, S, D, true},
        {"copy, and XOR where the mask is 0", 0x66CC0020, S, S ^ D, false},
        {"no background operation: DSTINVERT where 0", 0x55CC0020, S, ~D & 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emfw::Writer w = Page(D, 0);
        w.MaskBlt(20, 20, 16, 16, emfw::SolidDib(16, 16, Ref(S)), LeftHalfMask(), c.rop4);
        const std::vector<uint8_t> emf = w.Eof().Bytes();
        const RenderResult r = Draw(emf, Format::Memory);
        ASSERT_EQ(r.status, Status::Ok) << r.error;
        for (int y : {20, 27, 35}) {
            EXPECT_EQ(Rgb(r.pixels, 20, y), c.left);
            EXPECT_EQ(Rgb(r.pixels, 27, y), c.left);
            EXPECT_EQ(Rgb(r.pixels, 28, y), c.right);
            EXPECT_EQ(Rgb(r.pixels, 35, y), c.right);
            EXPECT_EQ(Rgb(r.pixels, 36, y), D);
        }
        if (!c.exactInVectors || !HaveSvgRasterizer()) continue;
        std::string svg;
        ASSERT_EQ(Draw(emf, Format::Svg, &svg).status, Status::Ok);
        const Image drawn = RasterizeSvg(svg, "maskblt");
        ASSERT_EQ(drawn.width, 100);
        EXPECT_EQ(Rgb(drawn, 23, 28), c.left);
        EXPECT_EQ(Rgb(drawn, 32, 28), c.right);
    }
}

TEST_F(RasterOps, AnImageOverALargePictureIsComputedEveryRow) {
    // 2000 x 2000 pixels, worked out a band of rows at a time.
    constexpr uint32_t D = 0x3366CC, S = 0x5A0FF0;
    emfw::Writer w = Page(D, 0);
    w.StretchDiBits(10, 10, 80, 80, emfw::SolidDib(3, 3, Ref(S)), rop::SRCINVERT);
    const RenderResult r = Draw(w.Eof().Bytes(), Format::Memory, nullptr, 81 * 20);
    ASSERT_EQ(r.status, Status::Ok) << r.error;
    ASSERT_EQ(r.pixels.width, 2000);
    int wrong = 0;
    for (int y = 0; y < 2000; y += 7)
        for (int x = 0; x < 2000; x += 13) {
            const bool inside = x >= 200 && x < 1800 && y >= 200 && y < 1800;
            wrong += Rgb(r.pixels, x, y) != (inside ? (S ^ D) : D);
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zrender
