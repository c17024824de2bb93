// SPDX-License-Identifier: MIT
// The images of one place combined for vector pictures: each pixel becomes
// the colour and transparency that give what the operations make over any
// picture, or, where none do, what they make on the page, noted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster_group.h"
#include "raster_ops.h"

namespace zrender {
namespace {

// A one-pixel-high image of opaque 0xRRGGBB pixels.
Image Row(std::vector<uint32_t> rgb) {
    Image img;
    img.width = static_cast<int>(rgb.size()), img.height = 1;
    for (uint32_t c : rgb) img.pixels.push_back(0xFF000000u | c);
    return img;
}

ImagePlace At(double left, int width, bool mirrorX = false) {
    ImagePlace p;
    p.left = left, p.top = 0, p.width = 4 * width, p.height = 4;
    p.sw = width, p.sh = 1;
    p.mirrorX = mirrorX;
    return p;
}

struct Step {
    std::vector<uint32_t> pixels;
    uint32_t rop;
    bool mirrored = false;
};

// The combined pixels (premultiplied 0xAARRGGBB), and the notes.
std::vector<uint32_t> Combined(const std::vector<Step>& steps, uint32_t pattern, std::vector<std::string>* notes) {
    RasterGroup g;
    for (const Step& s : steps) {
        EXPECT_TRUE(g.Continues(At(10, static_cast<int>(s.pixels.size()), s.mirrored)));
        g.Add(Row(s.pixels), At(10, static_cast<int>(s.pixels.size()), s.mirrored), s.rop, pattern);
    }
    Image out;
    ImagePlace place;
    EXPECT_TRUE(g.Take(0xFF336699, [notes](const std::string& w) { notes->push_back(w); }, &out, &place));
    EXPECT_TRUE(g.Empty());
    EXPECT_EQ(place.sw, out.width);
    return out.pixels;
}

TEST(RasterGroup, EachPixelIsTheColourAndTransparencyTheOperationsMake) {
    constexpr uint32_t K = 0x000000, W = 0xFFFFFF, O = 0xFF8000, C = 0x0080FF;
    constexpr uint32_t Clear = 0, Grey = 0x80000000;  // transparent; black at half
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<uint32_t> expected;
        bool approximated;
    } cases[] = {
        {"AND mask, XOR image", {{{W, K, K}, rop::SRCAND}, {{K, O, C}, rop::SRCINVERT}},
         {Clear, 0xFF000000 | O, 0xFF000000 | C}, false},
        {"AND mask, OR image", {{{W, K}, rop::SRCAND}, {{K, O}, rop::SRCPAINT}}, {Clear, 0xFF000000 | O}, false},
        {"XOR, AND, XOR", {{{K, O}, rop::SRCINVERT}, {{W, K}, rop::SRCAND}, {{K, O}, rop::SRCINVERT}},
         {Clear, 0xFF000000 | O}, false},
        // A mask ORed, then the image ANDed: white in the image lets the
        // picture through, where the mask let it.
        {"OR mask, AND image", {{{K, W}, rop::SRCPAINT}, {{W, O}, rop::SRCAND}}, {Clear, 0xFF000000 | O}, false},
        // A lone AND mask darkens: black where it is black, nothing where
        // white, half where grey.
        {"AND mask alone", {{{W, K, 0x7F7F7F}, rop::SRCAND}}, {Clear, 0xFF000000, Grey}, false},
        // The second image mirrored is sampled mirrored.
        {"mirrored image", {{{W, K}, rop::SRCAND}, {{O, K}, rop::SRCINVERT, true}}, {Clear, 0xFF000000 | O}, false},
        {"the brush", {{{K, W}, rop::MERGECOPY}}, {0xFF000000, 0xFF000000 | C}, false},
        // Inverting the picture: drawn as on the page (0x336699).
        {"DSTINVERT", {{{K}, rop::DSTINVERT}}, {0xFF000000 | 0xCC9966}, true},
        {"XOR image alone", {{{K, O}, rop::SRCINVERT}}, {Clear, 0xFF000000 | (O ^ 0x336699)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> notes;
        const std::vector<uint32_t> got = Combined(c.steps, /*COLORREF of C*/ 0xFF8000, &notes);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            if (c.expected[i] == Grey) {
                EXPECT_NEAR(int(got[i] >> 24), 0x80, 1) << i;
                EXPECT_EQ(got[i] & 0xFFFFFF, 0u) << i;
            } else {
                EXPECT_EQ(got[i], c.expected[i]) << i << std::hex << ": " << got[i];
            }
        }
        EXPECT_EQ(!notes.empty(), c.approximated);
        for (const std::string& n : notes) EXPECT_NE(n.find("approximated in vector output"), std::string::npos) << n;
    }
}

TEST(RasterGroup, OnlyImagesOfOnePlaceAreHeldTogether) {
    RasterGroup g;
    EXPECT_TRUE(g.Continues(At(10, 2)));
    g.Add(Row({0, 0}), At(10, 2), rop::SRCAND, 0);
    EXPECT_TRUE(g.Continues(At(10.2, 2)));  // the same pixels, rounded otherwise
    EXPECT_FALSE(g.Continues(At(12, 2)));
    ImagePlace larger = At(10, 2);
    larger.height = 8;
    EXPECT_FALSE(g.Continues(larger));
    ImagePlace turned = At(10, 2);
    turned.turn = 0.5;
    EXPECT_FALSE(g.Continues(turned));
    // A long run is drawn in parts.
    for (int i = 1; i < 8; ++i) g.Add(Row({0, 0}), At(10, 2), rop::SRCAND, 0);
    EXPECT_FALSE(g.Continues(At(10, 2)));
}

}  // namespace
}  // namespace zrender
