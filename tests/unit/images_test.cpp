// images_test.cpp: bitmap records as image objects, and the sub-stream that
// hands a bitmap's header and bits to the host.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <utility>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace {

using zt::Hex;

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Writer;

// ---- Building bitmap records ----------------------------------------------------

struct Bitmap {
    int32_t width = 4;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint16_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t cbBmi = 40;   // header and colour table as the record declares them
    uint32_t cbBits = 24;  // 0 with cbBmi 0: no bitmap
};

// Where a record type keeps its locator fields and its bitmap header.
struct Shape {
    uint32_t type, locator, header;
};
constexpr Shape kBitBlt{76, 84, 100}, kStretchBlt{77, 84, 108}, kMaskBlt{78, 84, 128},
    kPlgBlt{79, 96, 140}, kSetDiBits{80, 48, 76}, kStretchDiBits{81, 48, 80}, kAlphaBlend{114, 84, 108};

using Fields = std::vector<std::pair<uint32_t, uint32_t>>;  // record offset, u32 value

// A record of the shape: the given fields at their offsets from the record's
// first byte, the locator fields, and the bitmap (info block, then bits) right
// after the fixed part. Info and bit bytes count up from 0x40 and 0xC0, so a
// byte shows where it came from.
std::vector<uint8_t> BitmapPayload(const Shape& s, const Fields& fields, const Bitmap& b) {
    std::vector<uint8_t> p(s.header - 8, 0);
    auto put = [&p](uint32_t at, uint32_t v) { std::memcpy(p.data() + at - 8, &v, 4); };
    for (const auto& [at, v] : fields) put(at, v);
    const bool has = b.cbBmi + b.cbBits != 0;
    put(s.locator, has ? s.header : 0);
    put(s.locator + 4, b.cbBmi);
    put(s.locator + 8, has ? s.header + b.cbBmi : 0);
    put(s.locator + 12, b.cbBits);
    if (!has) return p;
    emfw::Payload info;
    info.U32(40).I32(b.width).I32(b.height).U16(1).U16(b.bitCount);
    info.U32(b.compression).U32(b.cbBits).I32(0).I32(0).U32(b.clrUsed).U32(0);
    std::vector<uint8_t> bytes = info.Data();
    for (size_t i = bytes.size(); i < b.cbBmi; ++i) bytes.push_back(static_cast<uint8_t>(0x40 + i));
    bytes.resize(b.cbBmi);
    for (uint32_t i = 0; i < b.cbBits; ++i) bytes.push_back(static_cast<uint8_t>(0xC0 + i));
    p.insert(p.end(), bytes.begin(), bytes.end());
    return p;
}

// ---- The image object a record should define ------------------------------------

std::string Words(std::initializer_list<std::pair<size_t, uint32_t>> set, size_t bytes) {
    std::vector<uint32_t> w(bytes / 4, 0);
    for (const auto& [at, v] : set) w[at / 4] = v;
    return Hex(w.data(), bytes);
}

struct Expect {
    uint32_t flags = 0;
    uint32_t bmHeight = 0, bmWidth = 0;
    std::array<int32_t, 4> src{};  // 36, 40, 44, 48
    uint32_t cy = 0, cx = 0;
    int32_t x = 0, y = 0;
};

std::string HeaderHex(const Expect& e) {
    return Words({{0, 196}, {4, e.flags}, {8, 1}, {16, 5009}, {20, e.bmHeight}, {24, e.bmWidth},
                  {36, uint32_t(e.src[0])}, {40, uint32_t(e.src[1])}, {44, uint32_t(e.src[2])},
                  {48, uint32_t(e.src[3])}, {52, e.cy}, {56, e.cx}, {68, 1}, {88, 1}, {108, 1},
                  {128, 1}, {140, 2}, {192, 0xFFFFFFFF}},
                 196);
}

std::string PlacementHex(const Expect& e) {
    return Words({{0, 1}, {4, 2}, {8, uint32_t(e.x)}, {12, uint32_t(e.y)}, {72, 1}, {76, e.cx},
                  {80, e.cy}, {176, 1}},
                 188);
}

Lines ImageLines(uint32_t id, uint32_t start, uint32_t locator, const Expect& e) {
    const std::string kind = "-1610022912 " + std::to_string(id);
    return {"SoObjectBegin " + kind + " 0",
            "SoImagePrepare " + Words({{32, 0xFFFFFFFF}}, 36),
            "SoSpecialRef 256 " + std::to_string(start) + " " + std::to_string(locator),
            "SoSpecialRefEnd",
            "SoImageHeader " + HeaderHex(e),
            "SoObjectEnd " + kind,
            "SoPlaceObject 0 " + std::to_string(id) + " " + PlacementHex(e)};
}

// A document: mapping records first (they emit transforms, which are left
// out of Drawn()), then the records under test.
struct Played {
    Played(const std::vector<uint8_t>& bytes, std::function<void(zt::Doc&)> prepare = {}) : d(bytes) {
        d.Start();
        if (prepare) prepare(d);
        d.ReadAll();
    }
    Lines Drawn() const {
        Lines out;
        for (const std::string& l : d.Lines())
            if (l.rfind("SoDraw 265 ", 0) != 0 && l.rfind("SoSignalBreak 2 ", 0) != 0) out.push_back(l);
        return out;
    }
    EmfState& State() { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
};

Writer WithWindow(int32_t cx, int32_t cy) {
    Writer w;
    w.Header();
    if (cx != 100 || cy != 100) w.SetMapMode(8).SetWindowExt(cx, cy);
    return w;
}

Fields StretchDiBitsFields(int32_t cxDest, int32_t cyDest) {
    return {{24, 10}, {28, 20}, {32, 0}, {36, 0}, {40, 100}, {44, 50}, {72, uint32_t(cxDest)}, {76, uint32_t(cyDest)}};
}

Bitmap Bottom100x50() {
    Bitmap b;
    b.width = 100;
    b.height = 50;
    return b;
}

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
    };
    for (const Case& c : cases) {
        Writer w = WithWindow(c.window.x, c.window.y);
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
                           "SoAttr 257 16 " + Words({{0, 5}, {4, 1}, {8, 1}}, 16),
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

// ---- The sub-stream -----------------------------------------------------------------

// A document whose single STRETCHDIBITS record holds the bitmap, opened and
// started, with helpers to open sub-streams over that record.
struct Special : ::testing::Test {
    // cut: bytes taken off the end of the file; declaredBits: a cbBitsSrc
    // larger than the bits the record holds.
    void Make(const Bitmap& b, size_t cut = 0, uint32_t declaredBits = 0) {
        Writer w;
        w.Header();
        start = uint32_t(w.Offset());
        w.Record(kStretchDiBits.type, BitmapPayload(kStretchDiBits, StretchDiBitsFields(1, 1), b));
        if (declaredBits != 0) w.Patch32(start + 60, declaredBits);
        bytes = w.Bytes();
        if (cut != 0) bytes.resize(bytes.size() - cut);
        doc = std::make_unique<zt::Doc>(bytes);
        doc->Start();
    }
    HostIo* Open() {
        void* obj = nullptr;
        EXPECT_EQ(VwDoSpecial(doc->stream, start, &obj, start + 48, 0, 0, doc->block), 0);
        return static_cast<HostIo*>(obj);
    }
    static std::vector<uint8_t> Read(HostIo* io, uint32_t count) {
        std::vector<uint8_t> buf(count + 16, 0xEE);
        uint32_t n = 0xDEAD;
        EXPECT_EQ(io->read(io, buf.data(), count, &n), 0);
        EXPECT_LE(n, count);
        for (size_t i = n; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xEE) << "nothing written past the count";
        buf.resize(n);
        return buf;
    }
    static uint32_t Tell(HostIo* io) {
        uint32_t p = 0xDEAD;
        EXPECT_EQ(io->tell(io, &p), 0);
        return p;
    }
    std::vector<uint8_t> FileBytes(size_t from, size_t n) const {
        return std::vector<uint8_t>(bytes.begin() + long(from), bytes.begin() + long(from + n));
    }
    uint32_t start = 0;
    std::vector<uint8_t> bytes;
    std::unique_ptr<zt::Doc> doc;
};

// The info block is cut to the header and the colour table the header
// implies; the stream is that block followed by all the bits.
TEST_F(Special, InfoBlockCut) {
    struct Case {
        uint16_t bitCount;
        uint32_t clrUsed, cbBmi, infoLength;
    };
    const Case cases[] = {
        {8, 0, 2000, 1064}, {8, 0, 1064, 1064}, {8, 0, 1000, 1000}, {24, 0, 52, 40},
        {4, 3, 1000, 52},   {0, 0, 44, 44},     {0, 0, 100, 44},    {32, 7, 100, 68},
        {15, 0, 40, 40},
    };
    for (const Case& c : cases) {
        Bitmap b;
        b.bitCount = c.bitCount, b.clrUsed = c.clrUsed, b.cbBmi = c.cbBmi, b.cbBits = 30;
        Make(b);
        HostIo* io = Open();
        std::vector<uint8_t> want = FileBytes(start + 80, c.infoLength);
        const auto bits = FileBytes(start + 80 + c.cbBmi, 30);
        want.insert(want.end(), bits.begin(), bits.end());
        EXPECT_EQ(Read(io, 5000), want) << c.bitCount << " bits, " << c.clrUsed << " colours, cbBmi " << c.cbBmi;
        EXPECT_EQ(io->close(io), 0);
        doc.reset();
    }
}

TEST_F(Special, ReadsAcrossTheSegments) {
    Bitmap b;
    b.bitCount = 4, b.clrUsed = 3, b.cbBmi = 60, b.cbBits = 100;  // info 52 of 60
    Make(b);
    HostIo* io = Open();
    ASSERT_EQ(io->seek(io, 0, 42), 0);
    std::vector<uint8_t> want = FileBytes(start + 80 + 42, 10);
    const auto bits = FileBytes(start + 80 + 60, 90);
    want.insert(want.end(), bits.begin(), bits.end());
    EXPECT_EQ(Read(io, 100), want);
    EXPECT_EQ(Tell(io), 142u);
    EXPECT_EQ(Read(io, 100), FileBytes(start + 80 + 60 + 90, 10)) << "only the 10 bytes left";
    EXPECT_EQ(Read(io, 100).size(), 0u);
    EXPECT_EQ(io->close(io), 0);
}

TEST_F(Special, SeekRules) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 60;  // length 100
    Make(b);
    HostIo* io = Open();
    struct Step {
        uint32_t whence;
        int32_t offset;
        int32_t result;
        uint32_t position;
    };
    const Step steps[] = {
        {2, 0, 0, 100},  {1, -1, 0, 99},   {0, 0, 0, 0},    {1, -1, -8, 0},  {0, 100, 0, 100},
        {0, 101, -8, 100}, {0, -1, -8, 100}, {0, 30, 0, 30}, {1, 70, 0, 100}, {1, 1, -8, 100},
        {1, 0, 0, 100},  {2, 1, -8, 100},  {2, -100, 0, 0}, {2, -101, -8, 0}, {3, 50, 0, 0},
        {0x10000 + 1, 5, 0, 5}, {2, INT32_MIN, -8, 5}, {1, INT32_MIN, -8, 5}, {1, INT32_MAX, -8, 5},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(io->seek(io, s.whence, s.offset), s.result) << s.whence << " " << s.offset;
        EXPECT_EQ(Tell(io), s.position) << s.whence << " " << s.offset;
    }
    ASSERT_EQ(io->seek(io, 2, 0), 0);
    EXPECT_EQ(Read(io, 10).size(), 0u) << "nothing after the end";
    EXPECT_EQ(io->getInfo(io, ZORA_IO_INFO_LARGE_OFFSETS, 0), -7);
    EXPECT_EQ(io->getInfo(io, 0, 12345), -7);
    EXPECT_EQ(io->close(io), 0);
}

// The object has the host IO object's shape: five entries, slot 6 copied from
// the document's IO object, everything else null.
TEST_F(Special, ObjectSlots) {
    Make(Bitmap{});
    int marker = 0;
    doc->io->io.slot6 = &marker;
    HostIo* io = Open();
    void* const* slots = reinterpret_cast<void* const*>(io);
    EXPECT_EQ(slots[0], reinterpret_cast<void*>(&EmfSpecialClose));
    EXPECT_EQ(slots[1], reinterpret_cast<void*>(&EmfSpecialRead));
    EXPECT_EQ(slots[3], reinterpret_cast<void*>(&EmfSpecialSeek));
    EXPECT_EQ(slots[4], reinterpret_cast<void*>(&EmfSpecialTell));
    EXPECT_EQ(slots[5], reinterpret_cast<void*>(&EmfSpecialGetInfo));
    EXPECT_EQ(slots[6], &marker);
    for (int i : {2, 7, 8, 9, 10, 11}) EXPECT_EQ(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(io->close(io), 0);
}

TEST_F(Special, ObjectsOpenAtOnceReadTheirOwnSegments) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 50;
    Make(b);
    HostIo* one = Open();
    HostIo* two = Open();
    ASSERT_NE(one, two);
    ASSERT_EQ(two->seek(two, 0, 40), 0);
    const auto info = FileBytes(start + 80, 40), bits = FileBytes(start + 120, 50);
    EXPECT_EQ(Read(one, 20), std::vector<uint8_t>(info.begin(), info.begin() + 20));
    EXPECT_EQ(Read(two, 30), std::vector<uint8_t>(bits.begin(), bits.begin() + 30));
    std::vector<uint8_t> across(info.begin() + 20, info.end());
    across.insert(across.end(), bits.begin(), bits.begin() + 10);
    EXPECT_EQ(Read(one, 30), across);
    EXPECT_EQ(Read(two, 30), std::vector<uint8_t>(bits.begin() + 30, bits.end()));
    EXPECT_EQ(one->close(one), 0);
    EXPECT_EQ(two->close(two), 0);
}

// Bits the file does not hold arrive as 0xFF and count; the locator and
// header reads report missing bytes like any record read.
TEST_F(Special, BytesPastTheEndOfTheInput) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 50;
    Make(b, 20);
    HostIo* io = Open();
    auto got = Read(io, 200);
    ASSERT_EQ(got.size(), 90u);
    const size_t held = bytes.size() - (start + 80);
    ASSERT_LT(held, 90u);
    std::vector<uint8_t> want = FileBytes(start + 80, held);
    want.resize(90, 0xFF);
    EXPECT_EQ(got, want);
    EXPECT_EQ(Tell(io), 90u);
    EXPECT_EQ(io->close(io), 0);
    EXPECT_EQ(doc->InputFailures(), 0);

    void* obj = nullptr;
    ASSERT_EQ(VwDoSpecial(doc->stream, start, &obj, uint32_t(bytes.size()) - 6, 0, 0, doc->block), 0);
    EXPECT_GT(doc->InputFailures(), 0) << "the locator fields run past the end";
    EXPECT_EQ(EmfSpecialClose(obj), 0);
}

// A damaged record may declare far more bits than the file holds; the host
// gets 0xFF for them without a host read for every missing byte.
TEST_F(Special, DeclaredBitsFarPastTheEnd) {
    Bitmap b;
    b.cbBmi = 40, b.cbBits = 8;
    Make(b, 0, 0x7FFFFFF0);
    HostIo* io = Open();
    ASSERT_EQ(io->seek(io, 2, 0), 0);
    EXPECT_EQ(Tell(io), 40u + 0x7FFFFFF0u);
    ASSERT_EQ(io->seek(io, 0, 0), 0);
    const uint32_t readsBefore = doc->io->reads;
    std::vector<uint8_t> all;
    for (int i = 0; i < 64; ++i) {
        const auto chunk = Read(io, 4096);
        ASSERT_EQ(chunk.size(), 4096u);
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    EXPECT_LE(doc->io->reads - readsBefore, 64u + 2u) << "at most one host read per call";
    const size_t held = bytes.size() - (start + 80);
    std::vector<uint8_t> want = FileBytes(start + 80, held);
    want.resize(all.size(), 0xFF);
    EXPECT_EQ(all, want);
    EXPECT_EQ(io->close(io), 0);
}

TEST_F(Special, NoHostMemory) {
    Make(Bitmap{});
    for (void (*arm)(uint32_t) : {host::MemFailAlloc, host::MemFailLock}) {
        const uint32_t live = host::MemLiveHandles();
        void* obj = &obj;
        arm(1);
        EXPECT_EQ(VwDoSpecial(doc->stream, start, &obj, start + 48, 0, 0, doc->block), ZORA_NO_MEMORY);
        EXPECT_EQ(obj, &obj) << "nothing stored";
        EXPECT_EQ(host::MemLiveHandles(), live);
        host::MemFailAlloc(0);
        host::MemFailLock(0);
    }
    HostIo* io = Open();
    const uint32_t live = host::MemLiveHandles();
    EXPECT_EQ(io->close(io), 0);
    EXPECT_EQ(host::MemLiveHandles(), live - 1) << "close gives the object's memory back";
    EXPECT_TRUE(host::MemMisuse().empty());
}

}  // namespace
