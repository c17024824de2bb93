// SPDX-License-Identifier: MIT
// shapes_test.cpp: EMR_POLYDRAW, move-to, line-to, set-pixel and the shapes,
// seen through the drawing commands; and the bounds that keep any count in
// the file cheap.
#include <gtest/gtest.h>

#include "lines_fixture.h"

namespace {

using namespace zt_lines;

// Writes the bounds box, the point count, the points and then one type byte per point. The count
// comes from pts alone, so a caller must pass types of the same length. The narrow form casts to
// int16_t, so coordinates have to fit in 16 bits for both widths to describe the same figure.
Writer& PolyDraw(Writer& w, bool wide, const std::vector<ZoraPoint>& pts, const std::vector<uint8_t>& types) {
    Payload p;
    p.Box({0, 0, 0, 0}).U32(uint32_t(pts.size()));
    for (const auto& q : pts) {
        if (wide) p.Point(q.x, q.y); else p.Point16(int16_t(q.x), int16_t(q.y));
    }
    p.Bytes(types);
    return w.Record(wide ? emfw::EMR_POLYDRAW : emfw::EMR_POLYDRAW16, p.Data());
}

// Each case is played once with 32-bit and once with 16-bit points, and both must give the same
// commands, failure count and position.
TEST(Figures, PolyDrawSteps) {
    struct Case {
        const char* what;
        std::vector<uint8_t> types;
        Lines draws;
        int failures;
        ZoraPoint position;
    };
    const std::vector<ZoraPoint> pts = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // A type byte is 6 for a move, 2 for a line and 4 for a Bezier point, plus 1 to close the
    // figure after that point. In the second case, the move takes point 1 and the Bezier takes
    // points 2 to 4, whose last type, 5, adds the close; the position stays at {1, 1}. In the
    // third case, 9 and 0 are both unknown, which makes two failures and leaves only the move and
    // the line to {3, 3}.
    const Case cases[] = {
        {"move, line, line with close",
         {6, 2, 3, 2},
         {Draw(GC_MOVE_TO, {1, 1}), Draw(GC_LINE_TO, {2, 2}), Draw(GC_LINE_TO, {3, 3}), Draw(GC_CLOSE_FIGURE),
          Draw(GC_LINE_TO, {4, 4})},
         0,
         {4, 4}},
        {"a Bezier step is reported and drawn from three points",
         {6, 4, 4, 5},
         {Draw(GC_MOVE_TO, {1, 1}), Draw(GC_POLY_BEGIN, {9, 3}), Draw(GC_POLY_POINTS, {2, 2, 3, 3, 4, 4}),
          Draw(GC_POLY_END), Draw(GC_CLOSE_FIGURE)},
         1,
         {1, 1}},
        {"an unknown type byte is reported and passed over",
         {6, 9, 2, 0},
         {Draw(GC_MOVE_TO, {1, 1}), Draw(GC_LINE_TO, {3, 3})},
         2,
         {3, 3}},
        {"a Bezier with fewer than three points left draws nothing",
         {2, 2, 4, 4},
         {Draw(GC_LINE_TO, {1, 1}), Draw(GC_LINE_TO, {2, 2})},
         1,
         {2, 2}},
    };
    for (const bool wide : {true, false}) {
        for (const Case& c : cases) {
            host::MemReset();
            Writer w = Doc();
            PolyDraw(w, wide, pts, c.types).Eof();
            Played r(w);
            EXPECT_EQ(r.Draws(), c.draws) << c.what;
            EXPECT_EQ(r.d.InputFailures(), c.failures) << c.what;
            // Every point in pts has equal x and y, so comparing x is enough to tell which point
            // became the position.
            EXPECT_EQ(r.State().r.currentPos.x, c.position.x) << c.what;
            // The baseline is the handle count after start, so anything the record allocated for
            // its points or types must be released by the end of playback.
            EXPECT_EQ(zora_host_live_handles(), r.liveAfterStart) << c.what << ": working memory given back";
            EXPECT_TRUE(zt::ClosesClean(r.d)) << c.what;
        }
    }
}

TEST(Figures, PolyDrawCountsAndMemory) {
    {
        // cptl 40000 is negative as a 16-bit count: nothing, still a break.
        Writer w = Doc();
        // Only the count follows the box, with no points or types behind it. As a signed 16-bit
        // value 40000 becomes 40000 - 65536 = -25536.
        w.Record(emfw::EMR_POLYDRAW, Payload().Box({0, 0, 0, 0}).U32(40000).Data()).Eof();
        Played r(w);
        EXPECT_TRUE(r.Draws().empty());
        EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 1u);
    }
    // The record makes two allocations, first for the points and then for the types; failing each
    // in turn shows that the second failure also releases the first block.
    for (const auto& [what, nth] : {std::pair<const char*, uint32_t>{"points", 1}, {"types", 2}}) {
        host::MemReset();
        Writer w = Doc();
        PolyDraw(w, true, {{1, 1}}, {6}).Eof();
        zt::Doc d(w.Bytes());
        d.Start();
        // Armed after Start, so that nth counts the record's own allocations and not those made
        // while opening the document.
        host::FaultArm({host::FaultSite::kAlloc, nth, false});
        EXPECT_EQ(d.Read(), ZORA_NO_MEMORY) << what;
        EXPECT_EQ(d.LinesOf("SoFail 461").size(), 1u) << what;
        EXPECT_EQ(d.ResumeOffset(), 0u) << what << ": the resume offset is not moved";
        host::FaultDisarmAll();
        d.Close();
        EXPECT_EQ(host::MemLiveHandles(), 1u) << what;
        EXPECT_TRUE(host::MemMisuse().empty()) << what;
    }
}

TEST(Figures, MoveLineAndPixel) {
    Writer w = Doc();
    // The pixel colour has 1 in its top byte, which in a Windows COLORREF marks a palette index,
    // here 3. The draw command is expected to carry the resolved colour 0x030303, not the value as
    // read.
    w.MoveTo(5, 6).LineTo(7, 8).Record(emfw::EMR_SETPIXELV, {1, 2, 0x01000003}).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(),
              (Lines{Draw(GC_MOVE_TO, {5, 6}), Draw(GC_LINE_TO, {7, 8}), Draw(GC_SET_PIXEL, {1, 2, 0x030303})}));
    // The pixel at {1, 2} comes after the line, so an x of 7 shows that setting a pixel leaves the
    // current position alone.
    EXPECT_EQ(r.State().r.currentPos.x, 7);
    // One break signal for each of the three drawing records.
    EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 3u);
}

TEST(Shapes, OneCommandEach) {
    struct Case {
        uint32_t type;
        std::vector<uint32_t> payload;
        std::string draw;
    };
    const Case cases[] = {
        {emfw::EMR_ELLIPSE, {1, 2, 3, 4}, Draw(GC_ELLIPSE, {1, 2, 3, 4})},
        {emfw::EMR_RECTANGLE, {5, 1, 3, 4}, Draw(GC_RECTANGLE, {5, 1, 3, 4})},  // unsorted, as read
        {emfw::EMR_ROUNDRECT, {1, 2, 3, 4, 5, 6}, Draw(GC_ROUND_RECT, {1, 2, 3, 4, 5, 6})},
        {emfw::EMR_ARC, {1, 2, 3, 4, 5, 6, 7, 8}, Draw(GC_ARC, {1, 2, 3, 4, 5, 6, 7, 8})},
        {emfw::EMR_CHORD, {1, 2, 3, 4, 5, 6, 7, 8}, Draw(GC_CHORD, {1, 2, 3, 4, 5, 6, 7, 8})},
        {emfw::EMR_PIE, {1, 2, 3, 4, 5, 6, 7, 8}, Draw(GC_PIE, {1, 2, 3, 4, 5, 6, 7, 8})},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        // Copies the 32-bit words as they lie in memory, which matches the file's little-endian
        // layout only on a little-endian machine.
        w.Record(c.type, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(c.payload.data()),
                                              reinterpret_cast<const uint8_t*>(c.payload.data() + c.payload.size())))
            .Eof();
        Played r(w);
        EXPECT_EQ(r.Draws(), (Lines{c.draw})) << c.type;
        EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 1u) << c.type;
    }
}

// The first arc is drawn under the starting direction and the second, with the same operands,
// after direction 2 is set. The command changes from 768 to 799, so the direction is carried by
// the command code, while the size stays at 32, eight 32-bit operands.
TEST(Shapes, ArcDirection) {
    Writer w = Doc();
    const std::initializer_list<uint32_t> box = {1, 2, 3, 4, 5, 6, 7, 8};
    w.Record(emfw::EMR_ARC, box).Record(emfw::EMR_SETARCDIRECTION, {2});
    w.Record(emfw::EMR_ARC, box).Record(emfw::EMR_CHORD, box).Record(emfw::EMR_PIE, box).Eof();
    Played r(w);
    EXPECT_EQ(Shape(r.Draws()), (Lines{"768 32", "799 32", "769 32", "774 32"}));
}

TEST(Shapes, ArcToMovesThePosition) {
    Writer w = Doc();
    w.Record(emfw::EMR_ARCTO, {0, 0, 10, 10, 1, 2, 5, 6}).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(), (Lines{Draw(GC_ARC, {0, 0, 10, 10, 1, 2, 5, 6})}));
    // The last pair of the payload, {5, 6}, becomes the current position, and the host is told of
    // it as an attribute as well as the state being updated.
    EXPECT_EQ(r.d.LinesOf("SoAttr 791"), (Lines{zt::Attr(GA_CURRENT_POSITION, {5, 6})}));
    EXPECT_EQ(r.State().r.currentPos.y, 6);
}

TEST(Shapes, AngleArc) {
    struct Case {
        int32_t x, y;
        uint32_t r;
        float start, sweep;
        uint32_t direction;
        std::string draw;
    };
    // The box is centre minus and plus radius, and the angles are start and start plus sweep in
    // tenths of a degree, with fractions dropped first. In the first case 100 - 20 = 80 and 100 +
    // 20 = 120; 45.7 gives 450, and 45 - 90 = -45 gives -450. In the last case, INT32_MIN minus or
    // plus 0x80000000 wraps to 0, and 70000 keeps 70000 - 65536 = 4464 degrees, giving 44640.
    const Case cases[] = {
        {100, 50, 20, 45.7f, -90.2f, 1, Draw(GC_ARC_ANGLES, {80, 30, 120, 70, 450, -450})},
        {7, 8, 0, 0, 360, 2, Draw(GC_ARC_ANGLES_CLOCKWISE, {7, 8, 7, 8, 0, 3600})},
        {INT32_MIN, 0, 0x80000000u, 70000.0f, 0, 1,  // wraps; only 16 bits of degrees count
         Draw(GC_ARC_ANGLES, {0, INT32_MIN, 0, INT32_MIN, int32_t(int16_t(70000)) * 10, int32_t(int16_t(70000)) * 10})},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.Record(emfw::EMR_SETARCDIRECTION, {c.direction});
        w.Record(emfw::EMR_ANGLEARC, Payload().I32(c.x).I32(c.y).U32(c.r).F32(c.start).F32(c.sweep).Data()).Eof();
        Played r(w);
        EXPECT_EQ(r.Draws(), (Lines{c.draw})) << c.x;
    }
}

// Any count in a tiny file: each record ends quickly, with a bounded number
// of reports and a few kilobytes of host memory at most.
TEST(Figures, ExtremeCountsStayCheap) {
    // Values on both sides of the 16-bit limit, then the largest signed 32-bit value and one that
    // is -1 when read as signed.
    const uint32_t counts[] = {0, 1, 65535, 65536, 0x7FFFFFFF, 0xFFFFFFFF};
    // The poly record types: 2 to 8 and 56 hold 32-bit points, 85 to 92 their 16-bit forms.
    const uint32_t types[] = {2, 3, 4, 5, 6, 7, 8, 56, 85, 86, 87, 88, 89, 90, 91, 92};
    for (const uint32_t type : types) {
        for (const uint32_t a : counts) {
            for (const uint32_t b : counts) {
                for (const uint32_t size : {40u, 0x7FFFFFF0u}) {
                    // bounds, then two counts (cptl, or nPolys and cptl), then a few
                    // bytes; the size field may claim far more than the file has.
                    Payload p;
                    p.Box({0, 0, 0, 0}).U32(a).U32(b).U32(b).U32(3).Point(1, 1);
                    Writer w = Doc();
                    // No end record follows, so playback also has to cope with the input running
                    // out after this one record.
                    w.RecordSized(type, size, p.Data());
                    // Resets the host's memory figures before the document exists, so the peak
                    // checked below belongs to this one combination.
                    host::MemReset();
                    zt::Doc d(w.Bytes());
                    d.Start();
                    d.ReadAll(10);
                    // The limits are the same for every count, so a loop that ran as often as a
                    // count of 65535 or more asks, making a host call each time, would exceed
                    // them.
                    EXPECT_LT(d.rec.calls.size(), 2000u) << type << " " << a << " " << b << " " << size;
                    EXPECT_LE(d.InputFailures(), 40) << type << " " << a << " " << b << " " << size;
                    // The block, the object table and at most a few kilobytes more.
                    EXPECT_LT(host::MemPeakBytes(), sizeof(ProcBlock) + 64 + 4096u) << type << " " << a << " " << b;
                }
            }
        }
    }
}

}  // namespace
