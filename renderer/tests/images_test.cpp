// SPDX-License-Identifier: MIT
// Bitmaps placed on the canvas: which way up they go and how the
// transform carries them.
#include <gtest/gtest.h>

#include <cstring>

#include "probe.h"

namespace zrender {
namespace {

constexpr uint32_t kImageKind = 0xA0090000;
constexpr uint32_t kOne = 0x00010001, kMinusOne = 0xFFFF0001;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// A bottom-up 24-bit bitmap of one column: red above blue.
PackedBitmap RedOverBlue() {
    PackedBitmap b;
    b.bytes.resize(48);
    const int32_t head[3] = {40, 1, 2};
    std::memcpy(b.bytes.data(), head, sizeof head);
    const uint16_t planesAndBits[2] = {1, 24};
    std::memcpy(b.bytes.data() + 12, planesAndBits, 4);
    const uint8_t rows[8] = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};  // bottom row first, blue-green-red
    std::memcpy(b.bytes.data() + 40, rows, 8);
    b.bitsOffset = 40;
    return b;
}

// Defines image 0 and places it at (x, y) with size (cx, cy).
void Place(Probe& p, uint32_t flags, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    uint8_t header[196] = {}, placement[188] = {};
    std::memcpy(header + 4, &flags, 4);
    const int32_t at[2] = {x, y}, size[2] = {cx, cy};
    std::memcpy(placement + 8, at, 8);
    std::memcpy(placement + 76, size, 8);
    p->ObjectBegin(kImageKind, 0);
    p->SpecialRef(256, 0, 0);
    p->ImageHeader(header);
    p->PlaceObject(0, placement);
}

TEST(Images, BitmapsGoTheWayUpTheHeaderAndTheTransformSay) {
    // The module sends the destination size as the record has it and sets
    // the mirror flag (0x200) when its height and the window extent's have
    // opposite signs: under a y-up mapping a bitmap drawn with a negative
    // height stands upright, one with a positive height is upside down.
    struct Case {
        const char* what;
        XformBlock transform;
        uint32_t flags;
        int32_t x, y, cx, cy;
        bool upright;
    } cases[] = {
        {"y down", {1, 0, 0, 0, 0, kOne, kOne, 1, 1, 0}, 0, 20, 20, 60, 60, true},
        {"y up, negative height", {0x3C, 0, 0, 0, 100, kOne, kMinusOne, 1, 1, 0}, 0, 20, 80, 60, -60, true},
        {"y up, positive height, mirrored", {0x3C, 0, 0, 0, 100, kOne, kMinusOne, 1, 1, 0}, 0x200, 20, 20, 60, 60,
         false},
        {"y down, mirror flag", {1, 0, 0, 0, 0, kOne, kOne, 1, 1, 0}, 0x200, 20, 20, 60, 60, false},
    };
    for (const Case& c : cases) {
        Probe p([](uint32_t, uint32_t) { return std::optional<PackedBitmap>(RedOverBlue()); });
        p.Transform(c.transform);
        Place(p, c.flags, c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(p.At(50, 30), c.upright ? kRed : kBlue) << c.what;
        EXPECT_EQ(p.At(50, 70), c.upright ? kBlue : kRed) << c.what;
        EXPECT_EQ(p.At(50, 10), 0xFFFFFFu) << c.what << ": nothing outside the destination";
    }
}

TEST(Images, ARotatedTransformTurnsTheBitmapWithTheDrawing) {
    // A quarter turn clockwise on the screen (x' = 100 - y, y' = x): the
    // bitmap's top edge comes to the right.
    Probe p([](uint32_t, uint32_t) { return std::optional<PackedBitmap>(RedOverBlue()); });
    p.Transform(XformBlock{0xFC, 0, 0, 100, 0, 0x00000001, 0x00000001, kMinusOne, kOne, 0});
    Place(p, 0, 20, 20, 60, 60);
    EXPECT_EQ(p.At(70, 50), kRed);
    EXPECT_EQ(p.At(30, 50), kBlue);
    EXPECT_EQ(p->Notes().count("rotated image placed upright"), 0u);
}

}  // namespace
}  // namespace zrender
