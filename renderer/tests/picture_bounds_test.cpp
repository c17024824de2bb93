// SPDX-License-Identifier: MIT
// What the picture costs is bounded by the picture, not by the file: a
// bitmap declared far larger than the page is handed to the painter at the
// size the page shows it (and its pixels are those of the whole bitmap
// reduced) and, placed again, is one image of a PDF or an SVG; geometry far off the page reaches the painter within the page's
// margin with the winding of every point of the page unchanged, and the
// coverage that draws figures of many edges agrees with cairo's fill
// (geometry far off the page: confine_test.cpp).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adversarial_pictures.h"
#include "cairo_setup.h"
#include "coverage.h"
#include "dib.h"
#include "emf_writer.h"
#include "image_cache.h"
#include "image_fit.h"
#include "memory_source.h"
#include "recording_painter.h"
#include "render.h"

namespace zrender {
namespace {

class PictureBounds : public RecordedDrawing {};

// The page is 640 pixels a side; a fitted image has a few pixels more.
constexpr int kFitted = adversarial::kPictureSide + 16;

TEST_F(PictureBounds, BitmapsDeclaredFarLargerThanThePageReachThePainterAtThePagesSize) {
    struct Case {
        adversarial::Picture kind;
        int count;
    } cases[] = {{adversarial::Picture::kDeclaredImages, 3}, {adversarial::Picture::kPngImages, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adversarial::Name(c.kind)));
        Image last;
        const Handed h = Draw(adversarial::Generate(c.kind, static_cast<uint32_t>(c.count)), &last);
        EXPECT_EQ(h.pictures, c.count);
        EXPECT_LE(h.widest, kFitted);
        EXPECT_LE(h.tallest, kFitted);
        EXPECT_GT(h.widest, adversarial::kPictureSide / 2);
        if (c.kind != adversarial::Picture::kPngImages) continue;
        // Bands of 256 of the 8192 rows, black, then a nibble of white in
        // each byte: 20 page rows black, then 20 of half grey.
        const auto grey = [&](int x, int y) { return static_cast<int>(last.pixels[static_cast<size_t>(y) * last.width + x] & 0xFF); };
        int black = 0, half = 0;
        for (int x = 100; x < 500; ++x) black += grey(x, 10 * last.height / 640), half += grey(x, 30 * last.height / 640);
        EXPECT_EQ(black, 0);
        EXPECT_NEAR(half / 400.0, 127.5, 4);
    }
}

// A bitmap of `bpp` bits a pixel (with a colour table below 16), bottom-up
// or top-down, every pixel's value from its place; `cut` bytes of its bits
// missing at the end.
std::vector<uint8_t> Patterned(int w, int h, int bpp, bool topDown, size_t cut = 0) {
    emfw::Payload p;
    const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
    const uint32_t colours = bpp < 16 ? 1u << bpp : 0;
    p.U32(40).I32(w).I32(topDown ? -h : h).U16(1).U16(static_cast<uint16_t>(bpp)).U32(0);
    p.U32(static_cast<uint32_t>(stride * h)).I32(0).I32(0).U32(colours).U32(0);
    for (uint32_t c = 0; c < colours; ++c) p.U32(c * 0x010307u);
    std::vector<uint8_t> bits(stride * h, 0);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = static_cast<uint32_t>(x * 7 + r * 3 + (x ^ r));
            uint8_t* row = bits.data() + static_cast<size_t>(r) * stride;
            if (bpp < 8) {
                const int shift = 8 - bpp - (x * bpp) % 8;
                row[x * bpp / 8] |= static_cast<uint8_t>((v & ((1u << bpp) - 1)) << shift);
            } else {
                for (int k = 0; k < bpp / 8; ++k) row[x * (bpp / 8) + k] = static_cast<uint8_t>(v >> (8 * k));
            }
        }
    bits.resize(bits.size() - cut);
    p.Bytes(bits);
    return p.Data();
}

TEST(ImageFit, AnUnreducedRegionIsExactlyTheWholeBitmapsPixels) {
    struct Case {
        int bpp;
        bool topDown;
        size_t cut;  // bytes of bits missing
    } cases[] = {{24, false, 0}, {24, true, 0}, {32, false, 0}, {8, false, 0}, {4, true, 0},
                 {1, false, 0},  {8, false, 300000}, {1, true, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bpp) + (c.topDown ? " bits, top-down" : " bits, bottom-up") + ", " +
                     std::to_string(c.cut) + " bytes missing");
        const std::vector<uint8_t> dib = Patterned(1501, 997, c.bpp, c.topDown, c.cut);
        const size_t bitsAt = 40 + (c.bpp < 16 ? 4u << c.bpp : 0);
        std::string why, note;
        const Image whole = DecodeDib(dib.data(), dib.size(), bitsAt, &why, &note);
        ASSERT_FALSE(whole.Empty()) << why;
        // From an odd column (within a byte of 1 and 4 bits), and an odd row.
        FitRegion fit{123, 45, 1400, 990, 1400 - 123, 990 - 45};
        const Image part = DecodeFitted(dib.data(), dib.size(), bitsAt, &fit, &why, &note);
        ASSERT_EQ(part.width, fit.width);
        ASSERT_EQ(part.height, fit.height);
        int wrong = 0;
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                wrong += part.pixels[static_cast<size_t>(y) * part.width + x] !=
                         whole.pixels[static_cast<size_t>(y + fit.y0) * whole.width + x + fit.x0];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ImageFit, ThePlanKeepsWhatThePageShowsAtItsDevicePixels) {
    struct Case {
        const char* what;
        ImagePlace place;
        bool fits;
        int x0, x1;  // the source columns kept, within a pixel or two
        int maxWidth;
    } cases[] = {
        {"the whole page", {0, 0, 0, 640, 640, 0, 0, 8192, 8192, false, false}, true, 0, 8192, 642},
        {"its right half off the page", {0, 0, 0, 1280, 640, 0, 0, 8192, 8192, false, false}, true, 0, 4096, 642},
        {"mirrored: its left half shown", {0, 0, 0, 1280, 640, 0, 0, 8192, 8192, true, false}, true, 4096, 8192, 642},
        {"shown at its size: the page's part", {0, 0, 0, 8192, 8192, 0, 0, 8192, 8192, false, false}, true, 0, 650, 652},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FitRegion fit;
        ASSERT_EQ(PlanFit(8192, 8192, c.place, 640, 640, &fit), c.fits);
        if (!c.fits) continue;
        EXPECT_NEAR(fit.x0, c.x0, 30);
        EXPECT_NEAR(fit.x1, c.x1, 30);
        EXPECT_LE(fit.width, c.maxWidth + 8);
    }
    FitRegion off;
    EXPECT_TRUE(PlanFit(8192, 8192, {0, 2000, 0, 640, 640, 0, 0, 8192, 8192, false, false}, 640, 640, &off));
    EXPECT_TRUE(off.Empty());  // not on the page: not decoded at all
    EXPECT_FALSE(PlanFit(800, 600, {0, 0, 0, 80, 60, 0, 0, 800, 600, false, false}, 640, 640, &off));  // small
}

TEST_F(PictureBounds, ABitmapPlacedAgainIsOneImageOfAVectorPicture) {
    struct Case {
        adversarial::Picture kind;  // three placements, or three brushes, of one bitmap
        Format format;
        const char* image;  // what each image written starts with
    } cases[] = {{adversarial::Picture::kPngImages, Format::Pdf, "/Subtype /Image"},
                 {adversarial::Picture::kPngImages, Format::Svg, "<image"},
                 {adversarial::Picture::kPatternBrushes, Format::Pdf, "/Subtype /Image"},
                 {adversarial::Picture::kPatternBrushes, Format::Svg, "<image"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adversarial::Name(c.kind)) + " " + c.image);
        const std::vector<uint8_t> emf = adversarial::Generate(c.kind, 3);
        std::string out;
        CanvasSetup setup = CairoSetup();
        setup.format = c.format;
        setup.write = [&out](const unsigned char* d, size_t n) {
            out.append(reinterpret_cast<const char*>(d), n);
            return true;
        };
        ASSERT_EQ(Render(kit_, MemorySource(emf), setup).status, Status::Ok);
        size_t images = 0;
        for (size_t at = out.find(c.image); at != std::string::npos; at = out.find(c.image, at + 1)) ++images;
        EXPECT_EQ(images, 1u);
        EXPECT_LT(out.size(), size_t{1} << 20);  // not 8192 x 8192 pixels
    }
}

TEST(ImageCache, KeepsTheMostRecentlyUsedWithinItsBudget) {
    auto image = [](int side) {
        Image i;
        i.width = i.height = side;
        i.pixels.assign(static_cast<size_t>(side) * side, 0xFF000000u);
        return i;
    };
    ImageCache cache(3 * (100 * 100 * 4 + sizeof(Image)));  // room for three of 100 x 100
    for (uint64_t k = 1; k <= 3; ++k) cache.Put(k, image(100));
    EXPECT_NE(cache.Find(1), nullptr);  // 1 is now the most recent: 2 goes first
    cache.Put(4, image(100));
    EXPECT_EQ(cache.Find(2), nullptr);
    EXPECT_NE(cache.Find(1), nullptr);
    EXPECT_NE(cache.Find(4), nullptr);
    EXPECT_LE(cache.Used(), 3 * (100 * 100 * 4 + sizeof(Image)));
    const auto big = cache.Put(5, image(400));  // larger than the budget: handed back, not kept
    EXPECT_EQ(big->width, 400);
    EXPECT_EQ(cache.Find(5), nullptr);
    EXPECT_EQ(cache.Count(), 3u);
}

// cairo's fill of the same edges on an A8 surface.
std::vector<uint8_t> CairoCoverage(const std::vector<std::vector<Pt>>& polys, bool evenOdd, int size) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* cr = cairo_create(s);
    for (const auto& poly : polys) {
        cairo_move_to(cr, poly[0].x, poly[0].y);
        for (const Pt& p : poly) cairo_line_to(cr, p.x, p.y);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_surface_flush(s);
    std::vector<uint8_t> out(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * size,
                    cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s), size);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

TEST(Coverage, AgreesWithCairosFillAwayFromTheEdgesAndNearlyOnThem) {
    constexpr int kSize = 120;
    std::vector<std::vector<Pt>> triangles;
    uint32_t seed = 99;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 300; ++i)
        triangles.push_back({{10.0 + next() % 100, 10.0 + next() % 100}, {10.0 + next() % 100, 10.0 + next() % 100},
                             {10.0 + next() % 100 + 0.37, 10.0 + next() % 100 + 0.61}});
    const std::vector<std::vector<Pt>> shapes[] = {
        {{{10.25, 10.5}, {90.75, 12}, {100, 95.5}, {5, 80}}},                                       // a quad
        {{{60, 5}, {85, 110}, {5, 40}, {115, 40}, {35, 110}}},                                       // a star
        {{{-40, 20}, {200, 30}, {60, 100}}},                                                         // over the sides
        triangles};
    for (const auto& polys : shapes)
        for (const bool evenOdd : {true, false}) {
            Coverage cov(kSize, kSize);
            for (const auto& poly : polys)
                for (size_t i = 0; i < poly.size(); ++i) {
                    const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
                    cov.Line(a.x, a.y, b.x, b.y);
                }
            std::vector<uint8_t> ours(static_cast<size_t>(kSize) * kSize);
            cov.Render(evenOdd, ours.data(), kSize);
            const std::vector<uint8_t> theirs = CairoCoverage(polys, evenOdd, kSize);
            double total = 0;
            int far = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                const int d = std::abs(int{ours[i]} - int{theirs[i]});
                total += d;
                far += d > 128;
            }
            EXPECT_LT(total / static_cast<double>(ours.size()), polys.size() > 10 ? 6.0 : 1.5) << polys.size() << " polygons";
            EXPECT_LT(far, polys.size() > 10 ? 40 : 1);
        }
}

}  // namespace
}  // namespace zrender
