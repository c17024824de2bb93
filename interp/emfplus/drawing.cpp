// SPDX-License-Identifier: MIT
// drawing.cpp: the EMF+ drawing records (shapes, lines, polygons, paths,
// curves, regions) and the drawing state their brushes and pens make.
#include <cmath>

#include "gdi.h"
#include "player.h"
#include "read.h"

namespace zemfplus {
namespace gdi = zcommon::gdi;
namespace {

constexpr uint16_t kSolidFlag = 0x8000, kCompressed = 0x4000, kClosedOrWinding = 0x2000, kRelative = 0x0800;

// The dash patterns of EMF+'s dash styles, in pen widths.
const std::vector<double> kDashStyles[] = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};

double LinearScale(const Affine& m) { return std::sqrt(std::fabs(m.Det())); }

// EMF+'s 53 hatch styles as the six GDI hatches that look most like them
// (the light, dark, wide and dashed lines as their lines, the dotted and
// small grids as grids), or -1 and the share of the foreground for those
// drawn as a blend of the two colours (the percentages, confetti, bricks).
struct HatchLook {
    int8_t gdi;
    uint8_t percent;
};
constexpr HatchLook kHatches[53] = {
    {0, 0},   {1, 0},   {2, 0},   {3, 0},   {4, 0},   {5, 0},   {-1, 5},  {-1, 10}, {-1, 20}, {-1, 25}, {-1, 30},
    {-1, 40}, {-1, 50}, {-1, 60}, {-1, 70}, {-1, 75}, {-1, 80}, {-1, 90}, {2, 0},   {3, 0},   {2, 0},   {3, 0},
    {2, 0},   {3, 0},   {1, 0},   {0, 0},   {1, 0},   {0, 0},   {1, 0},   {0, 0},   {2, 0},   {3, 0},   {0, 0},
    {1, 0},   {-1, 30}, {-1, 40}, {-1, 50}, {-1, 50}, {-1, 50}, {-1, 50}, {-1, 50}, {-1, 50}, {-1, 30}, {4, 0},
    {5, 0},   {-1, 50}, {-1, 50}, {-1, 50}, {4, 0},   {-1, 50}, {-1, 50}, {5, 0},   {-1, 50},
};

uint32_t Blend(uint32_t fore, uint32_t back, uint32_t percent) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= ((((fore >> s) & 0xFF) * percent + ((back >> s) & 0xFF) * (100 - percent)) / 100) << s;
    return out;
}

}  // namespace

zinterp::DrawState Player::FillState(const BrushObject& b, const Path& picture) {
    zinterp::DrawState d;
    d.plus.on = true;
    d.plus.antialias = antialias_;
    d.pen.style = gdi::PS_NULL;
    d.unit = std::max(1.0, LinearScale(page_.device));
    d.brush = {ZORA_BRUSH_SOLID, RgbOf(b.argb), 0, false};
    d.plus.brushAlpha = AlphaOf(b.argb);
    if (b.kind == BrushObject::Hatch) {
        const HatchLook look = b.hatch < 53 ? kHatches[b.hatch] : HatchLook{-1, 50};
        if (look.gdi >= 0) {
            d.brush = {ZORA_BRUSH_HATCHED, RgbOf(b.argb), uint32_t(look.gdi), false};
            d.bkColor = RgbOf(b.back);
            d.bkMode = AlphaOf(b.back) != 0 ? gdi::OPAQUE : gdi::TRANSPARENT;
            if (b.hatch > gdi::HS_DIAGCROSS) Note("hatch style drawn as the nearest GDI hatch");
        } else {
            const uint32_t mean = Blend(b.argb, b.back, look.percent);
            d.brush.color = RgbOf(mean);
            d.plus.brushAlpha = AlphaOf(mean);
            Note("hatch style drawn as a blend of its colours");
        }
    } else if (b.kind == BrushObject::Texture && b.texture && b.texture->kind != ImageObject::Other &&
               b.texture->kind != ImageObject::Metafile && b.texture->kind != ImageObject::None) {
        // Its pixels tiled from the brush's origin, one image pixel as wide
        // as the brush's transform and the page make it.
        texture_ = PictureOf(*b.texture);
        const Affine placed = zcommon::Then(b.placed, ToPicture());
        d.brush = {ZORA_BRUSH_IMAGE_PATTERN, 0, 0, false};
        d.plus.brushAlpha = 255;
        d.plus.texture = &texture_;
        d.brushOrigin = placed.Apply({0, 0});
        d.unit = LinearScale(placed);
    } else if (b.kind == BrushObject::Linear && !b.gradient.stops.empty()) {
        d.brush = {ZORA_BRUSH_GRADIENT, RgbOf(b.argb), 0, false};
        d.gradient = &b.gradient;
        d.gradientFrom = Map(b.from);
        d.gradientTo = Map(b.to);
        if (b.wrap != 4) Tile(b, picture, &d);
    }
    return d;
}

// A tiled gradient repeats along its axis (flipped every other time for the
// flipping wrap modes): the painters' gradients pad, so the axis is
// stretched over the tiles the figure spans and the stops laid in each.
void Player::Tile(const BrushObject& b, const Path& picture, zinterp::DrawState* d) {
    constexpr int kMaxTiles = 12;
    const Pt a = d->gradientFrom, e = d->gradientTo;
    const double dx = e.x - a.x, dy = e.y - a.y, len2 = dx * dx + dy * dy;
    if (!(len2 > 1e-9) || picture.ops.empty()) return;
    double lo = 1e300, hi = -1e300;
    for (const PathOp& op : picture.ops)
        for (const Pt& p : op.p) {
            if (op.kind == PathOp::Close) break;
            const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
            lo = std::fmin(lo, t), hi = std::fmax(hi, t);
        }
    // A point on a tile's edge by rounding alone adds no tile: the last bits
    // of t differ between builds (and targets), the tiles must not.
    constexpr double kEdge = 1e-9;
    const double first = std::floor(lo + kEdge), last = std::ceil(hi - kEdge);
    const int tiles = int(last - first);
    if (tiles <= 1 || tiles > kMaxTiles) return;
    tiled_.angle = b.gradient.angle;
    tiled_.stops.clear();
    for (int k = 0; k < tiles; ++k) {
        const bool flip = b.wrap != 0 && (long(first) + k) % 2 != 0;
        for (size_t i = 0; i < b.gradient.stops.size(); ++i) {
            const auto& stop = b.gradient.stops[flip ? b.gradient.stops.size() - 1 - i : i];
            const double at = (k + (flip ? 100.0 - stop.first : double(stop.first)) / 100) / tiles;
            tiled_.stops.push_back({uint32_t(std::lround(at * 100)), stop.second});
        }
    }
    d->gradient = &tiled_;
    d->gradientFrom = {a.x + first * dx, a.y + first * dy};
    d->gradientTo = {a.x + last * dx, a.y + last * dy};
}

zinterp::DrawState Player::StrokeState(const PenObject& pen) {
    zinterp::DrawState d;
    d.plus.on = true;
    d.plus.antialias = antialias_;
    d.brush.style = ZORA_BRUSH_HOLLOW;
    d.unit = std::max(1.0, LinearScale(page_.device));
    d.pen = {gdi::PS_SOLID, 1, RgbOf(pen.brush.argb)};
    d.plus.penAlpha = AlphaOf(pen.brush.argb);
    // A width in world units goes through the world transform; one in a
    // unit of its own is device pixels at the header's resolution.
    const double picture = pen.unit == 0 ? LinearScale(ToPicture()) : UnitPixels(pen.unit) * LinearScale(page_.device);
    const double width = pen.width * LinearScale(pen.transform) * picture;
    d.plus.penWidth = std::isfinite(width) ? std::fmin(width, 1e5) : 1;
    const double dashUnit = std::fmax(d.plus.penWidth, 1.0);
    const std::vector<double>& dashes =
        pen.dashStyle == 5 ? pen.dashes : kDashStyles[pen.dashStyle >= 0 && pen.dashStyle <= 4 ? pen.dashStyle : 0];
    for (double v : dashes) d.plus.dashes.push_back(v * dashUnit);
    d.plus.cap = pen.startCap == 2 ? zinterp::PlusStyle::Round : pen.startCap == 1 ? zinterp::PlusStyle::Square
                                                                                   : zinterp::PlusStyle::Flat;
    d.plus.join = pen.join == 2 ? zinterp::PlusStyle::RoundJoin : pen.join == 1 ? zinterp::PlusStyle::Bevel
                                                                                : zinterp::PlusStyle::Miter;
    return d;
}

bool Player::BrushOf(uint16_t flags, uint32_t value, BrushObject* out) {
    if ((flags & kSolidFlag) != 0) {
        *out = BrushObject{};
        out->argb = value;
        return true;
    }
    const Object* o = Get(value, 1);
    if (o == nullptr) return false;
    *out = o->brush;
    return true;
}

void Player::Fill(const Path& world, const BrushObject& b, bool evenOdd) {
    if (world.ops.empty()) return;
    OwnClip();
    const Path picture = MapPath(world);
    zinterp::DrawState d = FillState(b, picture);
    d.fillMode = evenOdd ? gdi::ALTERNATE : gdi::WINDING;
    device_.Figure(picture, true, false, d);
    ++stats_.drawn;
}

void Player::Stroke(const Path& world, const PenObject& pen) {
    if (world.ops.empty()) return;
    OwnClip();
    device_.Figure(MapPath(world), false, true, StrokeState(pen));
    ++stats_.drawn;
}

bool Player::Drawing(Record& r) {
    Cursor& c = r.data;
    const Type type = static_cast<Type>(r.type);
    const bool compressed = (r.flags & kCompressed) != 0, relative = (r.flags & kRelative) != 0;
    BrushObject brush;
    const Object* penObject = nullptr;
    auto pen = [&](uint32_t id) { return (penObject = Get(id, 2)) != nullptr; };
    std::vector<Pt> points;
    std::vector<RectF> rects;
    switch (type) {
        case Type::Clear: {
            const uint32_t argb = c.U32();
            if (c.Short()) return false;
            BrushObject b;
            b.argb = argb;
            OwnClip();
            Path page = RectPath({0, 0, float(page_.width), float(page_.height)});
            device_.Figure(page, true, false, FillState(b, page));
            ++stats_.drawn;
            return true;
        }
        case Type::FillRects: {
            const uint32_t id = c.U32(), count = c.U32();
            if (!ReadRectList(c, count, compressed, &rects)) return false;
            if (!BrushOf(r.flags, id, &brush)) return true;
            Path all;
            for (const RectF& rect : rects) {
                const Path p = RectPath(rect);
                all.ops.insert(all.ops.end(), p.ops.begin(), p.ops.end());
            }
            Fill(all, brush, false);
            return true;
        }
        case Type::DrawRects: {
            const uint32_t count = c.U32();
            if (!ReadRectList(c, count, compressed, &rects)) return false;
            if (!pen(r.flags & 0xFF)) return true;
            for (const RectF& rect : rects) Stroke(RectPath(rect), penObject->pen);
            return true;
        }
        case Type::FillPolygon:
        case Type::FillClosedCurve: {
            const uint32_t id = c.U32();
            const double tension = type == Type::FillClosedCurve ? c.F32() : 0;
            const uint32_t count = c.U32();
            if (!ReadPointList(c, count, compressed, relative, &points)) return false;
            if (!BrushOf(r.flags, id, &brush) || points.empty()) return true;
            Path p;
            if (type == Type::FillClosedCurve) {
                p = CurvePath(points, tension, true, 0, 0);
            } else {
                p.ops.push_back({PathOp::Move, {points[0]}});
                for (size_t i = 1; i < points.size(); ++i) p.ops.push_back({PathOp::Line, {points[i]}});
                p.ops.push_back({PathOp::Close, {}});
            }
            Fill(p, brush, type == Type::FillPolygon || (r.flags & kClosedOrWinding) == 0);
            return true;
        }
        case Type::DrawLines:
        case Type::DrawBeziers:
        case Type::DrawClosedCurve:
        case Type::DrawCurve: {
            double tension = 0;
            uint32_t offset = 0, segments = 0;
            if (type == Type::DrawClosedCurve || type == Type::DrawCurve) tension = c.F32();
            if (type == Type::DrawCurve) offset = c.U32(), segments = c.U32();
            const uint32_t count = c.U32();
            if (!ReadPointList(c, count, compressed, relative && type != Type::DrawCurve, &points)) return false;
            if (!pen(r.flags & 0xFF) || points.empty()) return true;
            Path p;
            if (type == Type::DrawCurve || type == Type::DrawClosedCurve) {
                p = CurvePath(points, tension, type == Type::DrawClosedCurve, offset, segments);
            } else {
                p.ops.push_back({PathOp::Move, {points[0]}});
                if (type == Type::DrawBeziers) {
                    for (size_t i = 1; i + 2 < points.size(); i += 3)
                        p.ops.push_back({PathOp::Curve, {points[i], points[i + 1], points[i + 2]}});
                } else {
                    for (size_t i = 1; i < points.size(); ++i) p.ops.push_back({PathOp::Line, {points[i]}});
                }
                if (type == Type::DrawLines && (r.flags & kClosedOrWinding) != 0) p.ops.push_back({PathOp::Close, {}});
            }
            Stroke(p, penObject->pen);
            return true;
        }
        case Type::FillEllipse:
        case Type::FillPie:
        case Type::DrawEllipse:
        case Type::DrawPie:
        case Type::DrawArc: {
            const bool fill = type == Type::FillEllipse || type == Type::FillPie;
            const uint32_t id = fill ? c.U32() : 0;
            const bool whole = type == Type::FillEllipse || type == Type::DrawEllipse;
            const double start = whole ? 0 : c.F32(), sweep = whole ? 360 : c.F32();
            if (!ReadRectList(c, 1, compressed, &rects)) return false;
            Path p;
            const bool pie = type == Type::FillPie || type == Type::DrawPie;
            if (pie) p.ops.push_back({PathOp::Move, {{rects[0].x + rects[0].w / 2.0, rects[0].y + rects[0].h / 2.0}}});
            AddArc(&p, rects[0], start, sweep, !pie);
            if (type != Type::DrawArc) p.ops.push_back({PathOp::Close, {}});
            if (fill) {
                if (BrushOf(r.flags, id, &brush)) Fill(p, brush, false);
            } else if (pen(r.flags & 0xFF)) {
                Stroke(p, penObject->pen);
            }
            return true;
        }
        case Type::FillPath:
        case Type::FillRegion: {
            const uint32_t id = c.U32();
            if (c.Short()) return false;
            const Object* o = Get(r.flags & 0xFF, type == Type::FillPath ? 3 : 4);
            if (o == nullptr || !BrushOf(r.flags, id, &brush)) return true;
            if (o->infinite) {
                OwnClip();
                const Path page = RectPath({0, 0, float(page_.width), float(page_.height)});
                device_.Figure(page, true, false, FillState(brush, page));
                ++stats_.drawn;
                return true;
            }
            Fill(o->path, brush, o->evenOdd);
            return true;
        }
        case Type::DrawPath: {
            const uint32_t id = c.U32();
            if (c.Short()) return false;
            const Object* o = Get(r.flags & 0xFF, 3);
            if (o != nullptr && pen(id)) Stroke(o->path, penObject->pen);
            return true;
        }
        default: Unread(r.type); return true;
    }
}

}  // namespace zemfplus
