// SPDX-License-Identifier: MIT
// Figures that reach far beyond the picture (coordinates near 2^31, or
// mapped there). Dashed lines: cairo is handed only the part that can
// show, and the dashes that show are those of the whole line (without the
// cut one such line cost cairo's PDF output hundreds of megabytes). Curves:
// the parts beyond the picture are chords, and what shows is the same
// (thousands of such curves took cairo seconds to flatten).
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cairo_painter.h"

namespace zrender {
namespace {

constexpr int kW = 200, kH = 100;
// As far as the interpreter places anything (inside cairo's fixed-point
// range): 166,666 dashes of 24 pixels.
constexpr double kFar = 4.0e6;

StrokeSettings Dashed() {
    StrokeSettings k;
    k.on = true;
    k.width = 1;
    k.dashes = {18, 6};  // a cosmetic PS_DASH: a period of 24 pixels
    return k;
}

struct Line {
    double x0, y0, x1, y1;
};

double PathLength(cairo_t* cr) {
    cairo_path_t* p = cairo_copy_path_flat(cr);
    double total = 0, cx = 0, cy = 0;
    for (int i = 0; i < p->num_data; i += p->data[i].header.length) {
        const cairo_path_data_t* d = &p->data[i];
        if (d->header.type == CAIRO_PATH_LINE_TO) total += std::hypot(d[1].point.x - cx, d[1].point.y - cy);
        if (d->header.type != CAIRO_PATH_CLOSE_PATH) cx = d[1].point.x, cy = d[1].point.y;
    }
    cairo_path_destroy(p);
    return total;
}

// The pixels of the lines stroked with the dashes, cut first when `cut`.
std::vector<uint8_t> Stroke(const std::vector<Line>& lines, bool cut, double* handed = nullptr) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(s);
    const StrokeSettings k = Dashed();
    for (const Line& l : lines) {
        cairo_move_to(cr, l.x0, l.y0);
        cairo_line_to(cr, l.x1, l.y1);
    }
    if (cut) BoundDashes(cr, k);
    if (handed) *handed = PathLength(cr);
    cairo_set_line_width(cr, k.width);
    cairo_set_dash(cr, k.dashes.data(), static_cast<int>(k.dashes.size()), 0);
    cairo_stroke(cr);
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> px(data, data + static_cast<size_t>(cairo_image_surface_get_stride(s)) * kH);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return px;
}

// Bytes that differ by more than `slack`.
size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int slack = 0) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += std::abs(a[i] - b[i]) > slack;
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Where a line from far away must start, close by, to enter the picture
// at the same point of the dash pattern.
double NearStart(double far, double entry) {
    const double period = 24;
    return entry - std::fmod(entry - far, period) - 10 * period;
}

TEST(LongDashes, OnlyWhatCanShowIsHandedToCairo) {
    const double far = kFar;
    const struct {
        const char* what;
        Line line;
    } cases[] = {
        {"leaving the picture", {10, 50, far, 50}},
        {"entering it", {-far, 50, 150, 50}},
        {"crossing it", {-far, 30, far, 70}},
        {"passing by", {-far, -500, far, -500}},
        {"upwards", {60, far, 60, -far}},
    };
    for (const auto& c : cases) {
        double handed = 0;
        Stroke({c.line}, true, &handed);
        EXPECT_LT(handed, 2 * (kW + kH) + 1000) << c.what;
    }
}

TEST(LongDashes, TheDashesThatShowAreTheWholeLines) {
    const double far = kFar;
    // A long line and its stand-in of the same direction that enters the
    // picture at the same point of the pattern.
    const struct {
        const char* what;
        std::vector<Line> whole, near;
    } cases[] = {
        {"leaving", {{10, 50, far, 50}}, {{10, 50, 400, 50}}},
        {"entering", {{-far, 50, 150, 50}}, {{NearStart(-far, 0), 50, 150, 50}}},
        {"two figures", {{-far, 20, 190, 20}, {5, 80, far, 80}},
         {{NearStart(-far, 0), 20, 190, 20}, {5, 80, 400, 80}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Differing(Stroke(c.whole, true), Stroke(c.near, false)), 0u) << c.what;
}

TEST(LongDashes, LinesOfTheirPicturesSizeAreLeftAlone) {
    const std::vector<Line> lines = {{-30, 10, 230, 90}, {100, -20, 100, 120}};
    double handed = 0;
    EXPECT_EQ(Differing(Stroke(lines, true, &handed), Stroke(lines, false)), 0u);
    EXPECT_NEAR(handed, std::hypot(260, 80) + 140, 1e-6);
}


size_t Segments(cairo_t* cr) {
    cairo_path_t* p = cairo_copy_path_flat(cr);
    size_t n = 0;
    for (int i = 0; i < p->num_data; i += p->data[i].header.length) n += p->data[i].header.type == CAIRO_PATH_LINE_TO;
    cairo_path_destroy(p);
    return n;
}

// The curve filled and stroked, its path made with ApplyPathNear (margin
// >= 0) or as it is (margin < 0); the flattened path's segments.
std::vector<uint8_t> FillAndStroke(const Path& path, double margin, size_t* segments) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(s);
    ApplyPathNear(cr, path, margin);
    *segments = Segments(cr);
    cairo_set_source_rgba(cr, 0, 0.5, 0, 0.5);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> px(data, data + static_cast<size_t>(cairo_image_surface_get_stride(s)) * kH);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return px;
}

Path Curves(std::initializer_list<std::array<Pt, 3>> curves, Pt from) {
    Path p;
    p.ops.push_back({PathOp::Move, {from, {}, {}}});
    for (const auto& c : curves) p.ops.push_back({PathOp::Curve, {c[0], c[1], c[2]}});
    p.ops.push_back({PathOp::Close, {}});
    return p;
}

TEST(FarCurves, WhatShowsIsTheSameAndTheFarPartsCostNothing) {
    const double far = kFar;
    const struct {
        const char* what;
        Path path;
    } cases[] = {
        {"out and back through the picture", Curves({{{{far, -far}, {-far, -far}, {190, 60}}}}, {10, 60})},
        {"a loop far to the right", Curves({{{{far, 10}, {far, 90}, {150, 90}}}, {{{far, 90}, {far, -far}, {150, 10}}}},
                                           {150, 10})},
        {"entirely beyond", Curves({{{{far, far}, {far + 5, far}, {far, far + 9}}}}, {far - 3, far})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t near = 0, whole = 0;
        const std::vector<uint8_t> a = FillAndStroke(c.path, 3 * 10 + 2, &near), b = FillAndStroke(c.path, -1, &whole);
        // The halves are flattened on their own, to the same tenth of a
        // pixel: the shading of an edge, and a join where a curve leaves
        // the picture steeply, may differ by a pixel or two (a chord in the
        // wrong place would change thousands).
        EXPECT_LT(Differing(a, b, 2), a.size() / 1000) << Differing(a, b);
        EXPECT_LT(near, 400u) << "of " << whole;
    }
}

}  // namespace
}  // namespace zrender
