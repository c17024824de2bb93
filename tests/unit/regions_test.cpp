// SPDX-License-Identifier: MIT
// regions_test.cpp: region fills and frames, flood fills and gradient fills,
// seen through the commands the host receives; and the bounds that keep
// rectangle, vertex and index counts within what the record holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"
#include "host.h"

namespace {

using zt::Hex32s;
using zt::Attr;
using zt::Draw;
using zt::Line;

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

std::string Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return Draw(GC_RECTANGLE, {l, t, r, b}); }
std::string Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Draw(GC_LINE_SEGMENT, {x1, y1, x2, y2});
}

// The pen and brush of section start: the device's BLACK_PEN and WHITE_BRUSH.
const std::string kStartPen = Attr(GA_PEN, {0, 0, 0, 0});
const std::string kStartBrush = Attr(GA_BRUSH, {0, 0xFFFFFF, 0});

struct Played {
    explicit Played(const Writer& w) : d(w.Bytes()) {
        d.Start();
        d.ReadAll();
    }
    // What the region and fill records send: commands, attributes, gradient
    // definitions and failures, in order.
    Lines Output() const {
        // The prefixes exclude one another, so a line is taken at most once. Break signals are
        // left out; tests that care about them ask LinesOf.
        Lines out;
        for (const auto& l : d.Lines()) {
            for (const char* p : {"SoDraw", "SoAttr", "SoFail", "SoGradientBegin", "SoProperty"}) {
                if (l.rfind(p, 0) == 0) out.push_back(l);
            }
        }
        return out;
    }
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
};

Writer Doc() {
    Writer w;
    w.Header();
    return w;
}

// The RGNDATA of a region record: the header with nCount, then the boxes.
Payload& RgnData(Payload& p, uint32_t count, const std::vector<ZoraBox>& boxes) {
    // The byte size comes from the boxes really written while nCount is the caller's, so a case
    // can claim more or fewer rectangles than the record holds.
    p.U32(32).U32(1).U32(count).U32(uint32_t(16 * boxes.size())).Box({0, 0, 0, 0});
    for (const ZoraBox& b : boxes) p.Box(b);
    return p;
}

// EMR_FILLRGN (with ihBrush), EMR_INVERTRGN or EMR_PAINTRGN.
Writer& Region(Writer& w, uint32_t type, const std::vector<ZoraBox>& boxes, uint32_t brush = 0) {
    Payload p;
    p.Box({0, 0, 0, 0}).U32(uint32_t(32 + 16 * boxes.size()));
    // Only the fill record has a brush field between the region size and the region data; writing
    // it for the others would shift their region by 4 bytes.
    if (type == emfw::EMR_FILLRGN) p.U32(brush);
    return w.Record(type, RgnData(p, uint32_t(boxes.size()), boxes));
}

Writer& FrameRegion(Writer& w, uint32_t brush, int32_t cx, int32_t cy, const std::vector<ZoraBox>& boxes,
                    uint32_t count) {
    Payload p;
    p.Box({0, 0, 0, 0}).U32(uint32_t(32 + 16 * boxes.size())).U32(brush).I32(cx).I32(cy);
    return w.Record(emfw::EMR_FRAMERGN, RgnData(p, count, boxes));
}

TEST(Regions, FillWithStockBrush) {
    Writer w = Doc();
    Region(w, emfw::EMR_FILLRGN, {{0, 0, 4, 4}, {5, 5, 9, 9}}, 0x80000004).Eof();
    Played r(w);
    // The brush sent after the rectangles is black again, not the white one of section start,
    // because the fill leaves its brush selected. Only the pen returns to its starting value.
    EXPECT_EQ(r.Output(), (Lines{Attr(GA_BRUSH, {0, 0, 0}), Attr(GA_PEN, {0, 1, 1, 0}), Rect(0, 0, 4, 4),
                                 Rect(5, 5, 9, 9), Attr(GA_BRUSH, {0, 0, 0}), kStartPen}));
    // The break is offered once for the record, not once per rectangle.
    EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 1u);
}

TEST(Regions, FillSelectsTheBrushByHandleAndKeepsIt) {
    Writer w = Doc();
    w.CreateBrush(1, 0, 0x00123456);
    Region(w, emfw::EMR_FILLRGN, {{1, 2, 3, 4}}, 1).Eof();
    Played r(w);
    EXPECT_EQ(r.Output(), (Lines{Attr(GA_BRUSH, {0, 0x123456, 0}), Attr(GA_PEN, {0, 1, 1, 0x123456}),
                                 Rect(1, 2, 3, 4), Attr(GA_BRUSH, {0, 0x123456, 0}), kStartPen}));
    EXPECT_EQ(r.State().brush.color, 0x123456u);
}

TEST(Regions, InvertSendsTheComplementedBrushAndThenTheBrushItself) {
    Writer w = Doc();
    w.CreateBrush(1, 0, 0x00102030).SelectObject(1);
    Region(w, emfw::EMR_INVERTRGN, {{0, 0, 1, 1}}).Eof();
    Played r(w);
    const Lines out = r.Output();
    // Selecting the brush sends commands of its own, so only the last four lines are compared.
    const Lines tail(out.end() - 4, out.end());
    // 0x102030 complemented over its 24 colour bits is 0xEFDFCF, with the high byte left 0. The
    // complement is only sent: the state checked below must still hold the brush's own colour.
    EXPECT_EQ(tail, (Lines{Attr(GA_BRUSH, {0, 0x00EFDFCF, 0}), Rect(0, 0, 1, 1), Attr(GA_BRUSH, {0, 0x00102030, 0}),
                           kStartPen}));
    EXPECT_EQ(r.State().brush.color, 0x00102030u);
}

TEST(Regions, PaintUsesTheCurrentBrushColourForItsPen) {
    Writer w = Doc();
    w.CreateBrush(1, 2, 0x00ABCDEF, 3).SelectObject(1);
    Region(w, emfw::EMR_PAINTRGN, {{0, 0, 1, 1}}).Eof();
    Played r(w);
    const Lines out = r.Output();
    const Lines tail(out.end() - 4, out.end());
    // The pen takes the brush's colour even though the brush is hatched, unlike a frame, which
    // takes the text colour in that case. The brush then goes out again with its style and hatch.
    EXPECT_EQ(tail, (Lines{Attr(GA_PEN, {0, 1, 1, 0x00ABCDEF}), Rect(0, 0, 1, 1), Attr(GA_BRUSH, {2, 0x00ABCDEF, 3}),
                           kStartPen}));
}

TEST(Regions, FrameJoinsConsecutiveRectangles) {
    struct Case {
        const char* what;
        std::vector<ZoraBox> boxes;
        uint32_t count;
        Lines segments;
    };
    // A frame draws the first top edge, joins neighbours, then draws the last bottom edge. From
    // {0,0,10,5} to {2,5,8,9} the left join runs between the top left corners, (0,0) to (2,5), and
    // the right join between the bottom right corners, (10,5) to (8,9). One rectangle alone gets
    // no sides. Of nCount only the low 16 bits matter: 0x10001 is 1, so the second rectangle is
    // not drawn.
    const Case cases[] = {
        {"one rectangle", {{0, 0, 10, 5}}, 1, {Segment(0, 0, 10, 0), Segment(0, 5, 10, 5)}},
        {"the first rectangle is read whatever nCount says", {{0, 0, 10, 5}}, 0,
         {Segment(0, 0, 10, 0), Segment(0, 5, 10, 5)}},
        {"three rectangles",
         {{0, 0, 10, 5}, {2, 5, 8, 9}, {1, 9, 4, 12}},
         3,
         {Segment(0, 0, 10, 0), Segment(0, 0, 2, 5), Segment(10, 5, 8, 9), Segment(2, 5, 1, 9), Segment(8, 9, 4, 12),
          Segment(1, 12, 4, 12)}},
        {"nCount counts modulo 65536", {{0, 0, 10, 5}, {2, 5, 8, 9}}, 0x10001,
         {Segment(0, 0, 10, 0), Segment(0, 5, 10, 5)}},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        FrameRegion(w, 0x80000004, 2, 3, c.boxes, c.count).Eof();
        Played r(w);
        // The frame's width 2 and height 3 become the pen's two sizes. Unlike the fill, a frame
        // sends no brush afterwards, only the starting pen.
        Lines expected = {Attr(GA_BRUSH, {0, 0, 0}), Attr(GA_PEN, {0, 2, 3, 0})};
        expected.insert(expected.end(), c.segments.begin(), c.segments.end());
        expected.push_back(kStartPen);
        EXPECT_EQ(r.Output(), expected) << c.what;
    }
}

TEST(Regions, FrameWithAHatchedBrushTakesTheTextColour) {
    Writer w = Doc();
    w.SetTextColor(0x00445566).CreateBrush(1, 2, 0x00FF0000, 1);
    FrameRegion(w, 1, 1, 1, {{0, 0, 1, 1}}, 1).Eof();
    Played r(w);
    // The first pen command is the frame's own; a later one puts the starting pen back.
    EXPECT_EQ(r.d.LinesOf("SoAttr 257").front(), Attr(GA_PEN, {0, 1, 1, 0x00445566}));
}

// Counts beyond the record's rectangles are reported once and cut to them;
// a record running past the data stops at the rectangle that found it
// missing, which is reported as all -1 and still sent.
TEST(Regions, RectangleCountsStayWithinTheRecordAndTheData) {
    auto fill = [](uint32_t count, int boxes) {
        Payload p;
        // The region size is written as 0 here, yet the rectangles are still expected: the limit
        // must come from the record's size, not from this field.
        p.Box({0, 0, 0, 0}).U32(0).U32(0x80000004);
        std::vector<ZoraBox> b(static_cast<size_t>(boxes), ZoraBox{1, 2, 3, 4});
        return RgnData(p, count, b);
    };
    struct Case {
        const char* what;
        uint32_t count;
        int boxes;
        int rectangles;
        int failures;
    };
    // The count is reduced to 16 bits before it is compared with the record. So 0xFFFFFFFF becomes
    // 65535, is cut to the 2 rectangles held and reported once, while 0x10001 becomes 1, which
    // fits and is not reported.
    const Case cases[] = {
        {"nCount 65535 in a record of one rectangle", 0xFFFF, 1, 1, 1},
        {"nCount 0xFFFFFFFF", 0xFFFFFFFF, 2, 2, 1},
        {"nCount 65537 is 1", 0x10001, 2, 1, 0},
        {"nCount 0", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.Record(emfw::EMR_FILLRGN, fill(c.count, c.boxes)).Eof();
        Played r(w);
        EXPECT_EQ(int(r.d.LinesOf("SoDraw 777").size()), c.rectangles) << c.what;
        EXPECT_EQ(r.d.InputFailures(), c.failures) << c.what;
        EXPECT_TRUE(r.d.ended) << c.what;
    }

    // The last record claims room for its 60 rectangles; the data holds one.
    Writer w = Doc();
    // The 64 bytes are the record header (8), bounds (16), region size (4), brush (4) and region
    // header (32). All 60 rectangles therefore fit the claimed size, and only the end of the data
    // can stop the loop.
    w.RecordSized(emfw::EMR_FILLRGN, 64 + 16 * 60, fill(60, 1));
    Played r(w);
    const Lines out = r.Output();
    const Lines rects = r.d.LinesOf("SoDraw 777");
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1], Rect(-1, -1, -1, -1));
    const auto last = std::find(out.begin(), out.end(), rects[1]);
    // The second rectangle has no data at all, so its 16 bytes are reported one by one and the
    // rectangle once more, all before it is sent.
    EXPECT_EQ(std::count(out.begin(), last, "SoFail 9"), 16 + 1) << "each missing byte, then the rectangle of -1";
    EXPECT_EQ(std::count(last, out.end(), Rect(1, 2, 3, 4)), 0) << "no rectangle after the data ended";
}

TEST(Fills, FloodFillSendsPointAndColour) {
    Writer w = Doc();
    w.Record(emfw::EMR_EXTFLOODFILL, {7, 8, 0x02123456, 1}).Eof();
    Played r(w);
    // The colour goes out unchanged, high byte 0x02 included, and the record's last field is not
    // sent.
    EXPECT_EQ(r.Output(), (Lines{Draw(GC_FLOOD_FILL, {7, 8, 0x02123456})}));
    EXPECT_TRUE(r.d.LinesOf("SoSignalBreak 10").empty());
}

struct Vertex {
    int32_t x, y;
    uint16_t red, green, blue;
};

// The value ~0u for nVer or nTri means the real count of the list, so it cannot be used as a
// claimed count; cases that want a huge one pass 0xFFFFFFFE.
Payload Gradient(uint32_t mode, const std::vector<Vertex>& v, const std::vector<std::vector<uint32_t>>& sets,
                 uint32_t nVer = ~0u, uint32_t nTri = ~0u) {
    Payload p;
    p.Box({0, 0, 0, 0}).U32(nVer == ~0u ? uint32_t(v.size()) : nVer);
    p.U32(nTri == ~0u ? uint32_t(sets.size()) : nTri).U32(mode);
    // A vertex takes 16 bytes: two 32-bit coordinates and four 16-bit channels, the last of them
    // fixed at 0xFFFF.
    for (const Vertex& x : v) p.I32(x.x).I32(x.y).U16(x.red).U16(x.green).U16(x.blue).U16(0xFFFF);
    for (const auto& s : sets)
        for (uint32_t i : s) p.U32(i);
    return p;
}

// The high byte of a channel is what reaches the host. Vertex 0 becomes 0x0080FF (33023), vertex 1
// 0x563412 (5649426) and vertex 2 0xFF0000 (16711680).
const std::vector<Vertex> kVertices = {{0, 0, 0xFF00, 0x8000, 0x0000}, {10, 20, 0x1200, 0x3400, 0x5600},
                                       {5, 30, 0, 0, 0xFFFF}};

std::string GradientBegin(int32_t angle) { return "SoGradientBegin 178 " + Hex32s({0, 0, 0, angle, 0}); }

TEST(Fills, RectangleGradientsAreDefinedAndDrawn) {
    for (const auto& [mode, angle] : {std::pair{0u, 180}, std::pair{1u, 270}}) {
        Writer w = Doc();
        w.Record(emfw::EMR_GRADIENTFILL, Gradient(mode, kVertices, {{0, 1}, {1, 2}})).Eof();
        Played r(w);
        // An index pair makes its own gradient, and the brush names it by number, 1 and then 2.
        // The second rectangle keeps its corners in vertex order, so its left, 10, stays greater
        // than its right, 5. The mode changes nothing but the angle.
        EXPECT_EQ(r.Output(),
                  (Lines{GradientBegin(angle), "SoProperty 179 0 33023 0", "SoProperty 179 100 5649426 0",
                         "SoProperty 180 0 0 0", Attr(GA_BRUSH, {6, 0, 1, 0}), Rect(0, 0, 10, 20),
                         GradientBegin(angle), "SoProperty 179 0 5649426 0", "SoProperty 179 100 16711680 0",
                         "SoProperty 180 0 0 0", Attr(GA_BRUSH, {6, 0, 2, 0}), Rect(10, 20, 5, 30),
                         kStartBrush}))
            << mode;
    }
}

TEST(Fills, TrianglesAreFilledWithTheFirstVertexColour) {
    Writer w = Doc();
    // With three vertices the valid indexes are 0 to 2. The bad set stands in the middle to show
    // that the one after it is still drawn, in the colour of vertex 1, its first.
    w.Record(emfw::EMR_GRADIENTFILL, Gradient(2, kVertices, {{0, 1, 2}, {2, 3, 0}, {1, 2, 0}})).Eof();
    Played r(w);
    EXPECT_EQ(r.Output(),
              (Lines{Attr(GA_BRUSH, {0, 0x000080FF, -1, 0}), Draw(GC_POLY_BEGIN, {2, 3}),
                     Draw(GC_POLY_POINTS, {0, 0, 10, 20, 5, 30}), Draw(GC_POLY_END),
                     Attr(GA_BRUSH, {0, 0x00563412, -1, 0}), Draw(GC_POLY_BEGIN, {2, 3}),
                     Draw(GC_POLY_POINTS, {10, 20, 5, 30, 0, 0}), Draw(GC_POLY_END), kStartBrush}))
        << "the set naming vertex 3 is passed over";
}

TEST(Fills, GradientsThatCannotBeDrawnSendNothing) {
    struct Case {
        const char* what;
        Payload payload;
        uint32_t sizeField;  // 0: the record's own size
    };
    // 0x10000001 vertices of 16 bytes come to 0x100000010, which wraps to 16 in 32 bits and would
    // look like a single vertex. Six vertices need 96 bytes where the record has 56 left. In the
    // last case 0x01000000 vertices do fit the claimed record size, so the real end of the data
    // has to refuse them.
    const Case cases[] = {
        {"ulMode 3", Gradient(3, kVertices, {{0, 1}}), 0},
        {"no vertices", Gradient(0, {}, {{0, 1}}), 0},
        {"nVer x 16 beyond 32 bits", Gradient(0, kVertices, {{0, 1}}, 0x10000001), 0},
        {"more vertices than the record holds", Gradient(0, kVertices, {{0, 1}}, 6), 0},
        {"more vertices than the data holds", Gradient(0, kVertices, {{0, 1}}, 0x01000000), 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        if (c.sizeField == 0) {
            w.Record(emfw::EMR_GRADIENTFILL, c.payload);
        } else {
            w.RecordSized(emfw::EMR_GRADIENTFILL, c.sizeField, c.payload);
        }
        // Reset before the document is opened, so the count below covers opening and reading. Two
        // allocations then mean that no vertex memory was asked for.
        host::MemReset();
        Played r(w);
        EXPECT_TRUE(r.d.LinesOf("SoDraw").empty() && r.d.LinesOf("SoAttr").empty() &&
                    r.d.LinesOf("SoGradientBegin").empty())
            << c.what;
        EXPECT_EQ(host::MemAllocCalls(), 2u) << c.what << ": only the block and the object table";
    }
}

TEST(Fills, IndexSetsBeyondTheRecordAreReportedAndCut) {
    Writer w = Doc();
    // The record has room for one set of three indexes, so the claimed count is cut to 1 and
    // reported once.
    w.Record(emfw::EMR_GRADIENTFILL, Gradient(2, kVertices, {{0, 1, 2}}, ~0u, 0xFFFFFFFE)).Eof();
    Played r(w);
    EXPECT_EQ(r.d.LinesOf("SoDraw 775").size(), 1u);
    EXPECT_EQ(r.d.InputFailures(), 1);
    EXPECT_TRUE(r.d.ended);
}

TEST(Fills, VertexMemoryFailureSkipsTheRecordAndLeaksNothing) {
    Writer w = Doc();
    w.Record(emfw::EMR_GRADIENTFILL, Gradient(0, kVertices, {{0, 1}})).Rectangle({1, 1, 2, 2}).Eof();
    for (host::FaultSite plan : {host::FaultSite::kAlloc, host::FaultSite::kLock}) {
        host::MemReset();
        {
            zt::Doc d(w.Bytes());
            d.Start();
            // Taken after Start, this is what the open document itself holds; reading must come
            // back to it even when the vertex memory fails.
            const uint32_t live = host::MemLiveHandles();
            host::FaultArm({plan, 1, false});
            d.ReadAll();
            EXPECT_TRUE(d.LinesOf("SoGradientBegin").empty());
            EXPECT_EQ(d.LinesOf("SoDraw 777").size(), 1u) << "reading goes on";
            // Running out of memory is not a fault of the input and must not be reported as one.
            EXPECT_EQ(d.InputFailures(), 0);
            EXPECT_EQ(host::MemLiveHandles(), live);
        }
        EXPECT_EQ(host::MemLiveHandles(), 0u);
        EXPECT_TRUE(host::MemMisuse().empty());
        host::FaultDisarmAll();
    }
}

// Whatever the counts and the size field say, a tiny file ends quickly,
// gives back all its working memory and leaves the host's memory consistent.
TEST(Bounds, ExtremeCountsStayCheap) {
    // The values sit at the edges of 16 and 32 bits: 0x10000, for example, is 0 once a region
    // count is cut to 16 bits.
    const uint32_t counts[] = {0, 1, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
    const std::function<Payload(uint32_t)> records[] = {
        [](uint32_t n) {
            Payload p;
            p.Box({0, 0, 0, 0}).U32(0).U32(0x80000004);
            return RgnData(p, n, {{1, 2, 3, 4}});
        },
        [](uint32_t n) {
            Payload p;
            p.Box({0, 0, 0, 0}).U32(0).U32(0x80000004).U32(1).U32(1);
            return RgnData(p, n, {{1, 2, 3, 4}});
        },
        [](uint32_t n) { return Gradient(0, kVertices, {{0, 1}}, n); },
        [](uint32_t n) { return Gradient(2, kVertices, {{0, 1, 2}}, ~0u, n == ~0u ? 0xFFFFFFFE : n); },
    };
    // Matched with the builders above by position, so the two arrays must keep the same order and
    // length.
    const uint32_t types[] = {emfw::EMR_FILLRGN, emfw::EMR_FRAMERGN, emfw::EMR_GRADIENTFILL, emfw::EMR_GRADIENTFILL};
    for (size_t k = 0; k < std::size(records); ++k) {
        for (const uint32_t n : counts) {
            // Here 0 stands for the record's true size. 0xFFFFFFF0 is negative when taken as a
            // signed 32-bit number, and 0x7FFFFFF0 is close to the largest positive one.
            for (const uint32_t sizeField : {0u, 0xFFFFFFF0u, 0x7FFFFFF0u}) {
                Writer w = Doc();
                if (sizeField == 0) {
                    w.Record(types[k], records[k](n)).Eof();
                } else {
                    w.RecordSized(types[k], sizeField, records[k](n));
                }
                host::MemReset();
                {
                    zt::Doc d(w.Bytes());
                    d.Start();
                    const uint32_t live = host::MemLiveHandles();
                    d.ReadAll();
                    EXPECT_EQ(d.lastRead, 0);
                    // The limit is far below the 65535 rectangles a count can claim, so a loop
                    // that followed the claim would exceed it.
                    EXPECT_LE(d.rec.calls.size(), 200u) << types[k] << " " << n << " " << sizeField;
                    // Room for the block, the object table and one vertex buffer.
                    EXPECT_LE(host::MemAllocCalls(), 3u);
                    // Compared while the document is still open, so working memory must be given
                    // back by the read itself and not only on closing.
                    EXPECT_EQ(host::MemLiveHandles(), live);
                }
                EXPECT_TRUE(host::MemMisuse().empty());
            }
        }
    }
}

}  // namespace
