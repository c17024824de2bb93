// SPDX-License-Identifier: MIT
// read.cpp: point and rectangle lists, the figures of rectangles, arcs and
// cardinal curves, UTF-16 text.
#include "read.h"

#include <cmath>

#include "geometry.h"

namespace zemfplus {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One coordinate of an EmfPlusPointR: 7 bits signed in one byte whose top
// bit is clear, else 15 bits signed in two.
double Relative(Cursor& c) {
    const uint8_t b = c.U8();
    if ((b & 0x80) == 0) return (b & 0x40) != 0 ? int(b) - 128 : int(b);
    const int v = (b & 0x7F) << 8 | c.U8();
    return (v & 0x4000) != 0 ? v - 0x8000 : v;
}

}  // namespace

bool ReadPointList(Cursor& c, uint32_t count, bool compressed, bool relative, std::vector<Pt>* out) {
    out->clear();
    // The smallest a point can be: two bytes relative, four compressed.
    if (count > kMaxPathPoints || !c.Holds(count, relative ? 2 : compressed ? 4 : 8)) return false;
    out->reserve(count);
    Pt at;
    for (uint32_t i = 0; i < count; ++i) {
        if (relative) {
            const double dx = Relative(c), dy = Relative(c);
            at = {at.x + dx, at.y + dy};
        } else if (compressed) {
            const double x = c.I16(), y = c.I16();
            at = {x, y};
        } else {
            const double x = c.F32(), y = c.F32();
            at = {x, y};
        }
        out->push_back(at);
    }
    return !c.Short();
}

bool ReadRectList(Cursor& c, uint32_t count, bool compressed, std::vector<RectF>* out) {
    out->clear();
    // Each rectangle is a figure of five operations: fewer than the points.
    if (count > kMaxPathPoints / 8 || !c.Holds(count, compressed ? 8 : 16)) return false;
    out->resize(count);
    for (RectF& r : *out) {
        if (compressed) {
            r.x = c.I16(), r.y = c.I16(), r.w = c.I16(), r.h = c.I16();
        } else {
            r.x = static_cast<float>(c.F32()), r.y = static_cast<float>(c.F32());
            r.w = static_cast<float>(c.F32()), r.h = static_cast<float>(c.F32());
        }
    }
    return !c.Short();
}

Path RectPath(const RectF& r) {
    Path p;
    p.ops.push_back({PathOp::Move, {{r.x, r.y}}});
    p.ops.push_back({PathOp::Line, {{double(r.x) + r.w, r.y}}});
    p.ops.push_back({PathOp::Line, {{double(r.x) + r.w, double(r.y) + r.h}}});
    p.ops.push_back({PathOp::Line, {{r.x, double(r.y) + r.h}}});
    p.ops.push_back({PathOp::Close, {}});
    return p;
}

// EMF+ angles turn clockwise on the page (y down) from the x axis; the
// ellipse's parametric angle is found from the angle on the ellipse, as a
// sweep of 90 degrees ends on the axis of a flat ellipse too.
void AddArc(Path* out, const RectF& box, double startDeg, double sweepDeg, bool move) {
    const double rx = box.w / 2.0, ry = box.h / 2.0, cx = box.x + rx, cy = box.y + ry;
    sweepDeg = std::fmax(-360.0, std::fmin(360.0, sweepDeg));
    auto param = [&](double deg) {
        const double a = deg * kPi / 180;
        return std::atan2(std::sin(a) * rx, std::cos(a) * ry) + std::floor((deg + 180) / 360) * 2 * kPi;
    };
    double a0 = param(startDeg), a1 = param(startDeg + sweepDeg);
    if (sweepDeg >= 360) a1 = a0 + 2 * kPi;
    if (sweepDeg <= -360) a1 = a0 - 2 * kPi;
    const int steps = std::max(1, int(std::ceil(std::fabs(a1 - a0) / (kPi / 2) - 1e-9)));
    const double d = (a1 - a0) / steps, k = 4.0 / 3 * std::tan(d / 4);
    auto at = [&](double a) { return Pt{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
    auto tangent = [&](double a) { return Pt{-rx * std::sin(a), ry * std::cos(a)}; };
    if (move) out->ops.push_back({PathOp::Move, {at(a0)}});
    else out->ops.push_back({PathOp::Line, {at(a0)}});
    for (int i = 0; i < steps; ++i) {
        const double s = a0 + d * i, e = s + d;
        const Pt p0 = at(s), p3 = at(e), t0 = tangent(s), t1 = tangent(e);
        out->ops.push_back({PathOp::Curve, {{p0.x + k * t0.x, p0.y + k * t0.y}, {p3.x - k * t1.x, p3.y - k * t1.y}, p3}});
    }
}

// A cardinal spline: each segment a Bézier whose control points lie a
// third of the tension along the neighbours' chord.
Path CurvePath(const std::vector<Pt>& pts, double tension, bool closed, size_t offset, size_t segments) {
    Path p;
    const size_t n = pts.size();
    if (n < 2) return p;
    const double t = tension / 3;
    auto point = [&](long i) {
        if (closed) return pts[static_cast<size_t>(((i % long(n)) + long(n)) % long(n))];
        return pts[static_cast<size_t>(std::max(0L, std::min(long(n) - 1, i)))];
    };
    const size_t last = closed ? n : n - 1;
    const size_t from = std::min(offset, last), to = segments == 0 ? last : std::min(last, from + segments);
    p.ops.push_back({PathOp::Move, {point(long(from))}});
    for (size_t i = from; i < to; ++i) {
        const Pt a = point(long(i) - 1), b = point(long(i)), c = point(long(i) + 1), d = point(long(i) + 2);
        p.ops.push_back({PathOp::Curve,
                         {{b.x + t * (c.x - a.x), b.y + t * (c.y - a.y)}, {c.x - t * (d.x - b.x), c.y - t * (d.y - b.y)}, c}});
    }
    if (closed) p.ops.push_back({PathOp::Close, {}});
    return p;
}

std::string Utf8Of(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t u = s[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            u = 0x10000 + ((u - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (u >= 0xD800 && u < 0xE000)
            u = 0xFFFD;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6)), out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12)), out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18)), out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F)), out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}  // namespace zemfplus
