// SPDX-License-Identifier: MIT
// Icons: an AND mask and an XOR image laid at one place, as embedded
// objects' icons are drawn, over a coloured page. Every picture shows the
// page through the icon's corners (white in the mask, black in the image)
// and the image's colour where the mask is black: PNG by computing the
// operations, SVG and PDF by drawing the two as one image with
// transparency.
#include <gtest/gtest.h>

#include <cstdlib>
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
constexpr uint32_t kTeal = 0x208080, kOrange = 0xFF8000;  // 0xRRGGBB
constexpr int kSide = 16;                                  // the icon's pixels

constexpr uint32_t Ref(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// Whether the icon's pixel (x, y), from its top, is inside its picture:
// the middle 8 x 8.
bool Inside(int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12; }

// The AND mask: 1 bit a pixel, black inside, white around.
emfw::Dib Mask() {
    emfw::Dib d;
    d.width = kSide, d.height = kSide, d.bitCount = 1;
    d.colors = {0x000000, 0xFFFFFF};
    d.bits.assign(4 * kSide, 0);  // rows of 16 bits padded to 32
    for (int row = 0; row < kSide; ++row) {
        const int y = kSide - 1 - row;  // bottom-up
        for (int x = 0; x < kSide; ++x)
            if (!Inside(x, y)) d.bits[row * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return d;
}

// The XOR image: orange inside, black around.
emfw::Dib Colour() {
    emfw::Dib d = emfw::SolidDib(kSide, kSide, 0);
    for (int row = 0; row < kSide; ++row)
        for (int x = 0; x < kSide; ++x)
            if (Inside(x, kSide - 1 - row)) {
                uint8_t* px = &d.bits[row * kSide * 3 + x * 3];
                px[0] = kOrange & 0xFF, px[1] = (kOrange >> 8) & 0xFF, px[2] = kOrange >> 16;
            }
    return d;
}

enum class Kind { AndXor, AndOr, XorAndXor };

// The icon at (30, 30), 40 x 40 pixels, on a teal page.
std::vector<uint8_t> Icon(Kind kind) {
    emfw::Writer w;
    w.Header();
    w.SelectObject(kNullPen).CreateBrush(1, 0, Ref(kTeal)).SelectObject(1).Rectangle({-10, -10, 200, 200});
    const emfw::Dib mask = Mask(), colour = Colour();
    switch (kind) {
        case Kind::AndXor:
            w.StretchDiBits(30, 30, 40, 40, mask, rop::SRCAND).StretchDiBits(30, 30, 40, 40, colour, rop::SRCINVERT);
            break;
        case Kind::AndOr:
            w.StretchDiBits(30, 30, 40, 40, mask, rop::SRCAND).StretchDiBits(30, 30, 40, 40, colour, rop::SRCPAINT);
            break;
        case Kind::XorAndXor:
            w.StretchDiBits(30, 30, 40, 40, colour, rop::SRCINVERT)
                .StretchDiBits(30, 30, 40, 40, mask, rop::SRCAND)
                .StretchDiBits(30, 30, 40, 40, colour, rop::SRCINVERT);
            break;
    }
    return w.Eof().Bytes();
}

bool Close(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

class Icons : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message(); }
    static void TearDownTestSuite() { zora_kit_free(kit_); }

    // The picture's pixels in `format`: PNG's own, SVG's and PDF's as
    // rsvg-convert and pdftoppm draw them; the notes into *notes.
    static Image Pixels(const std::vector<uint8_t>& emf, Format format, std::map<std::string, int>* notes = nullptr) {
        CanvasSetup setup = CairoSetup();
        setup.format = format;
        setup.dpi = 81;  // one device pixel a pixel: the page is 100 x 100
        std::string bytes;
        setup.write = [&bytes](const unsigned char* d, size_t n) {
            bytes.append(reinterpret_cast<const char*>(d), n);
            return true;
        };
        const RenderResult r = Render(kit_, MemorySource(emf), setup);
        EXPECT_EQ(r.status, Status::Ok) << r.error;
        if (notes != nullptr) *notes = r.notes;
        if (format == Format::Memory) return r.pixels;
        return format == Format::Svg ? RasterizeSvg(bytes, "icon") : RasterizePdf(bytes, 81, "icon");
    }

    static zora_kit* kit_;
};
zora_kit* Icons::kit_ = nullptr;

TEST_F(Icons, ThePageShowsThroughTheCornersInEveryFormat) {
    const bool vectors = HaveSvgRasterizer() && HavePdfRasterizer();
    if (!vectors) std::fprintf(stderr, "rsvg-convert or pdftoppm missing: PNG only\n");
    for (const Kind kind : {Kind::AndXor, Kind::AndOr, Kind::XorAndXor}) {
        for (const Format format : {Format::Memory, Format::Svg, Format::Pdf}) {
            if (format != Format::Memory && !vectors) continue;
            SCOPED_TRACE("icon " + std::to_string(int(kind)) + ", format " + std::to_string(int(format)));
            const Image img = Pixels(Icon(kind), format);
            ASSERT_EQ(img.width, 100);
            ASSERT_EQ(img.height, 100);
            const int tolerance = format == Format::Memory ? 0 : 3;
            // Pixels in the middle of their icon pixels (2.5 a pixel); inside
            // the picture a pixel away from its edge, which a PDF renderer
            // smooths when it enlarges the image.
            auto at = [&](int ix, int iy) { return img.pixels[(31 + iy * 5 / 2) * 100 + 31 + ix * 5 / 2] & 0xFFFFFF; };
            for (const auto& [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}, {2, 8}, {8, 13}})
                EXPECT_TRUE(Close(at(x, y), kTeal, tolerance)) << "corner " << x << "," << y << ": " << std::hex << at(x, y);
            for (const auto& [x, y] : {std::pair{5, 5}, {8, 8}, {10, 10}, {10, 5}})
                EXPECT_TRUE(Close(at(x, y), kOrange, tolerance)) << "inside " << x << "," << y << ": " << std::hex << at(x, y);
            EXPECT_TRUE(Close(img.pixels[10 * 100 + 10] & 0xFFFFFF, kTeal, tolerance));
        }
    }
}

TEST_F(Icons, WhatTransparencyCannotShowIsDrawnAsOnThePageAndNoted) {
    // DSTINVERT inverts the picture under it, which no image over it shows:
    // a vector picture draws what it makes of the white page (black) and
    // says so; a picture of pixels inverts the teal.
    emfw::Writer w;
    w.Header();
    w.SelectObject(kNullPen).CreateBrush(1, 0, Ref(kTeal)).SelectObject(1).Rectangle({-10, -10, 200, 200});
    w.StretchDiBits(30, 30, 40, 40, emfw::SolidDib(2, 2, 0), rop::DSTINVERT);
    const std::vector<uint8_t> emf = w.Eof().Bytes();
    const Image png = Pixels(emf, Format::Memory);
    EXPECT_EQ(png.pixels[50 * 100 + 50] & 0xFFFFFF, ~kTeal & 0xFFFFFF);
    if (!HaveSvgRasterizer()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    std::map<std::string, int> notes;
    const Image svg = Pixels(emf, Format::Svg, &notes);
    EXPECT_TRUE(Close(svg.pixels[50 * 100 + 50] & 0xFFFFFF, 0x000000, 3));
    EXPECT_TRUE(Close(svg.pixels[10 * 100 + 10] & 0xFFFFFF, kTeal, 3));
    bool noted = false;
    for (const auto& [what, count] : notes) noted |= what.find("DSTINVERT approximated in vector output") != std::string::npos;
    EXPECT_TRUE(noted);
    // An icon combines exactly, and is not noted.
    Pixels(Icon(Kind::AndXor), Format::Svg, &notes);
    for (const auto& [what, count] : notes) EXPECT_EQ(what.find("raster operations"), std::string::npos) << what;
}

}  // namespace
}  // namespace zrender
