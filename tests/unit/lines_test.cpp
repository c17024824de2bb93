// SPDX-License-Identifier: MIT
// lines_test.cpp: point-list figures and multi-figure records, seen through
// the drawing commands.
#include <gtest/gtest.h>

#include "lines_fixture.h"

namespace {

using namespace zt_lines;

// A figure goes out as one begin (775), point runs (787) of at most 128 points, and one end (776).
// A point takes 8 bytes, so a full run is 1024; 300 points give 128 + 128 + 44, and the last run
// is 44 x 8 = 352 bytes. A count of zero still sends the begin and the end, with no run between
// them.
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
        // Both record widths must give the same command sizes: 16-bit points are widened before
        // they are sent, so the two left over from 130 take 16 bytes, not 8.
        if (c.wide) w.Polyline(Points(c.points)); else w.Polyline16(Points(c.points));
        w.Eof();
        Played r(w);
        EXPECT_EQ(Shape(r.Draws()), c.shape) << c.points << " points";
        // The begin command carries the count of the whole figure, not that of its first run.
        EXPECT_EQ(r.Draws()[0], Draw(GC_POLY_BEGIN, {1, c.points}));
        // The break is offered once for the record, however many runs its points were split into.
        EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 1u);
    }
}

TEST(Figures, KindsAndTheCurrentPosition) {
    // kind is the first value of the begin command; moves tells whether the record leaves the
    // current position at its last point.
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
        // The record numbers tell the widths apart: the types with 32-bit points lie below 80,
        // those with 16-bit points above it.
        if (c.type < 80) w.Poly(c.type, pts); else w.Poly16(c.type, pts);
        w.Eof();
        Played r(w);
        EXPECT_EQ(r.Draws(), (Lines{Draw(GC_POLY_BEGIN, {c.kind, 3}), Draw(GC_POLY_POINTS, {1, 2, 3, 4, 5, 6}),
                                    Draw(GC_POLY_END)}))
            << c.type;
        // The position starts at (0, 0) and nothing else in the document moves it, so zeros show
        // that the record left it alone and (5, 6) that it took the last point.
        const ZoraPoint cp = r.State().r.currentPos;
        EXPECT_EQ(cp.x, c.moves ? 5 : 0) << c.type;
        EXPECT_EQ(cp.y, c.moves ? 6 : 0) << c.type;
    }
}

// Figures from the current position leave it at their last point, also
// when the points end a full run exactly and when they lie across buffers.
TEST(Figures, LongFiguresFromTheCurrentPosition) {
    // One point short of a full run, one and two full runs exactly, and two runs with a rest of
    // 44. With no rest, the last point has to come from a run that was already sent.
    for (const int n : {127, 128, 256, 300}) {
        for (const uint32_t kb : {1u, 64u}) {
            Writer w = Doc();
            w.GdiComment(900);  // the points start near the end of a 1 KB buffer
            w.Poly(emfw::EMR_POLYLINETO, Points(n)).Poly16(emfw::EMR_POLYBEZIERTO16, Points(n)).Eof();
            // The size must be set before Played is built, because its constructor opens and reads
            // the whole document. It is cleared right after, so that later tests do not inherit
            // it.
            host::OptSetBufferKb(kb);
            Played r(w);
            host::OptSetBufferKb(std::nullopt);
            const ZoraPoint cp = r.State().r.currentPos;
            // Points(n) ends at (n - 1, 1 - n), for example (299, -299) for 300 points.
            EXPECT_EQ(cp.x, n - 1) << n << " points, " << kb << " KB";
            EXPECT_EQ(cp.y, 1 - n) << n << " points, " << kb << " KB";
            EXPECT_EQ(r.d.LinesOf("SoFail"), Lines{});
        }
    }
}

TEST(Figures, SixteenBitPointsAreSignExtended) {
    Writer w = Doc();
    // The four bytes are one little-endian point: FF FF is -1 and 02 00 is 2. Without sign
    // extension x would arrive as 65535.
    w.Record(emfw::EMR_POLYLINE16, Payload().Box({0, 0, 0, 0}).U32(1).Bytes({0xFF, 0xFF, 0x02, 0x00}).Data()).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws()[1], Draw(GC_POLY_POINTS, {-1, 2}));
}

// 65537 is 0x10001, and its low half is 1. The begin command carries the full count, yet just the
// one point that the record holds is read and drawn.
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
    // After the bounds come the number of figures (2), the total of points (7) and the count of
    // each figure (3 and 4). The points of all figures follow in one list, so the second figure
    // starts at point 3.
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

// Between EMR_BEGINPATH and EMR_ENDPATH the figures are the open path's:
// no path of their own, and the record that draws the path draws them.
TEST(Figures, PolyPolygonInsideAPathAddsToIt) {
    for (const uint32_t type : {emfw::EMR_POLYPOLYGON, emfw::EMR_POLYPOLYGON16}) {
        Writer w = Doc();
        Payload p;
        p.Box({1, 2, 3, 4}).U32(1).U32(3).U32(3);
        // The same points in the width the record type calls for: two 32-bit values or two 16-bit
        // ones.
        for (int i = 0; i < 3; ++i) type == emfw::EMR_POLYPOLYGON ? p.Point(i, i) : p.I16(int16_t(i)).I16(int16_t(i));
        w.Record(emfw::EMR_BEGINPATH, {}).MoveTo(9, 9);
        w.Record(type, p.Data());
        w.Record(emfw::EMR_ENDPATH, {});
        w.Record(emfw::EMR_FILLPATH, {0, 0, 10, 10}).Eof();
        Played r(w);
        // The single path begin has the bounds of the fill record, 0 0 10 10, not the 1 2 3 4 of
        // the polygon record, and it comes before the move made inside the path. The final draw
        // carries 2, where a multi-figure record with a path of its own sends 3.
        EXPECT_EQ(r.Draws(), (Lines{Draw(GC_PATH_BEGIN, {24, 0, 0, 10, 10, 0}), Draw(GC_MOVE_TO, {9, 9}),
                                    Draw(GC_POLY_BEGIN, {2, 3}), Draw(GC_POLY_POINTS, {0, 0, 1, 1, 2, 2}),
                                    Draw(GC_POLY_END), Draw(GC_CLOSE_FIGURE), Draw(GC_PATH_END),
                                    Draw(GC_PATH_DRAW, {2})}))
            << type;
        EXPECT_EQ(r.d.InputFailures(), 0);
    }
}

// With no figures the record still begins, ends and draws its path; just the figure commands are
// left out.
TEST(Figures, PolyPolylineSixteenAndNoFigures) {
    Writer w = Doc();
    w.Record(emfw::EMR_POLYPOLYLINE16, Payload().Box({0, 0, 0, 0}).U32(0).U32(0).Data()).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(), (Lines{Draw(GC_PATH_BEGIN, {24, 0, 0, 0, 0, 0}), Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {3})}));
}

TEST(Figures, PolyPolyCountsBeyondTheTotalAreReportedAndDrawn) {
    Writer w = Doc();
    Payload p;
    // The total says 3 but the figures count 2 + 2 = 4, and four points are written. Both figures
    // are drawn in full, each with a run of 2 x 8 = 16 bytes.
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
        // The value stored in the record's size field, smaller than the bytes really written for
        // the payload.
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
        // The type bytes follow all the points: 6 is a move, 2 a line, and 3 a line that also
        // closes the figure. A handler that stopped at the stated size would not reach them.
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
    // The sizes add up from 8 bytes of type and size, then 20 for bounds and count, or 24 for
    // bounds, figure count and total. The six 16-bit points of the multi-figure record take 24
    // bytes: a size with room for 12 of them passes the half-size test, while one with room for
    // none fails it and adds a second report.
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
        // The rectangle lies right after the real payload, not where the size field points. It is
        // drawn correctly only if reading goes on from where the handler stopped; going by the
        // size field would take point data for a record.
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
        // counts asks for more points than the two in the data; heldCounts asks for no more than
        // those two.
        std::vector<uint32_t> counts, heldCounts;  // after the bounds
        Lines draws;
    };
    // The begin commands keep the claimed counts, 10 or 5, although fewer points follow. In the
    // multi-figure case the first figure uses up both points, so the second has a begin, an end
    // and a close but no point run.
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
        // The size field is 40 bytes too large and no end record is written, so both variants run
        // into the end of the data. That common report is why the cut is measured against the held
        // variant rather than against zero.
        w.RecordSized(type, 8 + uint32_t(p.Data().size()) + 40, p.Data());
        return std::make_unique<Played>(w);
    };
    for (const Case& c : cases) {
        const auto cut = play(c.type, c.counts), held = play(c.type, c.heldCounts);
        EXPECT_EQ(cut->Draws(), c.draws) << c.what;
        EXPECT_EQ(cut->d.InputFailures(), held->d.InputFailures() + 1) << c.what << ": one report for the cut";
    }
}

}  // namespace
