// SPDX-License-Identifier: MIT
// confine.cpp: figures brought within a margin round the page (confine.h).
#include "confine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zrender {
namespace {

bool Inside(const ConfineBox& b, Pt p) { return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1; }

Pt Clamp(const ConfineBox& b, Pt p) { return {std::clamp(p.x, b.x0, b.x1), std::clamp(p.y, b.y0, b.y1)}; }

// Halvings of a curve at most: past them a piece is far below a pixel for
// any coordinate a metafile can hold, and is drawn as its chord.
constexpr int kMaxDepth = 40;

class Confiner {
public:
    Confiner(const ConfineBox& box, Path* out) : box_(box), out_(out) {}

    void Move(Pt p) {
        at_ = start_ = p;
        Emit(PathOp::Move, Clamp(box_, p));
    }
    // The line cut where it crosses the box's sides, each part clamped:
    // a part outside lies wholly beyond one side, so clamping slides it
    // along that side without passing over a point inside.
    void Line(Pt q) {
        const Pt p = at_;
        double cuts[4];
        int n = 0;
        auto cut = [&](double a, double b, double side) {
            if ((a - side) * (b - side) < 0) cuts[n++] = (side - a) / (b - a);
        };
        cut(p.x, q.x, box_.x0), cut(p.x, q.x, box_.x1), cut(p.y, q.y, box_.y0), cut(p.y, q.y, box_.y1);
        for (int i = 1; i < n; ++i)  // at most four: in order by hand
            for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
        for (int i = 0; i < n; ++i)
            Emit(PathOp::Line, Clamp(box_, {p.x + (q.x - p.x) * cuts[i], p.y + (q.y - p.y) * cuts[i]}));
        Emit(PathOp::Line, Clamp(box_, q));
        at_ = q;
    }
    void Curve(Pt c1, Pt c2, Pt e, int depth) {
        const Pt p = at_;
        const double minX = std::min({p.x, c1.x, c2.x, e.x}), maxX = std::max({p.x, c1.x, c2.x, e.x});
        const double minY = std::min({p.y, c1.y, c2.y, e.y}), maxY = std::max({p.y, c1.y, c2.y, e.y});
        if (minX >= box_.x0 && maxX <= box_.x1 && minY >= box_.y0 && maxY <= box_.y1) {
            out_->ops.push_back({PathOp::Curve, {c1, c2, e}});
            at_ = e;
            return;
        }
        // The curve lies in the hull of its points: a hull off the box
        // leaves the box as the chord does.
        const bool off = maxX < box_.x0 || minX > box_.x1 || maxY < box_.y0 || minY > box_.y1;
        if (off || depth >= kMaxDepth || !std::isfinite(minX + maxX + minY + maxY)) {
            Line(e);
            return;
        }
        // de Casteljau at one half.
        auto mid = [](Pt a, Pt b) { return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        const Pt a = mid(p, c1), b = mid(c1, c2), c = mid(c2, e);
        const Pt ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
        Curve(a, ab, m, depth + 1);
        Curve(bc, c, e, depth + 1);
    }
    // The closing line too is cut and clamped, then the figure closed.
    void Close() {
        if (at_.x != start_.x || at_.y != start_.y) Line(start_);
        out_->ops.push_back({PathOp::Close, {}});
        at_ = start_;
    }

private:
    void Emit(PathOp::Kind kind, Pt p) { out_->ops.push_back({kind, {p}}); }

    ConfineBox box_;
    Path* out_;
    Pt at_, start_;
};

}  // namespace

ConfineBox PageBox(int width, int height, double margin) { return {-margin, -margin, width + margin, height + margin}; }

bool Confine(const Path& path, const ConfineBox& box, Path* out) {
    bool inside = true;
    for (const PathOp& op : path.ops) {
        const int n = op.kind == PathOp::Curve ? 3 : op.kind == PathOp::Close ? 0 : 1;
        for (int i = 0; i < n && inside; ++i) inside = Inside(box, op.p[i]);
        if (!inside) break;
    }
    if (inside) return false;
    Path confined;
    confined.open = path.open;
    confined.ops.reserve(path.ops.size());
    Confiner c(box, &confined);
    for (const PathOp& op : path.ops) {
        switch (op.kind) {
            case PathOp::Move: c.Move(op.p[0]); break;
            case PathOp::Line: c.Line(op.p[0]); break;
            case PathOp::Curve: c.Curve(op.p[0], op.p[1], op.p[2], 0); break;
            case PathOp::Close: c.Close(); break;
        }
    }
    *out = std::move(confined);
    return true;
}

}  // namespace zrender
