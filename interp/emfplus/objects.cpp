// SPDX-License-Identifier: MIT
// objects.cpp: the EMF+ object table: EmfPlusObject records, whole or
// continued across records, read into brushes, pens, paths, regions,
// fonts, string formats and images.
#include <algorithm>
#include <memory>

#include "player.h"
#include "read.h"

namespace zemfplus {
namespace {

enum ObjectType : uint32_t { kBrush = 1, kPen, kPath, kRegion, kImage, kFont, kStringFormat, kImageAttributes, kCap };

// Everything the path's points and types say, in world units.
void AddPoint(Path* out, Pt p, uint8_t type, std::vector<Pt>* bezier) {
    const uint8_t kind = type & 0x07;
    if (kind == 0 || out->ops.empty()) {
        bezier->clear();
        out->ops.push_back({PathOp::Move, {p}});
    } else if (kind == 3) {
        bezier->push_back(p);
        if (bezier->size() == 3) {
            out->ops.push_back({PathOp::Curve, {(*bezier)[0], (*bezier)[1], (*bezier)[2]}});
            bezier->clear();
        }
    } else {
        bezier->clear();
        out->ops.push_back({PathOp::Line, {p}});
    }
    if ((type & 0x80) != 0) {
        bezier->clear();
        out->ops.push_back({PathOp::Close, {}});
    }
}

}  // namespace

const Object* Player::Get(uint32_t id, uint32_t type) {
    if (id >= kObjects || objects_[id].type != type) {
        Note("a record names an object that is not there");
        return nullptr;
    }
    return &objects_[id];
}

bool Player::Objects(Record& r) {
    const uint32_t id = r.flags & 0xFF, type = (r.flags >> 8) & 0x7F;
    const bool continued = (r.flags & 0x8000) != 0;
    if (id >= kObjects) return true;  // no such slot: the object is not kept
    if (continued) {
        // TotalObjectSize, then this record's share of the object's bytes;
        // the last share comes in a record without the flag.
        const uint32_t total = r.data.U32();
        if (r.data.Short()) return false;
        if (!pending_ || pending_->id != id || pending_->type != type || pending_->total != total) {
            if (total > kMaxObjectBytes) {
                Note("object larger than the bound not kept");
                pending_.reset();
                return true;
            }
            pending_ = std::make_unique<Pending>();
            pending_->id = id, pending_->type = type, pending_->total = total;
        }
        const size_t take = std::min(r.data.Left(), size_t(total) - std::min(size_t(total), pending_->bytes.size()));
        pending_->bytes.insert(pending_->bytes.end(), r.data.Here(), r.data.Here() + take);
        return true;
    }
    if (pending_ && pending_->id == id && pending_->type == type) {
        std::unique_ptr<Pending> whole = std::move(pending_);
        const size_t take = std::min(r.data.Left(), kMaxObjectBytes - std::min(kMaxObjectBytes, whole->bytes.size()));
        whole->bytes.insert(whole->bytes.end(), r.data.Here(), r.data.Here() + take);
        ReadObject(id, type, Cursor(whole->bytes.data(), whole->bytes.size()));
        return true;
    }
    pending_.reset();
    ReadObject(id, type, r.data);
    return true;
}

// A damaged object leaves its slot empty and the stream going: the records
// that use it draw nothing, the others still draw.
bool Player::ReadObject(uint32_t id, uint32_t type, Cursor c) {
    Object o;
    o.type = type;
    bool ok = true;
    switch (type) {
        case kBrush: ok = ReadBrush(c, &o.brush); break;
        case kPen: ok = ReadPen(c, &o.pen); break;
        case kPath: c.U32(), ok = ReadPathBody(c, &o.path); break;
        case kRegion: ok = ReadRegion(c, &o); break;
        case kImage: ok = ReadImage(c, &o.image); break;
        case kFont: {
            c.U32();
            o.font.emSize = c.F32();
            o.font.unit = c.U32();
            o.font.style = c.U32();
            c.U32();
            const uint32_t length = c.U32();
            if (!c.Holds(length, 2)) return ok = false;
            std::u16string name;
            for (uint32_t i = 0; i < length; ++i) name.push_back(static_cast<char16_t>(c.U16()));
            o.font.family = Utf8Of(name);
            break;
        }
        case kStringFormat:
            c.U32();
            o.format.flags = c.U32();
            c.U32();
            o.format.align = c.U32();
            o.format.lineAlign = c.U32();
            break;
        case kImageAttributes:
        case kCap: break;  // kept so that records naming them find them; their effects are not drawn
        default: ok = false;
    }
    ok = ok && !c.Short();
    objects_[id] = ok ? std::move(o) : Object{};
    if (!ok) Note("damaged object not kept");
    if (ok && type == kImageAttributes) Note("image attributes not applied");
    if (ok && type == kCap) Note("custom line caps drawn flat");
    return ok;
}

bool Player::ReadBrush(Cursor& c, BrushObject* b) {
    c.U32();
    const uint32_t kind = c.U32();
    switch (kind) {
        case 0: b->kind = BrushObject::Solid, b->argb = c.U32(); break;
        case 1:
            b->kind = BrushObject::Hatch;
            b->hatch = c.U32(), b->argb = c.U32(), b->back = c.U32();
            break;
        case 2: {
            // A texture: its image tiled, placed by the brush's transform.
            b->kind = BrushObject::Texture, b->argb = 0xFF808080;
            const uint32_t flags = c.U32();
            c.U32();  // wrap: tiled, as the painters lay patterns
            if ((flags & 0x02) != 0) {
                Affine& m = b->placed;
                m.xx = c.F32(), m.yx = c.F32(), m.xy = c.F32(), m.yy = c.F32(), m.x0 = c.F32(), m.y0 = c.F32();
            }
            auto image = std::make_shared<ImageObject>();
            if (!ReadImage(c, image.get())) return false;
            b->texture = std::move(image);
            break;
        }
        case 3: {
            // A path gradient: drawn in the mean of its centre and first
            // surrounding colour.
            c.U32(), c.U32();
            const uint32_t centre = c.U32();
            c.F32(), c.F32();
            const uint32_t count = c.U32();
            const uint32_t around = count > 0 ? c.U32() : centre;
            uint32_t mean = 0;
            for (int shift = 0; shift < 32; shift += 8)
                mean |= ((((centre >> shift) & 0xFF) + ((around >> shift) & 0xFF)) / 2) << shift;
            b->kind = BrushObject::PathGradient, b->argb = mean;
            Note("path gradient drawn in its mean colour");
            return !c.Short();
        }
        case 4: {
            b->kind = BrushObject::Linear;
            const uint32_t flags = c.U32();
            b->wrap = c.U32();
            const double x = c.F32(), y = c.F32(), w = c.F32(), h = c.F32();
            const uint32_t start = c.U32(), end = c.U32();
            c.U32(), c.U32();
            b->argb = start;
            Affine m;
            if ((flags & 0x02) != 0) {
                m.xx = c.F32(), m.yx = c.F32(), m.xy = c.F32(), m.yy = c.F32(), m.x0 = c.F32(), m.y0 = c.F32();
            }
            b->from = m.Apply({x, y + h / 2}), b->to = m.Apply({x + w, y + h / 2});
            b->gradient.stops = {{0, RgbOf(start)}, {100, RgbOf(end)}};
            if ((flags & 0x04) != 0) {
                // Preset colours: positions, then as many colours.
                const uint32_t n = c.U32();
                if (n < 2 || !c.Holds(n, 8)) return false;
                std::vector<double> at(n);
                for (double& v : at) v = c.F32();
                b->gradient.stops.clear();
                for (uint32_t i = 0; i < n; ++i)
                    b->gradient.stops.push_back({uint32_t(std::clamp(at[i], 0.0, 1.0) * 100 + 0.5), RgbOf(c.U32())});
            }
            break;
        }
        default: return false;
    }
    return !c.Short();
}

bool Player::ReadPen(Cursor& c, PenObject* pen) {
    c.U32(), c.U32();
    const uint32_t flags = c.U32();
    pen->unit = c.U32();
    pen->width = c.F32();
    if ((flags & 0x0001) != 0) {
        Affine& m = pen->transform;
        m.xx = c.F32(), m.yx = c.F32(), m.xy = c.F32(), m.yy = c.F32(), m.x0 = c.F32(), m.y0 = c.F32();
    }
    if ((flags & 0x0002) != 0) pen->startCap = c.I32();
    if ((flags & 0x0004) != 0) pen->endCap = c.I32();
    if ((flags & 0x0008) != 0) pen->join = c.I32();
    if ((flags & 0x0010) != 0) c.F32();  // miter limit
    if ((flags & 0x0020) != 0) pen->dashStyle = c.I32();
    if ((flags & 0x0040) != 0) c.I32();  // dashed line cap
    if ((flags & 0x0080) != 0) c.F32();  // dash offset
    if ((flags & 0x0100) != 0) {
        const uint32_t n = c.U32();
        if (!c.Holds(n, 4) || n > 1024) return false;
        for (uint32_t i = 0; i < n; ++i) pen->dashes.push_back(std::max(0.0, c.F32()));
    }
    if ((flags & 0x0200) != 0) c.I32();  // alignment
    if ((flags & 0x0400) != 0) {
        const uint32_t n = c.U32();
        if (!c.Holds(n, 4)) return false;
        c.Skip(size_t(n) * 4);
    }
    for (uint32_t bit : {0x0800u, 0x1000u}) {
        if ((flags & bit) != 0) {
            const uint32_t n = c.U32();
            c.Skip(n);
        }
    }
    if (c.Short()) return false;
    return ReadBrush(c, &pen->brush);
}

bool ReadPathBody(Cursor& c, Path* out) {
    const uint32_t count = c.U32(), flags = c.U32();
    if (c.Short() || count > kMaxPathPoints) return false;
    const bool relative = (flags & 0x0800) != 0, rle = (flags & 0x1000) != 0, compressed = (flags & 0x4000) != 0;
    std::vector<Pt> points;
    if (!ReadPointList(c, count, compressed, relative, &points)) return false;
    std::vector<uint8_t> types;
    types.reserve(count);
    while (types.size() < count) {
        const uint8_t b = c.U8();
        if (c.Short()) return false;
        if (rle && (b & 0x40) != 0) {
            const uint8_t type = c.U8();
            const size_t run = std::min<size_t>(b & 0x3F, count - types.size());
            types.insert(types.end(), run, type);
            if (c.Short()) return false;
        } else {
            types.push_back(b);
        }
    }
    std::vector<Pt> bezier;
    for (uint32_t i = 0; i < count; ++i) AddPoint(out, points[i], types[i], &bezier);
    return true;
}

// A region's tree as the figures that bound it. Unions and exclusive ors
// are their figures together (filled non-zero and even-odd); an
// intersection with everything is its other side; what the figures cannot
// say (an intersection of two shapes, a difference) keeps the figures of
// the side that bounds it, which the clip then shows too much of.
bool Player::ReadRegionNode(Cursor& c, int depth, size_t* nodes, Path* out, bool* infinite) {
    if (depth > kMaxRegionDepth || ++*nodes > kMaxRegionNodes) return false;
    const uint32_t type = c.U32();
    if (c.Short()) return false;
    switch (type) {
        case 0x10000000: {
            RectF r;
            r.x = static_cast<float>(c.F32()), r.y = static_cast<float>(c.F32());
            r.w = static_cast<float>(c.F32()), r.h = static_cast<float>(c.F32());
            const Path box = RectPath(r);
            out->ops.insert(out->ops.end(), box.ops.begin(), box.ops.end());
            *infinite = false;
            return !c.Short();
        }
        case 0x10000001: {
            const uint32_t length = c.U32();
            if (!c.Holds(length, 1)) return false;
            Cursor body(c.Here(), length);
            c.Skip(length);
            body.U32();
            *infinite = false;
            return ReadPathBody(body, out);
        }
        case 0x10000002: *infinite = false; return true;
        case 0x10000003: *infinite = true; return true;
        default: break;
    }
    if (type > 5) return false;
    Path left, right;
    bool leftAll = false, rightAll = false;
    if (!ReadRegionNode(c, depth + 1, nodes, &left, &leftAll) || !ReadRegionNode(c, depth + 1, nodes, &right, &rightAll))
        return false;
    if (type == 0) {  // intersection
        *infinite = leftAll && rightAll;
        *out = std::move(leftAll ? right : left);
        return true;
    }
    if (type == 1 && (leftAll || rightAll)) {
        *infinite = true;
        return true;
    }
    *infinite = false;
    const bool bothShapes = type <= 3 && !leftAll && !rightAll;
    *out = std::move(type == 4 || leftAll ? right : left);  // a complement is bounded by its right side
    if (bothShapes) out->ops.insert(out->ops.end(), right.ops.begin(), right.ops.end());
    return true;
}

bool Player::ReadRegion(Cursor& c, Object* o) {
    c.U32(), c.U32();  // version, node count: the tree says its own size
    size_t nodes = 0;
    o->evenOdd = true;
    return ReadRegionNode(c, 0, &nodes, &o->path, &o->infinite);
}

}  // namespace zemfplus
