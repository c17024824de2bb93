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
        bool masked;
    } cases[] = {
        {"EMR_BITBLT", Record(76, 140, 40, 0x008800C6), 0x008800C6, false},
        {"EMR_STRETCHBLT", Record(77, 148, 40, 0x00660046), 0x00660046, false},
        {"EMR_STRETCHDIBITS", Record(81, 120, 68, 0x00EE0086), 0x00EE0086, false},
        // MAKEROP4(SRCCOPY, SRCAND): the low three bytes are the foreground's.
        {"EMR_MASKBLT", Record(78, 200, 40, 0x88CC0020), kSrcCopy, true},
        // The other bitmap records have no operation: they copy (or blend).
        {"EMR_SETDIBITSTODEVICE", Record(80, 120, 68, 0x008800C6), kSrcCopy, false},
        {"EMR_ALPHABLEND", Record(114, 140, 40, 0x008800C6), kSrcCopy, false},
        {"EMR_PLGBLT", Record(79, 160, 40, 0x008800C6), kSrcCopy, false},
        // Not a bitmap record's start: the offset is not one the module places.
        {"another record", Record(27, 140, 40, 0x008800C6), kSrcCopy, false},
        // The record ends before its field, or the file does.
        {"record too short", Record(81, 68, 68, 0x008800C6), kSrcCopy, false},
        {"file ends", Record(81, 120, 68, 0x008800C6, 70), kSrcCopy, false},
        {"nothing read", {}, kSrcCopy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool masked = !c.masked;
        EXPECT_EQ(ReadBlitRop(c.bytes.data(), c.bytes.size(), &masked), c.rop);
        EXPECT_EQ(masked, c.masked);
    }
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
