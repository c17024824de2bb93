// SPDX-License-Identifier: MIT
// The page of a graphics header: which area it shows (the frame, or the
// file's bounds when the drawing lies mostly outside it), its pixels, its
// size in points, and the file header read from the file's first bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "page.h"

namespace zinterp {
namespace {

// A header of the module's: the frame in the reference device's pixels at
// `res` pixels per inch (0: the frame in 0.01 mm).
std::vector<uint8_t> Header(ZoraBox frame, uint32_t res) {
    GraphicsHeader h{48, frame.left, frame.top, frame.right, frame.bottom, res, res, 1, 0xFFFFFF, {}};
    std::vector<uint8_t> out(48);
    std::memcpy(out.data(), &h, 48);
    return out;
}

// A setup whose file header has these bounds on a reference device of
// 1024 x 768 pixels, 320 x 240 mm (81.28 pixels per inch).
PageSetup WithBounds(Area area, ZoraBox bounds) {
    PageSetup s;
    s.area = area;
    s.file.known = true;
    s.file.bounds = bounds;
    s.file.frame = {0, 0, 3125, 3125};
    s.file.devicePx[0] = 1024, s.file.devicePx[1] = 768;
    s.file.deviceMm[0] = 320, s.file.deviceMm[1] = 240;
    return s;
}

TEST(Page, AutoShowsTheBoundsOnlyWhenMostOfThemLieOutsideTheFrame) {
    const std::vector<uint8_t> h = Header({0, 0, 100, 100}, 81);
    const struct {
        const char* what;
        Area area;
        ZoraBox bounds;
        bool shows;
    } cases[] = {
        {"bounds inside the frame", Area::Auto, {10, 10, 90, 90}, false},
        {"bounds a little past it", Area::Auto, {-5, -5, 104, 104}, false},
        {"60 of 100 rows inside", Area::Auto, {0, -40, 99, 59}, false},
        {"40 of 100 rows inside", Area::Auto, {0, -60, 99, 39}, true},
        {"far above the frame", Area::Auto, {0, -900, 100, -500}, true},
        {"a frame inside huge bounds", Area::Auto, {-1000, -1000, 1000, 1000}, true},
        {"empty bounds (an empty metafile)", Area::Auto, {0, 0, -1, -1}, false},
        {"empty bounds asked for", Area::Bounds, {0, 0, -1, -1}, false},
        {"bounds asked for, inside", Area::Bounds, {10, 10, 90, 90}, true},
        {"the frame asked for", Area::Frame, {0, -900, 100, -500}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShowsBounds(h.data(), WithBounds(c.area, c.bounds)), c.shows);
    }
    // Bounds are device units: without a resolution the frame is in 0.01 mm
    // and they cannot be placed in it; nor can bounds no file header gave.
    EXPECT_FALSE(ShowsBounds(Header({0, 0, 3125, 3125}, 0).data(), WithBounds(Area::Bounds, {0, -900, 100, -500})));
    PageSetup unknown = WithBounds(Area::Bounds, {0, -900, 100, -500});
    unknown.file.known = false;
    EXPECT_FALSE(ShowsBounds(h.data(), unknown));
}

TEST(Page, TheBoundsArePlacedAtTheFramesScale) {
    const std::vector<uint8_t> h = Header({0, 0, 100, 100}, 81);
    PageSetup s = WithBounds(Area::Auto, {-50, -900, 149, -500});
    s.dpi = 81;
    std::vector<std::string> notes;
    const Page p = PlacePage(h.data(), s, &notes);
    EXPECT_TRUE(p.bounds);
    EXPECT_EQ(p.width, 200);  // rclBounds is inclusive
    EXPECT_EQ(p.height, 401);
    const Pt corner = p.device.Apply({-50, -900});
    EXPECT_DOUBLE_EQ(corner.x, 0);
    EXPECT_DOUBLE_EQ(corner.y, 0);
    s.area = Area::Frame;
    const Page f = PlacePage(h.data(), s, &notes);
    EXPECT_FALSE(f.bounds);
    EXPECT_EQ(f.width, 100);
    EXPECT_TRUE(notes.empty());
}

TEST(Page, ThePointsAreThePhysicalSizeWhateverTheDpiAndScale) {
    // rclFrame 16494 x 12363 (0.01 mm) on 1024 x 768 pixels of 300 x 225 mm:
    // 563 x 422 pixels at a resolution the header rounds to 86 pixels per
    // inch, which would make the page 471 points wide instead of 467.6.
    const std::vector<uint8_t> h = Header({0, 0, 563, 422}, 86);
    PageSetup s;
    s.file.known = true;
    s.file.devicePx[0] = 1024, s.file.devicePx[1] = 768;
    s.file.deviceMm[0] = 300, s.file.deviceMm[1] = 225;
    for (const double dpi : {96.0, 300.0, 10.0}) {
        for (const double scale : {1.0, 2.5}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, scale " + std::to_string(scale));
            s.dpi = dpi, s.scale = scale;
            std::vector<std::string> notes;
            const Page p = PlacePage(h.data(), s, &notes);
            EXPECT_NEAR(p.widthPt, 16494 / 2540.0 * 72, 1);
            EXPECT_NEAR(p.heightPt, 12363 / 2540.0 * 72, 1);
            EXPECT_NEAR(p.dpi, dpi * scale, 1e-9);
        }
    }
    // Without the file's device sizes, the header's resolution; without a
    // resolution the frame is in 0.01 mm; a size in pixels is at 96 an inch.
    std::vector<std::string> notes;
    EXPECT_NEAR(PlacePage(h.data(), PageSetup{}, &notes).widthPt, 563 / 86.0 * 72, 1e-9);
    EXPECT_NEAR(PlacePage(Header({0, 0, 2540, 1270}, 0).data(), PageSetup{}, &notes).widthPt, 72, 1e-9);
    PageSetup wide;
    wide.width = 960;
    const Page p = PlacePage(h.data(), wide, &notes);
    EXPECT_DOUBLE_EQ(p.widthPt, 720);
    EXPECT_DOUBLE_EQ(p.dpi, 96);
}

TEST(Page, TheFileHeaderIsReadOnlyFromAnEmrHeader) {
    std::vector<uint8_t> b(88, 0);
    const auto put = [&b](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    put(0, 1), put(4, 88), put(40, 0x464D4520);
    put(8, -5), put(12, -900), put(16, 99), put(20, -500);
    put(24, 0), put(28, 0), put(32, 3125), put(36, 3125);
    put(72, 1024), put(76, 768), put(80, 320), put(84, 240);
    FileHeader f;
    ASSERT_TRUE(ReadFileHeader(b.data(), b.size(), &f));
    EXPECT_TRUE(f.known);
    EXPECT_EQ(f.bounds.left, -5);
    EXPECT_EQ(f.bounds.top, -900);
    EXPECT_EQ(f.bounds.bottom, -500);
    EXPECT_EQ(f.frame.right, 3125);
    EXPECT_EQ(f.devicePx[1], 768);
    EXPECT_EQ(f.deviceMm[0], 320);
    EXPECT_FALSE(ReadFileHeader(b.data(), 87, &f));
    EXPECT_FALSE(f.known);
    put(40, 0);
    EXPECT_FALSE(ReadFileHeader(b.data(), b.size(), &f));
    put(40, 0x464D4520), put(0, 2);
    EXPECT_FALSE(ReadFileHeader(b.data(), b.size(), &f));
}

}  // namespace
}  // namespace zinterp

namespace zinterp {
namespace {

// A frame whose corners times the resolution pass 2^31: the module's frame
// wraps (to nothing, near 2^31), and the page is placed by the file's own
// rclFrame, bounded by the size limit, saying both. A frame the module can
// hold is taken as it sends it.
TEST(Page, AFrameTheModuleCannotHoldIsPlacedByTheFilesFrame) {
    const int32_t far = 2147483647;
    const struct {
        const char* what;
        ZoraBox fileFrame, moduleFrame;
        int width, height;
        size_t notes;
    } cases[] = {
        {"near 2^31", {0, 0, far, far}, {0, 0, 0, 0}, 8192, 8192, 3},
        {"wide", {0, 0, far, 100}, {0, 0, 0, 4}, 16384, 1, 2},
        {"ordinary", {0, 0, 2540, 1270}, {0, 0, 96, 48}, 96, 48, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageSetup s;
        s.area = Area::Frame;
        s.maxSide = 16384;
        s.maxPixels = 64 << 20;
        s.file.known = true;
        s.file.frame = c.fileFrame;
        std::vector<std::string> notes;
        const Page p = PlacePage(Header(c.moduleFrame, 96).data(), s, &notes);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(notes.size(), c.notes);
    }
}

}  // namespace
}  // namespace zinterp
