// SPDX-License-Identifier: MIT
// Bitmap records' raster operations, read from the record where the module
// says it starts, and the brush a placed image comes with (the operation's
// pattern).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blit_record.h"
#include "recording_device.h"

namespace zinterp {
namespace {

constexpr uint32_t kSrcCopy = 0x00CC0020;

// The first bytes of a record of `type` and `size` with `value` at `at`.
std::vector<uint8_t> Record(uint32_t type, uint32_t size, uint32_t at, uint32_t value, size_t length = kBlitRecordPrefix) {
    std::vector<uint8_t> b(length, 0);
    std::memcpy(b.data(), &type, 4);
    std::memcpy(b.data() + 4, &size, 4);
    if (at + 4 <= length) std::memcpy(b.data() + at, &value, 4);
    return b;
}

TEST(BlitRecord, TheOperationIsReadWhereEachRecordTypeHoldsIt) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t rop;
    } cases[] = {
        {"EMR_BITBLT", Record(76, 140, 40, 0x008800C6), 0x008800C6},
        {"EMR_STRETCHBLT", Record(77, 148, 40, 0x00660046), 0x00660046},
        {"EMR_STRETCHDIBITS", Record(81, 120, 68, 0x00EE0086), 0x00EE0086},
        // MAKEROP4(SRCCOPY, SRCAND) without a mask: the foreground's.
        {"EMR_MASKBLT", Record(78, 200, 40, 0x88CC0020), kSrcCopy},
        // The other bitmap records have no operation: they copy (or blend).
        {"EMR_SETDIBITSTODEVICE", Record(80, 120, 68, 0x008800C6), kSrcCopy},
        {"EMR_ALPHABLEND", Record(114, 140, 40, 0x008800C6), kSrcCopy},
        {"EMR_PLGBLT", Record(79, 160, 40, 0x008800C6), kSrcCopy},
        // Not a bitmap record's start: the offset is not one the module places.
        {"another record", Record(27, 140, 40, 0x008800C6), kSrcCopy},
        // The record ends before its field, or the file does.
        {"record too short", Record(81, 68, 68, 0x008800C6), kSrcCopy},
        {"file ends", Record(81, 120, 68, 0x008800C6, 70), kSrcCopy},
        {"nothing read", {}, kSrcCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BlitRecord r = ReadBlitRecord(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.rop, c.rop);
        EXPECT_FALSE(r.masked);
    }
}

TEST(BlitRecord, AMaskBltsMaskChoosesBetweenItsTwoOperations) {
    std::vector<uint8_t> b = Record(78, 300, 40, 0x88CC0020, 128);
    auto put = [&b](uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    put(44, 3), put(48, 4);                                 // xSrc, ySrc
    put(100, 5), put(104, 6);                               // xMask, yMask
    put(112, 200), put(116, 48), put(120, 248), put(124, 8);  // the mask's bitmap
    BlitRecord r = ReadBlitRecord(b.data(), b.size());
    EXPECT_TRUE(r.masked);
    EXPECT_EQ(r.rop, kSrcCopy);
    EXPECT_EQ(r.backRop >> 16, 0x88u);  // SRCAND's table
    EXPECT_EQ(r.xSrc, 3);
    EXPECT_EQ(r.yMask, 6);
    EXPECT_EQ(r.offBmi, 200u);
    EXPECT_EQ(r.cbBits, 8u);
    // A mask of no bits, or fields the record does not hold, are no mask.
    put(124, 0);
    EXPECT_FALSE(ReadBlitRecord(b.data(), b.size()).masked);
    put(124, 8);
    put(4, 124);
    r = ReadBlitRecord(b.data(), b.size());
    EXPECT_FALSE(r.masked);
    EXPECT_EQ(r.rop, kSrcCopy);
}

TEST(BlitRecord, APlacedImageComesWithTheBrushAndNotesNothingOfIt) {
    Driven d;
    d.Header();
    d.Attr(GA_BRUSH, BrushRecord{ZORA_BRUSH_MONO_PATTERN, 0x123456, 99});  // a pattern never defined
    d.interp.ObjectBegin(0xA0090000, 0);
    uint8_t header[196] = {}, place[188] = {};
    d.interp.ImageHeader(header);
    d.interp.SpecialRef(256, 7, 9);
    const int32_t cx = 30, cy = 40;
    std::memcpy(place + 76, &cx, 4);
    std::memcpy(place + 80, &cy, 4);
    d.interp.PlaceObject(0, place);
    ASSERT_EQ(d.device.pictures.size(), 1u);
    EXPECT_EQ(d.device.pictures[0].state.brush.style, uint32_t{ZORA_BRUSH_MONO_PATTERN});
    EXPECT_EQ(d.device.pictures[0].state.brush.color, 0x123456u);
    EXPECT_TRUE(d.device.notes.empty());  // a copied image never looks at the brush
}

}  // namespace
}  // namespace zinterp
