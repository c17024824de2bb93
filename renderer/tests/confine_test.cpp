// SPDX-License-Identifier: MIT
// Geometry far off the page reaches the painter within the page's margin,
// with the winding of every point of the page unchanged; a dashed outline
// keeps its points (its dashes count from its start).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "adversarial_pictures.h"
#include "confine.h"
#include "emf_writer.h"
#include "recording_painter.h"

namespace zrender {
namespace {

class Confined : public RecordedDrawing {};

// The winding number of a point about a path, its curves cut finely.
int Winding(const Path& path, Pt q) {
    std::vector<Pt> pts;
    int w = 0;
    Pt start, at;
    auto edge = [&](Pt a, Pt b) {
        if ((a.y <= q.y) != (b.y <= q.y)) {
            const double x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > q.x) w += b.y > a.y ? 1 : -1;
        }
    };
    for (const PathOp& op : path.ops) {
        if (op.kind == PathOp::Move) {
            edge(at, start);
            start = at = op.p[0];
        } else if (op.kind == PathOp::Line) {
            edge(at, op.p[0]);
            at = op.p[0];
        } else if (op.kind == PathOp::Curve) {
            const Pt p0 = at;
            for (int i = 1; i <= 20000; ++i) {
                const double t = i / 20000.0, u = 1 - t;
                const Pt p{u * u * u * p0.x + 3 * u * u * t * op.p[0].x + 3 * u * t * t * op.p[1].x + t * t * t * op.p[2].x,
                           u * u * u * p0.y + 3 * u * u * t * op.p[0].y + 3 * u * t * t * op.p[1].y + t * t * t * op.p[2].y};
                edge(at, p);
                at = p;
            }
        } else {
            edge(at, start);
            at = start;
        }
    }
    edge(at, start);
    return w;
}

TEST(Confine, GeometryFarOffThePageKeepsTheWindingOfEveryPointOnIt) {
    constexpr double kFar = 4194304;  // 2^22 pixels
    Path star;  // a curve out and back, a far triangle, a figure left open
    star.ops = {{PathOp::Move, {{100, 100}}},
                {PathOp::Curve, {{kFar, -kFar}, {-kFar, kFar}, {500, 120}}},
                {PathOp::Line, {{300, 600}}},
                {PathOp::Close, {}},
                {PathOp::Move, {{-kFar, -kFar}}},
                {PathOp::Line, {{kFar, 50}}},
                {PathOp::Line, {{60, kFar}}},
                {PathOp::Close, {}},
                {PathOp::Move, {{200, 200}}},
                {PathOp::Curve, {{kFar, 200}, {kFar, 400}, {200, 400}}}};
    const ConfineBox box = PageBox(640, 640, 16);
    Path confined;
    ASSERT_TRUE(Confine(star, box, &confined));
    for (const PathOp& op : confined.ops)
        for (int i = 0; i < (op.kind == PathOp::Curve ? 3 : op.kind == PathOp::Close ? 0 : 1); ++i) {
            EXPECT_TRUE(op.p[i].x >= box.x0 && op.p[i].x <= box.x1) << op.p[i].x;
            EXPECT_TRUE(op.p[i].y >= box.y0 && op.p[i].y <= box.y1) << op.p[i].y;
        }
    EXPECT_LT(confined.ops.size(), 2000u);
    int inside = 0;
    for (double y = 3.5; y < 640; y += 37)
        for (double x = 1.5; x < 640; x += 41) {
            EXPECT_EQ(Winding(confined, {x, y}), Winding(star, {x, y})) << x << ", " << y;
            inside += Winding(star, {x, y}) != 0;
        }
    EXPECT_GT(inside, 10);  // the page is not all outside
    Path near;
    near.ops = {{PathOp::Move, {{0, 0}}}, {PathOp::Curve, {{-10, 650}, {650, -10}, {640, 640}}}};
    EXPECT_FALSE(Confine(near, box, &confined));  // within the margin: untouched
}

TEST_F(Confined, FarCurvesReachThePainterWithinThePagesMargin) {
    const Handed h = Draw(adversarial::Generate(adversarial::Picture::kFarCurves, 16));
    EXPECT_EQ(h.figures, 16u);
    EXPECT_LE(h.farthest, adversarial::kPictureSide + 64.0);
    EXPECT_LT(h.largestFigure, 1000u);
}

TEST_F(Confined, ADashedLineKeepsItsPoints) {
    struct Case {
        const char* what;
        uint32_t style;  // PS_SOLID, PS_DASH
        int32_t reach;   // the line runs from -reach to reach + 100
        double least, most;  // the farthest point handed on, in picture pixels
    } cases[] = {
        {"solid, past the page", 0, 300, 0, 150},
        {"dashed, past the page", 1, 300, 400, 500},
        {"dashed, a million pixels off", 1, 1000000, 1e6, 2e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emfw::Writer w;
        w.Header();
        w.CreatePen(1, c.style, 1, 0).SelectObject(1);
        w.MoveTo(-c.reach, 50).LineTo(c.reach + 100, 50);
        const Handed h = Draw(w.Eof().Bytes());
        EXPECT_EQ(h.figures, 1u);
        EXPECT_GE(h.farthest, c.least);
        EXPECT_LE(h.farthest, c.most);
    }
}

}  // namespace
}  // namespace zrender
