// SPDX-License-Identifier: MIT
// cairo_dense.cpp: figures of many edges on pictures of pixels, drawn
// through masks of their coverage.
//
// cairo fills and strokes a path by scan converting one polygon whose edges
// it keeps sorted along each sample row; crossing edges reorder the rows,
// so that thousands of overlapping triangles in a small area, or a polygon
// zigzagging over the page, cost the square of their edges (minutes for a
// record of a megabyte). Such a figure is drawn here instead: its fill as
// the coverage of winding steps summed along sample rows (coverage.h), its outline
// stroked by cairo a few segments at a time onto one mask (the
// union of the pieces, each cheap), and each mask painted once with the
// figure's paint and blend inside the clip, as the whole figure would be.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cairo_painter.h"
#include "coverage.h"

namespace zrender {
namespace {

// Figures of fewer path operations are drawn by cairo directly, exactly as
// ever; a figure this large is where cairo's cost departs from linear.
constexpr size_t kDenseOps = 4096;
// Segments stroked at a time.
constexpr size_t kStrokePiece = 4;

void SetColor(cairo_t* cr, uint32_t c) {  // a COLORREF
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

struct Polyline {
    std::vector<Pt> points;
    bool closed = false;
};

// The path flattened by cairo (its tolerance, in the mask's pixels).
std::vector<Polyline> Flatten(cairo_t* cr) {
    std::vector<Polyline> out;
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    for (int i = 0; flat->status == CAIRO_STATUS_SUCCESS && i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: out.push_back({{{d[1].point.x, d[1].point.y}}, false}); break;
            case CAIRO_PATH_LINE_TO:
                if (out.empty()) out.push_back({});
                out.back().points.push_back({d[1].point.x, d[1].point.y});
                break;
            case CAIRO_PATH_CLOSE_PATH:
                if (!out.empty()) {
                    out.back().closed = true;
                    // What follows a close starts at the figure's start.
                    const Pt start = out.back().points.empty() ? Pt{} : out.back().points.front();
                    out.push_back({{start}, false});
                }
                break;
            case CAIRO_PATH_CURVE_TO: break;  // none in a flattened path
        }
    }
    cairo_path_destroy(flat);
    return out;
}

cairo_surface_t* FillMask(const std::vector<Polyline>& lines, int x0, int y0, int w, int h, bool evenOdd) {
    Coverage cov(w, h);
    for (const Polyline& l : lines) {
        const size_t n = l.points.size();
        for (size_t i = 0; i + 1 < n; ++i)
            cov.Line(l.points[i].x - x0, l.points[i].y - y0, l.points[i + 1].x - x0, l.points[i + 1].y - y0);
        if (n > 1)  // every figure is filled closed
            cov.Line(l.points[n - 1].x - x0, l.points[n - 1].y - y0, l.points[0].x - x0, l.points[0].y - y0);
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_surface_flush(mask);
    cov.Render(evenOdd, cairo_image_surface_get_data(mask), cairo_image_surface_get_stride(mask));
    cairo_surface_mark_dirty(mask);
    return mask;
}

// The outline stroked onto `m` a few segments at a time. A figure
// longer than that is stroked in runs that overlap by a segment at each
// end, so that every join is drawn whole by one run; dashed figures are
// kept whole (the dashes start afresh with each figure).
void StrokePieces(cairo_t* m, const std::vector<Polyline>& lines, bool dashed) {
    size_t pending = 0;
    auto flush = [&] {
        if (pending != 0) cairo_stroke(m);
        pending = 0;
    };
    for (const Polyline& l : lines) {
        const size_t n = l.points.size();
        if (n < 2) continue;
        if (dashed || n <= kStrokePiece) {
            cairo_move_to(m, l.points[0].x, l.points[0].y);
            for (size_t i = 1; i < n; ++i) cairo_line_to(m, l.points[i].x, l.points[i].y);
            if (l.closed) cairo_close_path(m);
            pending += n;
            if (pending >= kStrokePiece) flush();
            continue;
        }
        // The points, and for a closed figure its start again and the one
        // after, so that the joins at the start are in a run too.
        std::vector<Pt> p = l.points;
        if (l.closed) p.push_back(p[0]), p.push_back(p[1]);
        const size_t segments = p.size() - 1;
        for (size_t s = 0; s < segments; s += kStrokePiece) {
            const size_t from = s == 0 ? 0 : s - 1, to = std::min(segments, s + kStrokePiece + 1);
            cairo_move_to(m, p[from].x, p[from].y);
            for (size_t i = from + 1; i <= to; ++i) cairo_line_to(m, p[i].x, p[i].y);
            cairo_stroke(m);
        }
    }
    flush();
}

}  // namespace

bool CairoPainter::DenseFigure(const Path& path, const Style& s) {
    if (Vector() || path.ops.size() < kDenseOps || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const StrokeSettings& k = s.stroke;
    // The figure's box on the page, with room for its outline's joins.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const PathOp& op : path.ops)
        for (int i = 0; i < (op.kind == PathOp::Curve ? 3 : op.kind == PathOp::Close ? 0 : 1); ++i) {
            minX = std::min(minX, op.p[i].x), maxX = std::max(maxX, op.p[i].x);
            minY = std::min(minY, op.p[i].y), maxY = std::max(maxY, op.p[i].y);
        }
    const double pad = 2 + (k.on || s.background.underStroke ? 5 * k.width : 0);
    const int x0 = static_cast<int>(std::clamp(std::floor(minX - pad), 0.0, double(width_)));
    const int y0 = static_cast<int>(std::clamp(std::floor(minY - pad), 0.0, double(height_)));
    const int x1 = static_cast<int>(std::clamp(std::ceil(maxX + pad), 0.0, double(width_)));
    const int y1 = static_cast<int>(std::clamp(std::ceil(maxY + pad), 0.0, double(height_)));
    if (x1 <= x0 || y1 <= y0) return true;  // off the picture
    const int w = x1 - x0, h = y1 - y0;
    ++denseFigures_;

    // Flattened once, by cairo, in picture pixels.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* flat = cairo_create(scratch);
    ApplyPath(flat, path);
    const std::vector<Polyline> lines = Flatten(flat);
    cairo_destroy(flat);
    cairo_surface_destroy(scratch);

    auto paint = [&](cairo_surface_t* mask, const std::function<void(cairo_t*)>& source) {
        WithClip([&](cairo_t* cr) {
            source(cr);
            cairo_mask_surface(cr, mask, x0, y0);
        });
    };
    const bool fills = s.background.underFill || s.fill.paint != FillSettings::Paint::None;
    if (fills) {
        cairo_surface_t* mask = FillMask(lines, x0, y0, w, h, s.fill.evenOdd);
        if (s.background.underFill)
            paint(mask, [&](cairo_t* cr) {
                SetColor(cr, s.background.color);
                SetBlend(cr, Blend::Over);
            });
        paint(mask, [&](cairo_t* cr) {
            if (SetFillSource(cr, s.fill)) SetBlend(cr, s.fill.blend);
            else cairo_set_operator(cr, CAIRO_OPERATOR_DEST);  // nothing
        });
        cairo_surface_destroy(mask);
    }
    for (const bool under : {true, false}) {
        if (under ? !s.background.underStroke : !k.on) continue;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* m = cairo_create(mask);
        cairo_translate(m, -x0, -y0);
        SetLine(m, k, !under);
        if (under) cairo_set_line_cap(m, CAIRO_LINE_CAP_BUTT);
        StrokePieces(m, lines, !under && !k.dashes.empty());
        cairo_destroy(m);
        paint(mask, [&](cairo_t* cr) {
            SetColor(cr, under ? s.background.color : k.color);
            SetBlend(cr, under ? Blend::Over : k.blend);
        });
        cairo_surface_destroy(mask);
    }
    return true;
}

}  // namespace zrender
