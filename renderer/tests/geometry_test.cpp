// SPDX-License-Identifier: MIT
// Transform blocks, their composition and the arc and ellipse points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry.h"

namespace zrender {
namespace {
using namespace zcommon;

XformBlock Block(uint32_t flags, int32_t ox, int32_t oy, int32_t tx, int32_t ty, uint32_t sx, uint32_t sy,
                 uint32_t c1 = 1, uint32_t c2 = 1) {
    return XformBlock{flags, ox, oy, tx, ty, sx, sy, c1, c2, 0};
}

TEST(Geometry, FracPairsAreNumeratorOverDenominator) {
    EXPECT_DOUBLE_EQ(FracValue(0x00010001), 1.0);
    EXPECT_DOUBLE_EQ(FracValue(0x00030002), 1.5);
    EXPECT_DOUBLE_EQ(FracValue(0xFFF30004), -3.25);
    EXPECT_DOUBLE_EQ(FracValue(0x0000FFFF), 0.0);  // the zero of MWT_IDENTITY
    EXPECT_DOUBLE_EQ(FracValue(0x00050000), 5.0);  // no infinite values
}

TEST(Geometry, BlocksMapEachAxisAroundTheirOrigin) {
    struct Case {
        const char* what;
        XformBlock block;
        Pt in, out;
    } cases[] = {
        {"identity", Block(1, 7, 7, 9, 9, 0x00020001, 0x00020001), {3, 4}, {3, 4}},
        {"scale only", Block(0x30, 0, 0, 0, 0, 0x00010002, 0x00030001), {10, 10}, {5, 30}},
        {"mapping: window origin 10, viewport origin 50, scale 2",
         Block(0x3C, 10, 10, 40, 40, 0x00020001, 0x00020001), {20, 15}, {70, 60}},
        {"translation bits alone", Block(0x0C, 0, 0, 5, -5, 0x00020001, 0x00020001), {1, 1}, {6, -4}},
        // A quarter turn of the metafile's matrix: eM12 = 1, eM21 = -1. The
        // first cross is eM21 and feeds x from y, the second is eM12 and
        // feeds y from x.
        {"quarter turn: x axis to y",
         Block(0xFC, 0, 0, 0, 0, 0x00000001, 0x00000001, 0xFFFF0001, 0x00010001), {10, 0}, {0, 10}},
        {"quarter turn: y axis to minus x",
         Block(0xFC, 0, 0, 0, 0, 0x00000001, 0x00000001, 0xFFFF0001, 0x00010001), {0, 10}, {-10, 0}},
        {"shear by the first cross only: x grows with y",
         Block(0xFC, 0, 0, 0, 0, 0x00010001, 0x00010001, 0x00010002, 0x00000001), {4, 10}, {9, 10}},
        {"shear by the second cross only: y grows with x, around the origin",
         Block(0xFC, 2, 3, 0, 0, 0x00010001, 0x00010001, 0x00000001, 0x00010002), {6, 3}, {6, 5}},
        {"fixed units: himetric is inches times the resolution, y up",
         Block(0x30, 0, 0, 0, 0, 0x000109EC, 0x000109EC), {2540, 2540}, {96, -96}},
    };
    for (const Case& c : cases) {
        const Pt p = BlockToAffine(c.block, 96).Apply(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.what;
    }
}

TEST(Geometry, TransformPayloadAppliesWorldThenMapping) {
    uint8_t payload[84] = {};
    const uint32_t count = 2;
    const XformBlock world = Block(0xFC, 0, 0, 10, 0, 0x00010001, 0x00010001, 0x00000001, 0x00000001);
    const XformBlock mapping = Block(0x30, 0, 0, 0, 0, 0x00020001, 0x00020001);
    std::memcpy(payload, &count, 4);
    std::memcpy(payload + 4, &world, 40);
    std::memcpy(payload + 44, &mapping, 40);
    std::vector<XformBlock> blocks;
    ASSERT_TRUE(ReadTransform(payload, 84, &blocks));
    ASSERT_EQ(blocks.size(), 2u);
    const Affine m = Then(BlockToAffine(blocks[0], 96), BlockToAffine(blocks[1], 96));
    const Pt p = m.Apply({1, 1});
    EXPECT_DOUBLE_EQ(p.x, 22);  // (1 + 10) * 2
    EXPECT_DOUBLE_EQ(p.y, 2);
    EXPECT_FALSE(ReadTransform(payload, 43, &blocks));
}

TEST(Geometry, ArcsRunBetweenTheirRaysInTheirDirection) {
    const ZoraBox box{0, 0, 100, 50};
    // From the right end to the left end: counterclockwise on the screen
    // passes over the top (y below the centre), clockwise under it.
    const auto ccw = ArcByRays(box, {100, 25}, {0, 25}, false);
    const auto cw = ArcByRays(box, {100, 25}, {0, 25}, true);
    ASSERT_EQ((ccw.size() - 1) % 3, 0u);
    EXPECT_NEAR(ccw.front().x, 100, 1e-9);
    EXPECT_NEAR(ccw.back().x, 0, 1e-9);
    EXPECT_LT(ccw[ccw.size() / 2].y, 25);
    EXPECT_GT(cw[cw.size() / 2].y, 25);
    // The same ray twice is the whole ellipse.
    const auto whole = ArcByRays(box, {100, 25}, {100, 25}, false);
    EXPECT_NEAR(whole.back().x, 100, 1e-9);
    EXPECT_GE(whole.size(), 13u);
}

TEST(Geometry, AngleArcsCountCounterclockwiseFromTheXAxis) {
    const ZoraBox box{-10, -10, 10, 10};
    const auto up = ArcByAngles(box, 0, M_PI / 2, false);
    EXPECT_NEAR(up.back().x, 0, 1e-9);
    EXPECT_NEAR(up.back().y, -10, 1e-9);  // 90 degrees is up on the screen
    const auto down = ArcByAngles(box, 0, M_PI / 2, true);
    EXPECT_NEAR(down.back().y, 10, 1e-9);
}

}  // namespace
}  // namespace zrender
