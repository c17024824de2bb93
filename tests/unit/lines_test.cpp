// lines_test.cpp: point-list figures, multi-figure records, EMR_POLYDRAW,
// move-to, line-to, set-pixel and the shapes, seen through the drawing
// commands; and the bounds that keep any count in the file cheap.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace {

using zt::Draw;

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

std::vector<ZoraPoint> Points(int n) {
    std::vector<ZoraPoint> p;
    for (int i = 0; i < n; ++i) p.push_back({i, -i});
    return p;
}

struct Played {
    explicit Played(const Writer& w) : d(w.Bytes()) {
        d.Start();
        d.ReadAll();
    }
    Lines Draws() const { return d.LinesOf("SoDraw"); }
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
};

Writer Doc() {
    Writer w;
    w.Header();
    return w;
}

// Only the sizes of the commands: "775 8", "787 1024", ...
Lines Shape(const Lines& draws) {
    Lines out;
    for (const auto& l : draws) {
        const auto a = l.find(' '), b = l.find(' ', a + 1), c = l.find(' ', b + 1);
        out.push_back(l.substr(a + 1, c - a - 1));
    }
    return out;
}

TEST(Figures, RunsOfAtMost128Points) {
    struct Case {
        int points;
        bool wide;
        Lines shape;
    };
    const Case cases[] = {
        {0, true, {"775 8", "776 0"}},
        {3, true, {"775 8", "787 24", "776 0"}},
        {128, true, {"775 8", "787 1024", "776 0"}},
        {129, true, {"775 8", "787 1024", "787 8", "776 0"}},
        {130, false, {"775 8", "787 1024", "787 16", "776 0"}},
        {300, false, {"775 8", "787 1024", "787 1024", "787 352", "776 0"}},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        if (c.wide) w.Polyline(Points(c.points)); else w.Polyline16(Points(c.points));
        w.Eof();
        Played r(w);
        EXPECT_EQ(Shape(r.Draws()), c.shape) << c.points << " points";
        EXPECT_EQ(r.Draws()[0], Draw(GC_POLY_BEGIN, {1, c.points}));
        EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 1u);
    }
}

TEST(Figures, KindsAndTheCurrentPosition) {
    struct Case {
        uint32_t type;
        int32_t kind;
        bool moves;
    };
    const Case cases[] = {
        {emfw::EMR_POLYBEZIER, 3, false},      {emfw::EMR_POLYGON, 2, false},
        {emfw::EMR_POLYLINE, 1, false},        {emfw::EMR_POLYBEZIERTO, 9, true},
        {emfw::EMR_POLYLINETO, 7, true},       {emfw::EMR_POLYBEZIER16, 3, false},
        {emfw::EMR_POLYGON16, 2, false},       {emfw::EMR_POLYLINE16, 1, false},
        {emfw::EMR_POLYBEZIERTO16, 9, true},   {emfw::EMR_POLYLINETO16, 7, true},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        const std::vector<ZoraPoint> pts = {{1, 2}, {3, 4}, {5, 6}};
        if (c.type < 80) w.Poly(c.type, pts); else w.Poly16(c.type, pts);
        w.Eof();
        Played r(w);
        EXPECT_EQ(r.Draws(), (Lines{Draw(GC_POLY_BEGIN, {c.kind, 3}), Draw(GC_POLY_POINTS, {1, 2, 3, 4, 5, 6}),
                                    Draw(GC_POLY_END)}))
            << c.type;
        const ZoraPoint cp = r.State().r.currentPos;
        EXPECT_EQ(cp.x, c.moves ? 5 : 0) << c.type;
        EXPECT_EQ(cp.y, c.moves ? 6 : 0) << c.type;
    }
}

// Figures from the current position leave it at their last point, also
// when the points end a full run exactly and when they lie across buffers.
TEST(Figures, LongFiguresFromTheCurrentPosition) {
    for (const int n : {127, 128, 256, 300}) {
        for (const uint32_t kb : {1u, 64u}) {
            Writer w = Doc();
            w.GdiComment(900);  // the points start near the end of a 1 KB buffer
            w.Poly(emfw::EMR_POLYLINETO, Points(n)).Poly16(emfw::EMR_POLYBEZIERTO16, Points(n)).Eof();
            host::OptSetBufferKb(kb);
            Played r(w);
            host::OptSetBufferKb(std::nullopt);
            const ZoraPoint cp = r.State().r.currentPos;
            EXPECT_EQ(cp.x, n - 1) << n << " points, " << kb << " KB";
            EXPECT_EQ(cp.y, 1 - n) << n << " points, " << kb << " KB";
            EXPECT_EQ(r.d.LinesOf("SoFail"), Lines{});
        }
    }
}

TEST(Figures, SixteenBitPointsAreSignExtended) {
    Writer w = Doc();
    w.Record(emfw::EMR_POLYLINE16, Payload().Box({0, 0, 0, 0}).U32(1).Bytes({0xFF, 0xFF, 0x02, 0x00}).Data()).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws()[1], Draw(GC_POLY_POINTS, {-1, 2}));
}

TEST(Figures, CountsAbove65535) {
    for (const uint32_t type : {emfw::EMR_POLYGON, emfw::EMR_POLYLINE}) {
        Writer w = Doc();
        w.Record(type, Payload().Box({0, 0, 0, 0}).U32(65537).Point(7, 8).Data()).Eof();
        Played r(w);
        EXPECT_EQ(r.Draws(), (Lines{Draw(GC_POLY_BEGIN, {type == emfw::EMR_POLYGON ? 2 : 1, 65537}),
                                    Draw(GC_POLY_POINTS, {7, 8}), Draw(GC_POLY_END)}));
        EXPECT_EQ(r.d.InputFailures(), type == emfw::EMR_POLYGON ? 1 : 0) << "only some types test the count";
    }
}

TEST(Figures, PolyPolygonIsOnePathOfClosedFigures) {
    Writer w = Doc();
    Payload p;
    p.Box({1, 2, 3, 4}).U32(2).U32(7).U32(3).U32(4);
    for (int i = 0; i < 7; ++i) p.Point(i, i);
    w.Record(emfw::EMR_POLYPOLYGON, p.Data()).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(), (Lines{Draw(GC_PATH_BEGIN, {24, 1, 2, 3, 4, 0}), Draw(GC_POLY_BEGIN, {2, 3}),
                                Draw(GC_POLY_POINTS, {0, 0, 1, 1, 2, 2}), Draw(GC_POLY_END), Draw(GC_CLOSE_FIGURE),
                                Draw(GC_POLY_BEGIN, {2, 4}), Draw(GC_POLY_POINTS, {3, 3, 4, 4, 5, 5, 6, 6}),
                                Draw(GC_POLY_END), Draw(GC_CLOSE_FIGURE), Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {3})}));
    EXPECT_EQ(r.d.InputFailures(), 0);
}

TEST(Figures, PolyPolylineSixteenAndNoFigures) {
    Writer w = Doc();
    w.Record(emfw::EMR_POLYPOLYLINE16, Payload().Box({0, 0, 0, 0}).U32(0).U32(0).Data()).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(), (Lines{Draw(GC_PATH_BEGIN, {24, 0, 0, 0, 0, 0}), Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {3})}));
}

TEST(Figures, PolyPolyCountsBeyondTheTotalAreReportedAndDrawn) {
    Writer w = Doc();
    Payload p;
    p.Box({0, 0, 0, 0}).U32(2).U32(3).U32(2).U32(2);
    for (int i = 0; i < 4; ++i) p.Point16(int16_t(i), 0);
    w.Record(emfw::EMR_POLYPOLYLINE16, p.Data()).Eof();
    Played r(w);
    EXPECT_EQ(Shape(r.Draws()), (Lines{"778 24", "775 8", "787 16", "776 0", "780 0", "775 8", "787 16", "776 0",
                                       "780 0", "779 0", "781 4"}));
    EXPECT_EQ(r.d.InputFailures(), 1) << "the second figure takes the total past cptl";
}

// Writers that get a record's size wrong get its counts right: the handler
// reads on past the record as the counts say, the loop reports the overrun
// once and goes on from where the handler stopped, which is the next real
// record.
TEST(Figures, CountsPastTheRecordReadOnToTheNextRecord) {
    struct Case {
        const char* what;
        uint32_t type;
        Payload payload;
        uint32_t sizeField;
        Lines draws;  // before the rectangle that follows
        int failures;
    };
    const auto line16 = [] {
        Payload p;
        p.Box({0, 0, 0, 0}).U32(3).Point16(1, 2).Point16(3, 4).Point16(5, 6);
        return p;
    };
    const auto line32 = [] {
        Payload p;
        p.Box({0, 0, 0, 0}).U32(3).Point(1, 2).Point(3, 4).Point(5, 6);
        return p;
    };
    const auto polyPolygon16 = [] {
        Payload p;
        p.Box({0, 0, 0, 0}).U32(2).U32(6).U32(3).U32(3);
        for (int16_t i = 0; i < 6; ++i) p.Point16(i, i);
        return p;
    };
    const auto polyDraw = [](bool wide) {
        Payload p;
        p.Box({0, 0, 0, 0}).U32(4);
        for (int16_t i = 1; i <= 4; ++i) wide ? p.Point(i, i) : p.Point16(i, i);
        return p.Bytes({6, 2, 2, 3});
    };
    const Lines threePoints = {Draw(GC_POLY_BEGIN, {1, 3}), Draw(GC_POLY_POINTS, {1, 2, 3, 4, 5, 6}),
                               Draw(GC_POLY_END)};
    const Lines twoFigures = {Draw(GC_PATH_BEGIN, {24, 0, 0, 0, 0, 0}),
                              Draw(GC_POLY_BEGIN, {2, 3}),
                              Draw(GC_POLY_POINTS, {0, 0, 1, 1, 2, 2}),
                              Draw(GC_POLY_END),
                              Draw(GC_CLOSE_FIGURE),
                              Draw(GC_POLY_BEGIN, {2, 3}),
                              Draw(GC_POLY_POINTS, {3, 3, 4, 4, 5, 5}),
                              Draw(GC_POLY_END),
                              Draw(GC_CLOSE_FIGURE),
                              Draw(GC_PATH_END),
                              Draw(GC_PATH_DRAW, {3})};
    const Lines steps = {Draw(GC_MOVE_TO, {1, 1}), Draw(GC_LINE_TO, {2, 2}), Draw(GC_LINE_TO, {3, 3}),
                         Draw(GC_LINE_TO, {4, 4}), Draw(GC_CLOSE_FIGURE)};
    const Case cases[] = {
        {"16-bit polyline whose size holds one point", emfw::EMR_POLYLINE16, line16(), 8 + 20 + 4, threePoints, 1},
        {"polyline whose size holds no point", emfw::EMR_POLYLINE, line32(), 8 + 20, threePoints, 1},
        {"multi-figure record that passes the half-size test", emfw::EMR_POLYPOLYGON16, polyPolygon16(),
         8 + 24 + 8 + 12, twoFigures, 1},
        {"multi-figure record that fails it too", emfw::EMR_POLYPOLYGON16, polyPolygon16(), 8 + 24 + 8, twoFigures,
         2},
        {"multi-figure record whose size ends inside its counts", emfw::EMR_POLYPOLYGON16, polyPolygon16(),
         8 + 24 + 4, twoFigures, 2},
        {"16-bit point and type list", emfw::EMR_POLYDRAW16, polyDraw(false), 8 + 20 + 8, steps, 1},
        {"point and type list", emfw::EMR_POLYDRAW, polyDraw(true), 8 + 20 + 16, steps, 1},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.RecordSized(c.type, c.sizeField, c.payload.Data()).Rectangle({7, 8, 9, 10}).Eof();
        Played r(w);
        Lines expected = c.draws;
        expected.push_back(Draw(GC_RECTANGLE, {7, 8, 9, 10}));
        EXPECT_EQ(r.Draws(), expected) << c.what;
        EXPECT_EQ(r.d.InputFailures(), c.failures) << c.what;
        EXPECT_TRUE(r.d.ended) << c.what << ": EMR_EOF is found again";
    }
}

// Only what lies past the end of the data is cut, with one report: the
// points the data holds are drawn and the figure is closed. Each case is
// compared with the same bytes whose counts the data does hold, which the
// loop reports the same way when it meets the end of the data.
TEST(Figures, CountsPastTheDataAreCut) {
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint32_t> counts, heldCounts;  // after the bounds
        Lines draws;
    };
    const Case cases[] = {
        {"16-bit polyline",
         emfw::EMR_POLYLINE16,
         {10},
         {2},
         {Draw(GC_POLY_BEGIN, {1, 10}), Draw(GC_POLY_POINTS, {1, 2, 3, 4}), Draw(GC_POLY_END)}},
        {"multi-figure record",
         emfw::EMR_POLYPOLYLINE16,
         {2, 10, 5, 5},
         {2, 2, 1, 1},
         {Draw(GC_PATH_BEGIN, {24, 0, 0, 0, 0, 0}), Draw(GC_POLY_BEGIN, {1, 5}), Draw(GC_POLY_POINTS, {1, 2, 3, 4}),
          Draw(GC_POLY_END), Draw(GC_CLOSE_FIGURE), Draw(GC_POLY_BEGIN, {1, 5}), Draw(GC_POLY_END),
          Draw(GC_CLOSE_FIGURE), Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {3})}},
        {"point and type list: the types come last, nothing is drawn", emfw::EMR_POLYDRAW16, {10}, {0}, {}},
    };
    const auto play = [](uint32_t type, const std::vector<uint32_t>& counts) {
        Payload p;
        p.Box({0, 0, 0, 0});
        for (uint32_t n : counts) p.U32(n);
        p.Point16(1, 2).Point16(3, 4);
        // The size field claims more than the data holds; the data ends there.
        Writer w = Doc();
        w.RecordSized(type, 8 + uint32_t(p.Data().size()) + 40, p.Data());
        return std::make_unique<Played>(w);
    };
    for (const Case& c : cases) {
        const auto cut = play(c.type, c.counts), held = play(c.type, c.heldCounts);
        EXPECT_EQ(cut->Draws(), c.draws) << c.what;
        EXPECT_EQ(cut->d.InputFailures(), held->d.InputFailures() + 1) << c.what << ": one report for the cut";
    }
}

TEST(Figures, PolyPolyWorkingMemoryFailureSkipsTheRecord) {
    host::MemReset();
    Writer w = Doc();
    Payload p;
    p.Box({0, 0, 0, 0}).U32(1).U32(1).U32(1).Point(1, 1);
    w.Record(emfw::EMR_POLYPOLYGON, p.Data()).Eof();
    zt::Doc d(w.Bytes());
    d.Start();
    host::MemFailAlloc(1);
    d.ReadAll();
    EXPECT_TRUE(d.LinesOf("SoDraw").empty());
    EXPECT_EQ(d.LinesOf("SoFail 30").size(), 1u);
    EXPECT_TRUE(d.ended);
    host::MemFailAlloc(0);
}

Writer& PolyDraw(Writer& w, bool wide, const std::vector<ZoraPoint>& pts, const std::vector<uint8_t>& types) {
    Payload p;
    p.Box({0, 0, 0, 0}).U32(uint32_t(pts.size()));
    for (const auto& q : pts) {
        if (wide) p.Point(q.x, q.y); else p.Point16(int16_t(q.x), int16_t(q.y));
    }
    p.Bytes(types);
    return w.Record(wide ? emfw::EMR_POLYDRAW : emfw::EMR_POLYDRAW16, p.Data());
}

TEST(Figures, PolyDrawSteps) {
    struct Case {
        const char* what;
        std::vector<uint8_t> types;
        Lines draws;
        int failures;
        ZoraPoint position;
    };
    const std::vector<ZoraPoint> pts = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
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
            EXPECT_EQ(r.State().r.currentPos.x, c.position.x) << c.what;
            EXPECT_EQ(r.State().polyDrawPoints, 0u) << c.what << ": working memory released";
            EXPECT_EQ(host::MemLockedHandles(), 2u) << c.what;
        }
    }
}

TEST(Figures, PolyDrawCountsAndMemory) {
    {
        // cptl 40000 is negative as a 16-bit count: nothing, still a break.
        Writer w = Doc();
        w.Record(emfw::EMR_POLYDRAW, Payload().Box({0, 0, 0, 0}).U32(40000).Data()).Eof();
        Played r(w);
        EXPECT_TRUE(r.Draws().empty());
        EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 1u);
    }
    for (const auto& [what, nth] : {std::pair<const char*, uint32_t>{"points", 1}, {"types", 2}}) {
        host::MemReset();
        Writer w = Doc();
        PolyDraw(w, true, {{1, 1}}, {6}).Eof();
        zt::Doc d(w.Bytes());
        d.Start();
        host::MemFailAlloc(nth);
        EXPECT_EQ(d.Read(), ZORA_NO_MEMORY) << what;
        EXPECT_EQ(d.LinesOf("SoFail 461").size(), 1u) << what;
        EXPECT_EQ(d.ResumeOffset(), 0u) << what << ": the resume offset is not moved";
        host::MemFailAlloc(0);
        d.Close();
        EXPECT_EQ(host::MemLiveHandles(), 1u) << what;
        EXPECT_TRUE(host::MemMisuse().empty()) << what;
    }
}

TEST(Figures, MoveLineAndPixel) {
    Writer w = Doc();
    w.MoveTo(5, 6).LineTo(7, 8).Record(emfw::EMR_SETPIXELV, {1, 2, 0x01000003}).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(),
              (Lines{Draw(GC_MOVE_TO, {5, 6}), Draw(GC_LINE_TO, {7, 8}), Draw(GC_SET_PIXEL, {1, 2, 0x030303})}));
    EXPECT_EQ(r.State().r.currentPos.x, 7);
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
        w.Record(c.type, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(c.payload.data()),
                                              reinterpret_cast<const uint8_t*>(c.payload.data() + c.payload.size())))
            .Eof();
        Played r(w);
        EXPECT_EQ(r.Draws(), (Lines{c.draw})) << c.type;
        EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 1u) << c.type;
    }
}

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
    const uint32_t counts[] = {0, 1, 65535, 65536, 0x7FFFFFFF, 0xFFFFFFFF};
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
                    w.RecordSized(type, size, p.Data());
                    host::MemReset();
                    zt::Doc d(w.Bytes());
                    d.Start();
                    d.ReadAll(10);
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
