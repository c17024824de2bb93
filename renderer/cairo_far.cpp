// SPDX-License-Identifier: MIT
// cairo_far.cpp: figures that reach far beyond the picture.
//
// The interpreter keeps coordinates inside cairo's fixed-point range, which
// is still millions of pixels past a picture of a few hundred, and cairo
// spends on a figure by its whole length wherever it lies: it flattens
// every curve to a tenth of a pixel, and dashes the whole of a stroked
// path, its PDF output keeping every dash it makes. A dashed pen along
// coordinates near 2^31 in a metafile, scaled to a small picture, was
// millions of dashes (hundreds of megabytes for one line), a few thousand
// far-reaching curves seconds of work. So a long dashed path is cut to the
// part that can show, the visible area with a margin wider than any join or
// cap, each piece starting where the dash pattern of the whole path would
// start over, so that the dashes that show are those of the path as given;
// and a curve beyond the area is its chord there (see ApplyPathNear).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "cairo_painter.h"

namespace zrender {
namespace {

// Dashes a path may have before it is cut to the visible area.
constexpr double kMostDashes = 1 << 16;

struct Cut {
    cairo_t* cr;
    double period;
    double x0, y0, x1, y1;  // the area kept
    double along = 0;       // the subpath's length up to the current point
    bool drawing = false;   // the output's current point is the path's

    // The part of a -> b inside the area, as parameters t0 <= t1 (Liang-Barsky).
    bool Inside(double ax, double ay, double bx, double by, double* t0, double* t1) const {
        const double dx = bx - ax, dy = by - ay;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
        *t0 = 0, *t1 = 1;
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0) *t0 = std::fmax(*t0, t);
            else *t1 = std::fmin(*t1, t);
        }
        return *t0 <= *t1;
    }

    void Segment(double ax, double ay, double bx, double by) {
        const double len = std::hypot(bx - ax, by - ay);
        if (!(len > 0)) return;  // nothing to dash, and the piece goes on
        double t0 = 0, t1 = 1;
        if (Inside(ax, ay, bx, by, &t0, &t1)) {
            if (!drawing || t0 > 0) {
                // Start a piece where the pattern starts over: at most one
                // period before the entry, still outside the area.
                const double skip = t0 * len;
                const double back = skip - std::fmod(along + skip, period);
                cairo_move_to(cr, ax + (bx - ax) * back / len, ay + (by - ay) * back / len);
            }
            cairo_line_to(cr, ax + (bx - ax) * t1, ay + (by - ay) * t1);
            drawing = t1 >= 1;
        } else {
            drawing = false;
        }
        along += len;
    }
};

double Length(const cairo_path_t* path) {
    double total = 0, cx = 0, cy = 0;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        const int points = d->header.type == CAIRO_PATH_CURVE_TO ? 3 : d->header.type == CAIRO_PATH_CLOSE_PATH ? 0 : 1;
        for (int k = 1; k <= points; ++k) {
            // A curve by its control polygon, which is no shorter.
            if (d->header.type != CAIRO_PATH_MOVE_TO) total += std::hypot(d[k].point.x - cx, d[k].point.y - cy);
            cx = d[k].point.x, cy = d[k].point.y;
        }
    }
    return total;
}

}  // namespace

void BoundDashes(cairo_t* cr, const StrokeSettings& k) {
    double period = 0;
    for (double d : k.dashes) period += d;
    if (k.dashes.size() % 2 == 1) period *= 2;  // cairo repeats an odd pattern with on and off swapped
    if (!(period > 0)) return;
    cairo_path_t* given = cairo_copy_path(cr);
    const bool long_ = given->status == CAIRO_STATUS_SUCCESS && Length(given) / period > kMostDashes;
    cairo_path_destroy(given);
    if (!long_) return;
    Cut cut{cr, period, 0, 0, 0, 0};
    cairo_clip_extents(cr, &cut.x0, &cut.y0, &cut.x1, &cut.y1);
    // Wider than a miter join (cairo's limit is 10 half widths) and a cap.
    const double margin = 10 * k.width + period + 2;
    cut.x0 -= margin, cut.y0 -= margin, cut.x1 += margin, cut.y1 += margin;
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    double sx = 0, sy = 0, cx = 0, cy = 0;
    for (int i = 0; flat->status == CAIRO_STATUS_SUCCESS && i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                sx = cx = d[1].point.x, sy = cy = d[1].point.y;
                cut.along = 0;
                cut.drawing = false;
                break;
            case CAIRO_PATH_LINE_TO:
                cut.Segment(cx, cy, d[1].point.x, d[1].point.y);
                cx = d[1].point.x, cy = d[1].point.y;
                break;
            case CAIRO_PATH_CLOSE_PATH:
                cut.Segment(cx, cy, sx, sy);
                cx = sx, cy = sy;
                cut.along = 0;
                cut.drawing = false;
                break;
            default: break;  // a flat path has no curves
        }
    }
    cairo_path_destroy(flat);
}

void ApplyPathNear(cairo_t* cr, const Path& path, double margin) {
    // A curve whose control points all lie beyond one side of the area
    // drawn on (with a margin wider than the stroke's joins) is its chord
    // there: the curve and the chord bound a region inside the control
    // points' hull, so no point of the area is filled, stroked or clipped
    // otherwise. cairo would flatten it finely all the same, which for
    // curves reaching millions of pixels away is seconds of work and
    // megabytes per figure.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (margin >= 0) {
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;
    }
    const double near = 4 * std::max(x1 - x0, y1 - y0);
    // A curve that reaches far out is halved (de Casteljau) until each half
    // is either beyond a side, and a chord, or of the area's size.
    const std::function<void(const Pt*, int)> curve = [&](const Pt* q, int depth) {
        bool left = true, right = true, above = true, below = true;
        double lo[2] = {q[0].x, q[0].y}, hi[2] = {q[0].x, q[0].y};
        for (int i = 0; i < 4; ++i) {
            left = left && q[i].x < x0, right = right && q[i].x > x1, above = above && q[i].y < y0,
            below = below && q[i].y > y1;
            lo[0] = std::min(lo[0], q[i].x), lo[1] = std::min(lo[1], q[i].y);
            hi[0] = std::max(hi[0], q[i].x), hi[1] = std::max(hi[1], q[i].y);
        }
        if (margin >= 0 && (left || right || above || below)) {
            cairo_line_to(cr, q[3].x, q[3].y);
        } else if (margin < 0 || depth == 0 || std::max(hi[0] - lo[0], hi[1] - lo[1]) <= near) {
            cairo_curve_to(cr, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y);
        } else {
            auto mid = [](const Pt& a, const Pt& b) { return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
            const Pt a = mid(q[0], q[1]), b = mid(q[1], q[2]), c = mid(q[2], q[3]);
            const Pt d = mid(a, b), e = mid(b, c), m = mid(d, e);
            const Pt first[4] = {q[0], a, d, m}, second[4] = {m, e, c, q[3]};
            curve(first, depth - 1);
            curve(second, depth - 1);
        }
    };
    cairo_new_path(cr);
    Pt at{0, 0}, start{0, 0};
    for (const PathOp& op : path.ops) {
        switch (op.kind) {
            case PathOp::Move:
                cairo_move_to(cr, op.p[0].x, op.p[0].y);
                at = start = op.p[0];
                break;
            case PathOp::Line:
                cairo_line_to(cr, op.p[0].x, op.p[0].y);
                at = op.p[0];
                break;
            case PathOp::Curve: {
                const Pt q[4] = {at, op.p[0], op.p[1], op.p[2]};
                curve(q, 24);
                at = op.p[2];
                break;
            }
            case PathOp::Close:
                cairo_close_path(cr);
                at = start;
                break;
        }
    }
}

}  // namespace zrender
