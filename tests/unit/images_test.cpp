// SPDX-License-Identifier: MIT
// images_test.cpp: bitmap records as image objects, and the host reading an
// image through the sub-stream while or after its record is handled.
#include <gtest/gtest.h>

#include "images_fixture.h"

namespace {

using namespace zt_images;

TEST(BitmapRecord, StretchDiBitsDefinesAndPlacesOneImage) {
    Writer w = WithWindow(100, 100);
    const uint32_t s = uint32_t(w.Offset());
    w.Record(kStretchDiBits.type, BitmapPayload(kStretchDiBits, StretchDiBitsFields(200, 100), Bottom100x50())).Eof();
    Played r(w.Bytes(), [](zt::Doc& d) { static_cast<ProcBlock*>(d.block)->state.r.imageIndex = 3; });
    Expect e;
    e.bmHeight = 50, e.bmWidth = 100, e.cy = 100, e.cx = 200, e.x = 10, e.y = 20;
    Lines want = ImageLines(3, s, s + 48, e);
    want.push_back("SoSignalBreak 10 0");
    EXPECT_EQ(r.Drawn(), want);
    EXPECT_EQ(r.State().r.imageIndex, 4u);
}

// The mirror flags compare the destination size's sign with the window
// extent's, after the record's own size rule (magnitudes for the blits).
TEST(BitmapRecord, MirrorFlags) {
    struct Case {
        const char* what;
        Shape shape;
        Fields fields;
        ZoraPoint window;
        uint32_t flags, cx, cy;
        ZoraPoint viewport = {0, 0};  // {0, 0}: as the header sets it
    };
    const Fields blit = {{24, 0}, {28, 0}, {32, 200}, {36, uint32_t(-100)}, {40, 0x00CC0020}};
    const Case cases[] = {
        {"upright window", kStretchDiBits, StretchDiBitsFields(200, 100), {1000, 1000}, 0, 200, 100},
        {"window flipped vertically", kStretchDiBits, StretchDiBitsFields(200, 100), {1000, -1000}, 0x200, 200, 100},
        {"both flipped cancel", kStretchDiBits, StretchDiBitsFields(200, -100), {1000, -1000}, 0, 200, uint32_t(-100)},
        {"negative width mirrors horizontally", kStretchDiBits, StretchDiBitsFields(-200, 100), {1000, 1000}, 0x400, uint32_t(-200), 100},
        {"a zero size sets nothing", kStretchDiBits, StretchDiBitsFields(0, 0), {-1000, -1000}, 0, 0, 0},
        // Blit sizes keep their sign: a negative height under a y-up window
        // is drawn upright, the same height under a y-down window mirrored.
        {"blit with a negative height under a y-up window", kBitBlt, blit, {1000, -1000}, 0, 200, uint32_t(-100)},
        {"blit with a negative height under a y-down window", kBitBlt, blit, {1000, 1000}, 0x200, 200,
         uint32_t(-100)},
        {"stretched blit as charts write their labels", kStretchBlt, blit, {10080, -7200}, 0, 200, uint32_t(-100)},
        {"alpha blend likewise", kAlphaBlend, blit, {10080, -7200}, 0, 200, uint32_t(-100)},
        {"stretched blit with a positive height under a y-up window", kStretchBlt,
         {{24, 0}, {28, 0}, {32, 200}, {36, 100}, {40, 0x00CC0020}}, {1000, -1000}, 0x200, 200, 100},
        // The viewport's sign counts as the window's: both negative keep the
        // axes as they are, a viewport flipped alone flips them.
        {"window and viewport both flipped", kStretchDiBits, StretchDiBitsFields(200, 100), {-1000, -1000}, 0, 200,
         100, {-1000, -1000}},
        {"viewport flipped vertically", kStretchDiBits, StretchDiBitsFields(200, 100), {1000, 1000}, 0x200, 200, 100,
         {1000, -1000}},
        {"blit with a negative height, window and viewport flipped", kBitBlt, blit, {1000, -1000}, 0x200, 200,
         uint32_t(-100), {1000, -1000}},
    };
    for (const Case& c : cases) {
        Writer w = WithWindow(c.window.x, c.window.y, c.viewport);
        w.Record(c.shape.type, BitmapPayload(c.shape, c.fields, Bottom100x50())).Eof();
        Played r(w.Bytes());
        const auto headers = r.d.rec.Of(ZORA_ID_SoImageHeader);
        ASSERT_EQ(headers.size(), 1u) << c.what;
        const auto& h = headers[0].bytes;
        EXPECT_EQ(emfw::Get32(h, 4), c.flags) << c.what;
        EXPECT_EQ(emfw::Get32(h, 56), c.cx) << c.what;
        EXPECT_EQ(emfw::Get32(h, 52), c.cy) << c.what;
    }
}

// Each record type takes its destination, size and source rectangle from its
// own offsets.
TEST(BitmapRecord, FieldsOfEachType) {
    struct Case {
        const char* what;
        Shape shape;
        Fields fields;
        Bitmap bitmap;
        Expect want;  // flags 0 in the default 100 x 100 window
    };
    Bitmap b64x48;
    b64x48.width = 64, b64x48.height = 48;
    Bitmap topDown = b64x48;
    topDown.height = -48;
    const Case cases[] = {
        {"BITBLT ignores its source origin", kBitBlt,
         {{24, 7}, {28, 8}, {32, 30}, {36, 20}, {40, 0x00CC0020}, {44, 10}, {48, 5}}, b64x48,
         {0, 48, 64, {0, 0, 0, 0}, 20, 30, 7, 8}},
        {"STRETCHBLT source rectangle", kStretchBlt,
         {{24, 7}, {28, 8}, {32, 30}, {36, 20}, {44, 10}, {48, 5}, {100, 30}, {104, 20}}, b64x48,
         {0, 48, 64, {5, 10, 33, 24}, 20, 30, 7, 8}},
        {"ALPHABLEND takes the STRETCHBLT fields", kAlphaBlend,
         {{24, 7}, {28, 8}, {32, 30}, {36, 20}, {44, 10}, {48, 5}, {100, uint32_t(-30)}, {104, 20}}, topDown,
         {0, 48, 64, {5, 10, -48 + 5 - 20, 24}, 20, 30, 7, 8}},
        {"MASKBLT has no source size", kMaskBlt,
         {{24, 7}, {28, 8}, {32, 30}, {36, 20}, {44, 10}, {48, 5}}, b64x48,
         {0, 48, 64, {0, 0, 0, 0}, 20, 30, 7, 8}},
        {"PLGBLT is placed at the origin with the bounds' size", kPlgBlt,
         {{8, 10}, {12, 10}, {16, 110}, {20, 60}, {48, 1}, {52, 2}, {56, 3}, {60, 4}}, b64x48,
         {0, 48, 64, {2, 1, 48 + 2 - 4, 60}, 50, 100, 0, 0}},
        {"SETDIBITSTODEVICE width from the bits per scan line", kSetDiBits,
         {{24, 7}, {28, 8}, {40, uint32_t(-1)}, {44, 5}, {72, 50}}, {64, 48, 24, 0, 0, 40, 4800},
         {0, 48, 64, {0, 0, 0, 0}, 50, 96, 7, 8}},
        {"SETDIBITSTODEVICE without scan lines is placed with width 0", kSetDiBits,
         {{24, 7}, {28, 8}, {72, 0}}, {64, 48, 24, 0, 0, 40, 4800},
         {0, 48, 64, {0, 0, 0, 0}, 0, 0, 7, 8}},
    };
    for (const Case& c : cases) {
        Writer w = WithWindow(100, 100);
        const uint32_t s = uint32_t(w.Offset());
        w.Record(c.shape.type, BitmapPayload(c.shape, c.fields, c.bitmap)).Eof();
        Played r(w.Bytes());
        Lines want = ImageLines(0, s, s + c.shape.locator, c.want);
        want.push_back("SoSignalBreak 10 0");
        EXPECT_EQ(r.Drawn(), want) << c.what;
    }
}

// Without a bitmap only the pattern raster operations of the three blits
// that carry one draw, with the brush colour as a solid pen for PATCOPY.
TEST(BitmapRecord, RecordsWithoutBitmap) {
    // The destination (7, 8) with the size (30, -20): the box reaches up
    // from y 8, its edges in order.
    const std::string box = "SoDraw 777 16 " + Words({{0, 7}, {4, uint32_t(-12)}, {8, 37}, {12, 8}}, 16);
    const Lines patCopy = {"SoAttr 261 4 0d000000",
                           "SoAttr 257 16 " + Words({{4, 1}, {8, 1}, {12, 0xFF}}, 16),
                           box,
                           "SoAttr 257 16 " + Words({}, 16),  // the document's pen again: BLACK_PEN
                           "SoAttr 261 4 0d000000",
                           "SoSignalBreak 10 0"};
    const Lines patInvert = {"SoAttr 261 4 07000000", box, "SoAttr 261 4 0d000000", "SoSignalBreak 10 0"};
    const Lines nothing = {"SoSignalBreak 10 0"};
    struct Case {
        const char* what;
        Shape shape;
        uint32_t rop;
        Lines want;
    };
    const Case cases[] = {
        {"BITBLT PATCOPY", kBitBlt, 0x00F00021, patCopy},
        {"STRETCHBLT PATCOPY", kStretchBlt, 0x00F00021, patCopy},
        {"ALPHABLEND reads its blend function as the operation", kAlphaBlend, 0x005A0049, patInvert},
        {"BITBLT PATINVERT", kBitBlt, 0x005A0049, patInvert},
        {"BITBLT WHITENESS", kBitBlt, 0x00FF0062, nothing},
        {"MASKBLT PATCOPY draws nothing", kMaskBlt, 0x00F00021, nothing},
        {"STRETCHDIBITS without bits draws nothing", kStretchDiBits, 0x00F00021, nothing},
    };
    Bitmap none;
    none.cbBmi = none.cbBits = 0;
    for (const Case& c : cases) {
        Writer w = WithWindow(100, 100);
        w.Record(c.shape.type, BitmapPayload(c.shape, {{24, 7}, {28, 8}, {32, 30}, {36, uint32_t(-20)}, {40, c.rop}}, none));
        w.SetBkColor(0x123456).Eof();
        Played r(w.Bytes(), [](zt::Doc& d) { static_cast<ProcBlock*>(d.block)->state.brush.color = 0xFF; });
        Lines want = c.want;
        want.push_back("SoAttr 264 4 56341200");
        EXPECT_EQ(r.Drawn(), want) << c.what;
        EXPECT_EQ(r.State().r.imageIndex, 0u) << c.what;
        EXPECT_EQ(r.d.InputFailures(), 0) << c.what;
    }
}

// Image objects and image pattern brushes draw from one counter, which the
// resumable state carries.
TEST(BitmapRecord, ImageIdsCountAcrossRecordsAndPatternBrushes) {
    Writer w = WithWindow(100, 100);
    const auto image = BitmapPayload(kStretchDiBits, StretchDiBitsFields(10, 10), Bottom100x50());
    w.Record(kStretchDiBits.type, image);
    // An 8-bit pattern brush: an image object of its own.
    emfw::Payload brush;
    brush.U32(1).U32(0).U32(32).U32(40 + 1024).U32(32 + 40 + 1024).U32(16);
    brush.U32(40).I32(4).I32(4).U16(1).U16(8).Fill(24, 0).Fill(1024, 0).Fill(16, 0);
    w.Record(emfw::EMR_CREATEDIBPATTERNBRUSHPT, brush.Data()).SelectObject(1);
    w.Record(kStretchDiBits.type, image).Eof();
    zt::Doc d(w.Bytes());
    d.Start();
    d.rec.breakAnswer = 1;
    d.Read();
    const auto afterFirst = d.GetData();
    d.ReadAll();
    auto ids = [&d] {
        std::vector<int32_t> out;
        for (const auto& c : d.rec.Of(ZORA_ID_SoObjectBegin)) out.push_back(c.ints[1]);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1, 2})) << "image, pattern brush, image";
    d.SetData(afterFirst);
    d.rec.Clear();
    d.rec.breakAnswer = 0;
    d.ReadAll();
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2})) << "read again from the saved state";
}

// What a host reads of an image, opened from its SoSpecialRef arguments and
// read to the end in pieces of `piece` bytes.
std::vector<uint8_t> ReadImage(zt::Doc& d, uint32_t base, uint32_t locator, size_t piece) {
    void* obj = nullptr;
    EXPECT_EQ(VwDoSpecial(d.stream, base, &obj, locator, 0, 0, d.block), 0);
    if (obj == nullptr) return {};
    auto* io = static_cast<HostIo*>(obj);
    std::vector<uint8_t> got, buf(piece);
    uint32_t n = 0;
    do {
        io->read(io, buf.data(), uint32_t(buf.size()), &n);
        got.insert(got.end(), buf.begin(), buf.begin() + n);
    } while (n != 0);
    io->close(io);
    return got;
}

// A host may read the bitmap inside the routine calls; the record loop goes on
// at the next record all the same.
TEST(BitmapRecord, HostReadsTheImageDuringTheRecord) {
    Writer w = WithWindow(100, 100);
    Bitmap b = Bottom100x50();
    b.cbBits = 5000;
    w.Record(kStretchDiBits.type, BitmapPayload(kStretchDiBits, StretchDiBitsFields(10, 10), b));
    w.SetBkColor(0x0000FF).Eof();
    const auto bytes = w.Bytes();
    host::OptSetBufferKb(1);  // the image lies across several buffers
    zt::Doc d(bytes);
    d.Start();
    std::vector<uint8_t> got;
    uint32_t base = 0, locator = 0;
    d.rec.onCall = [&](const host::Call& c) {
        if (c.routine == ZORA_ID_SoSpecialRef) base = uint32_t(c.ints[1]), locator = uint32_t(c.ints[2]);
        if (c.routine != ZORA_ID_SoSpecialRefEnd) return;
        got = ReadImage(d, base, locator, 777);
    };
    d.ReadAll();
    host::OptSetBufferKb(std::nullopt);
    const size_t at = 88 + 80;
    EXPECT_EQ(got, std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 40 + 5000));
    EXPECT_EQ(d.LinesOf("SoAttr 264"), Lines{"SoAttr 264 4 ff000000"});
    EXPECT_EQ(d.LinesOf("SoFail"), Lines{});
}

// The host may open and read an image at any later time, also from inside
// the output routine of a record that has nothing to do with it, between two
// runs of a long point list: the document's stream is put back, so the
// record goes on reading its own points.
TEST(BitmapRecord, HostReadsAnImageInsideALaterRecord) {
    Writer w = WithWindow(100, 100);
    Bitmap b = Bottom100x50();
    b.cbBits = 5000;
    w.Record(kStretchDiBits.type, BitmapPayload(kStretchDiBits, StretchDiBitsFields(10, 10), b));
    std::vector<ZoraPoint> points;
    for (int i = 0; i < 300; ++i) points.push_back(ZoraPoint{i, 3 * i});
    w.Polyline16(points).Polyline(points);
    for (int i = 0; i < 40; ++i) w.MoveTo(i, 2 * i).LineTo(3 * i, 4 * i);
    w.SetBkColor(0x0000FF).Eof();
    const auto bytes = w.Bytes();
    for (const uint32_t kb : {1u, 64u}) {  // the image across buffers, and inside the one buffer
        SCOPED_TRACE(kb);
        host::OptSetBufferKb(kb);
        zt::Doc plain(bytes);
        plain.Start();
        plain.ReadAll();

        zt::Doc d(bytes);
        d.Start();
        uint32_t base = 0, locator = 0, runs = 0, lines = 0;
        size_t got = 0;
        d.rec.onCall = [&](const host::Call& c) {
            if (c.routine == ZORA_ID_SoSpecialRef) base = uint32_t(c.ints[1]), locator = uint32_t(c.ints[2]);
            if (c.routine != ZORA_ID_SoDraw) return;
            // Inside the first run of points of each point list, and a line.
            const bool now = (c.ints[0] == GC_POLY_POINTS && (++runs == 1 || runs == 4)) ||
                             (c.ints[0] == GC_LINE_TO && ++lines == 30);
            if (!now) return;
            got += ReadImage(d, base, locator, 1500).size();
        };
        d.ReadAll();
        EXPECT_EQ(got, 3u * (40 + 5000));
        EXPECT_EQ(d.Lines(), plain.Lines());
    }
    host::OptSetBufferKb(std::nullopt);
}

}  // namespace
