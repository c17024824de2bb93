// SPDX-License-Identifier: MIT
// cairo_dashes.cpp: dashed lines far longer than the picture.
//
// cairo dashes the whole of a stroked path, also where it lies outside the
// surface, and its PDF output keeps every dash it makes: a dashed pen
// along coordinates near 2^31 in a metafile, scaled to a small picture,
// is millions of dashes (hundreds of megabytes for one line). Such a path
// is cut to the part that can show, the visible area with a margin wider
// than any join or cap; each piece starts where the dash pattern of the
// whole path would start over, so that the dashes that show are those of
// the path as given.
#include <cairo.h>

#include <cmath>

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

}  // namespace zrender
