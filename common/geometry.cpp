// SPDX-License-Identifier: MIT
// geometry.cpp: transform blocks, arcs and ellipses as Bézier points.
#include "geometry.h"

#include <cmath>
#include <cstring>

namespace zcommon {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Units per inch of the fixed-unit mapping modes, as the mapping block's
// scale pairs carry them (numerator 1, this denominator).
constexpr uint16_t kUnitsPerInch[] = {254, 2540, 100, 1000, 1440};
}  // namespace

Affine Then(const Affine& a, const Affine& b) {
    Affine r;
    r.xx = b.xx * a.xx + b.xy * a.yx;
    r.xy = b.xx * a.xy + b.xy * a.yy;
    r.yx = b.yx * a.xx + b.yy * a.yx;
    r.yy = b.yx * a.xy + b.yy * a.yy;
    r.x0 = b.xx * a.x0 + b.xy * a.y0 + b.x0;
    r.y0 = b.yx * a.x0 + b.yy * a.y0 + b.y0;
    return r;
}

double FracValue(uint32_t pair) {
    const auto num = static_cast<int16_t>(pair >> 16);
    auto den = static_cast<int16_t>(pair & 0xFFFF);
    if (den == 0) den = 1;
    return static_cast<double>(num) / static_cast<double>(den);
}

bool IsFixedUnitBlock(const XformBlock& b) {
    if (b.flags == 1 || (b.flags & 0xC0) != 0 || (b.flags & 0x30) == 0) return false;
    if (b.scaleX != b.scaleY || (b.scaleX >> 16) != 1) return false;
    for (uint16_t u : kUnitsPerInch)
        if ((b.scaleX & 0xFFFF) == u) return true;
    return false;
}

Affine BlockToAffine(const XformBlock& b, double deviceUnitsPerInch) {
    Affine m;
    if (b.flags == 1) return m;
    double sx = (b.flags & 0x10) ? FracValue(b.scaleX) : 1.0;
    double sy = (b.flags & 0x20) ? FracValue(b.scaleY) : 1.0;
    const double c1 = (b.flags & 0x40) ? FracValue(b.cross1) : 0.0;
    const double c2 = (b.flags & 0x80) ? FracValue(b.cross2) : 0.0;
    const double tx = (b.flags & 0x04) ? b.translateX : 0.0;
    const double ty = (b.flags & 0x08) ? b.translateY : 0.0;
    if (IsFixedUnitBlock(b)) {
        sx *= deviceUnitsPerInch;
        sy *= -deviceUnitsPerInch;
    }
    const double ox = b.originX, oy = b.originY;
    // x' = (x - ox) * sx + (y - oy) * c1 + ox + tx
    // y' = (x - ox) * c2 + (y - oy) * sy + oy + ty
    // c1 is the metafile's eM21 (x from y), c2 its eM12 (y from x).
    m.xx = sx;
    m.xy = c1;
    m.yx = c2;
    m.yy = sy;
    m.x0 = ox + tx - sx * ox - c1 * oy;
    m.y0 = oy + ty - c2 * ox - sy * oy;
    return m;
}

bool ReadTransform(const uint8_t* payload, uint32_t size, std::vector<XformBlock>* blocks) {
    blocks->clear();
    if (payload == nullptr || size < 4) return false;
    uint32_t count = 0;
    std::memcpy(&count, payload, 4);
    if (count < 1 || count > 2 || size < 4 + count * sizeof(XformBlock)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        XformBlock b;
        std::memcpy(&b, payload + 4 + i * sizeof(XformBlock), sizeof b);
        blocks->push_back(b);
    }
    return true;
}

bool ReadLogicalTransform(const uint8_t* payload, uint32_t size, double deviceUnitsPerInch, LogicalTransform* out) {
    std::vector<XformBlock> blocks;
    if (!ReadTransform(payload, size, &blocks)) return false;
    out->logical = Affine{};
    for (const XformBlock& b : blocks) out->logical = Then(out->logical, BlockToAffine(b, deviceUnitsPerInch));
    // The world block always carries all six coefficient bits; a single
    // block without them is the mapping block.
    const XformBlock* mapping = blocks.size() == 2 ? &blocks[1] : blocks[0].flags != 0xFC ? &blocks[0] : nullptr;
    out->mapScaleY = mapping ? std::fabs(BlockToAffine(*mapping, deviceUnitsPerInch).yy) : 1.0;
    return true;
}

std::vector<Pt> EllipseParam(double cx, double cy, double rx, double ry, double t0, double t1) {
    std::vector<Pt> pts;
    const double sweep = t1 - t0;
    int segments = static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9));
    if (segments < 1) segments = 1;
    if (segments > 64) segments = 64;
    const double step = sweep / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    pts.push_back({cx + rx * std::cos(t0), cy + ry * std::sin(t0)});
    for (int i = 0; i < segments; ++i) {
        const double a = t0 + step * i, b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        pts.push_back({cx + rx * (ca - k * sa), cy + ry * (sa + k * ca)});
        pts.push_back({cx + rx * (cb + k * sb), cy + ry * (sb - k * cb)});
        pts.push_back({cx + rx * cb, cy + ry * sb});
    }
    return pts;
}

namespace {

struct Ellipse {
    double cx, cy, rx, ry;
};

Ellipse FromBox(const ZoraBox& box) {
    const double l = box.left, r = box.right, t = box.top, b = box.bottom;
    return {(l + r) / 2, (t + b) / 2, std::fabs(r - l) / 2, std::fabs(b - t) / 2};
}

// The ellipse parameter of the point where the ray from the centre through p
// meets the ellipse.
double RayParam(const Ellipse& e, Pt p) {
    const double dx = p.x - e.cx, dy = p.y - e.cy;
    if (dx == 0 && dy == 0) return 0;
    return std::atan2(dy * e.rx, dx * e.ry);
}

}  // namespace

std::vector<Pt> ArcByRays(const ZoraBox& box, Pt start, Pt end, bool clockwise) {
    const Ellipse e = FromBox(box);
    const double t0 = RayParam(e, start);
    double t1 = RayParam(e, end);
    // With y down, a growing parameter turns clockwise on the screen.
    if (clockwise) {
        while (t1 <= t0) t1 += 2 * kPi;
    } else {
        while (t1 >= t0) t1 -= 2 * kPi;
    }
    return EllipseParam(e.cx, e.cy, e.rx, e.ry, t0, t1);
}

std::vector<Pt> ArcByAngles(const ZoraBox& box, double a0, double a1, bool clockwise) {
    const Ellipse e = FromBox(box);
    // Angles count counterclockwise on the screen: negate them for y down.
    const double s = clockwise ? 1.0 : -1.0;
    double sweep = a1 - a0;
    if (sweep > 20 * kPi) sweep = 20 * kPi;
    if (sweep < -20 * kPi) sweep = -20 * kPi;
    return EllipseParam(e.cx, e.cy, e.rx, e.ry, s * a0, s * (a0 + sweep));
}

}  // namespace zcommon
