// SPDX-License-Identifier: MIT
// figures.cpp: the figures of the interpreter: moves, lines, curves, boxes,
// polylines, arcs and rounded rectangles, collected in picture pixels. A
// device that draws no figures (the text core) is spared collecting them;
// the current position moves all the same.
#include "interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "payload_bounds.h"

namespace zinterp {
using namespace payload_bounds;

// ---- Figures -----------------------------------------------------------------

void Interpreter::AddMove(Pt p) {
    if (!draws_) return;
    Path& t = Target();
    t.ops.push_back({PathOp::Move, {p, {}, {}}});
    t.open = true;
}

void Interpreter::AddLine(Pt p) {
    if (!draws_) return;
    Path& t = Target();
    if (!t.open) {
        AddMove(p);
        return;
    }
    t.ops.push_back({PathOp::Line, {p, {}, {}}});
}

void Interpreter::AddCurve(Pt a, Pt b, Pt c) {
    if (!draws_) return;
    Path& t = Target();
    if (!t.open) AddMove(a);
    Target().ops.push_back({PathOp::Curve, {a, b, c}});
}

void Interpreter::AddClose() {
    if (!draws_) return;
    Path& t = Target();
    if (!t.open) return;
    t.ops.push_back({PathOp::Close, {}});
    t.open = false;
}

void Interpreter::AddBezierPoints(const std::vector<Pt>& logical, bool startFigure) {
    if (logical.empty()) return;
    if (startFigure || !Target().open) AddMove(Map(logical[0]));
    else AddLine(Map(logical[0]));
    for (size_t i = 1; i + 2 < logical.size(); i += 3)
        AddCurve(Map(logical[i]), Map(logical[i + 1]), Map(logical[i + 2]));
}

void Interpreter::AddBox(const ZoraBox& b) {
    AddMove(Map(b.left, b.top));
    AddLine(Map(b.right, b.top));
    AddLine(Map(b.right, b.bottom));
    AddLine(Map(b.left, b.bottom));
    AddClose();
}

void Interpreter::AddPolyline(const std::vector<Pt>& pts, bool fromCurrent, bool close) {
    if (pts.empty()) return;
    size_t i = 0;
    if (fromCurrent) {
        if (!inPath_ || !Target().open) AddMove(Map(current_));
    } else {
        AddMove(Map(pts[0]));
        i = 1;
    }
    for (; i < pts.size(); ++i) AddLine(Map(pts[i]));
    if (close) AddClose();
}

void Interpreter::FinishPoly() {
    if (!polyOpen_) return;
    polyOpen_ = false;
    std::vector<Pt> pts;
    pts.swap(polyPoints_);
    // The module reads a figure's points with 16-bit counters: a record of
    // more than 65,535 points sends the count as the record gives it and
    // only its low 16 bits' worth of points (and a record cut short, the
    // points there are). Say what was left out.
    if (!polyCut_ && polyCount_ > pts.size()) {
        const bool low16 = polyCount_ > 0xFFFF && pts.size() == (polyCount_ & 0xFFFF);
        Note("figure of " + std::to_string(polyCount_) + " points drawn with its first " +
             std::to_string(pts.size()) + (low16 ? " (the module reads 16 bits of the count)" : ""));
    }
    switch (polyKind_) {
        case ZORA_FIGURE_POLYLINE:
            AddPolyline(pts, false, false);
            Flush(false, true);
            break;
        case ZORA_FIGURE_POLYGON:
            AddPolyline(pts, false, true);
            Flush(true, !brush_.fromGradientFill);
            break;
        case ZORA_FIGURE_BEZIER:
            AddBezierPoints(pts, true);
            Flush(false, true);
            break;
        case ZORA_FIGURE_POLYLINE_FROM_CP:
            AddPolyline(pts, true, false);
            if (!pts.empty()) current_ = pts.back();
            textPen_.Reset();
            Flush(false, true);
            break;
        case ZORA_FIGURE_BEZIER_FROM_CP: {
            std::vector<Pt> all{current_};
            all.insert(all.end(), pts.begin(), pts.end());
            AddBezierPoints(all, !inPath_);
            if (pts.size() >= 3) current_ = pts[pts.size() / 3 * 3 - 1];
            textPen_.Reset();
            Flush(false, true);
            break;
        }
        default: Note("figure kind " + std::to_string(polyKind_) + " not drawn");
    }
}

void Interpreter::ShapeArc(uint32_t code, const uint8_t* p, uint32_t n) {
    const ZoraBox box = BoxAt(p, n, 0);
    const Pt start{double(I32(p, n, 16)), double(I32(p, n, 20))};
    const Pt end{double(I32(p, n, 24)), double(I32(p, n, 28))};
    const std::vector<Pt> arc = zcommon::ArcByRays(box, start, end, code == GC_ARC_CLOCKWISE);
    if (code == GC_PIE) {
        AddMove(Map(Pt{(double(box.left) + box.right) / 2, (double(box.top) + box.bottom) / 2}));
        AddBezierPoints(arc, false);
        AddClose();
        Flush(true, true);
    } else if (code == GC_CHORD) {
        AddBezierPoints(arc, true);
        AddClose();
        Flush(true, true);
    } else {
        AddBezierPoints(arc, true);
        Flush(false, true);
    }
}

void Interpreter::ShapeArcAngles(uint32_t code, const uint8_t* p, uint32_t n) {
    const ZoraBox box = BoxAt(p, n, 0);
    const double a0 = I32(p, n, 16) / 10.0 * kPi / 180.0, a1 = I32(p, n, 20) / 10.0 * kPi / 180.0;
    AddBezierPoints(zcommon::ArcByAngles(box, a0, a1, code == GC_ARC_ANGLES_CLOCKWISE), true);
    Flush(false, true);
}

void Interpreter::RoundRect(const ZoraBox& b, int32_t cw, int32_t ch) {
    const double l = std::min(b.left, b.right), r = std::max(b.left, b.right);
    const double t = std::min(b.top, b.bottom), bt = std::max(b.top, b.bottom);
    const double rx = std::min(std::fabs(double(cw)) / 2, (r - l) / 2);
    const double ry = std::min(std::fabs(double(ch)) / 2, (bt - t) / 2);
    auto corner = [&](double cx, double cy, double t0) {
        AddBezierPoints(zcommon::EllipseParam(cx, cy, rx, ry, t0, t0 + kPi / 2), false);
    };
    AddMove(Map(Pt{l + rx, t}));
    AddLine(Map(Pt{r - rx, t}));
    corner(r - rx, t + ry, -kPi / 2);
    AddLine(Map(Pt{r, bt - ry}));
    corner(r - rx, bt - ry, 0);
    AddLine(Map(Pt{l + rx, bt}));
    corner(l + rx, bt - ry, kPi / 2);
    AddLine(Map(Pt{l, t + ry}));
    corner(l + rx, t + ry, kPi);
    AddClose();
}

}  // namespace zinterp
