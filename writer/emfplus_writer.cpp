// SPDX-License-Identifier: MIT
// emfplus_writer.cpp: EMF+ records in an EMR_GDICOMMENT.
#include "emfplus_writer.h"

namespace emfw {
namespace {

constexpr uint32_t kGraphicsVersion = 0xDBC01002;  // the EMF+ signature and version 1.1 GDI+

}  // namespace

Payload& PlusRectTo(Payload& p, const PlusRect& r) { return p.F32(r.x).F32(r.y).F32(r.w).F32(r.h); }

Plus& Plus::Record(uint16_t type, uint16_t flags, const std::vector<uint8_t>& data) {
    Payload p;
    p.U16(type).U16(flags).U32(static_cast<uint32_t>(12 + data.size())).U32(static_cast<uint32_t>(data.size()));
    p.Bytes(data);
    bytes_.insert(bytes_.end(), p.Data().begin(), p.Data().end());
    return *this;
}

Plus& Plus::Header(bool dual, uint32_t dpi) {
    return Record(0x4001, dual ? 1 : 0, Payload().U32(kGraphicsVersion).U32(1).U32(dpi).U32(dpi));
}

Plus& Plus::Object(uint8_t id, PlusObject type, const std::vector<uint8_t>& body, bool continued, uint32_t total) {
    Payload p;
    if (continued) p.U32(total);
    p.Bytes(body);
    return Record(0x4008, static_cast<uint16_t>(id | type << 8 | (continued ? 0x8000 : 0)), p);
}

Plus& Plus::SolidBrush(uint8_t id, uint32_t argb) {
    return Object(id, kPlusBrush, Payload().U32(kGraphicsVersion).U32(0).U32(argb));
}

Plus& Plus::Pen(uint8_t id, float width, uint32_t argb, uint32_t unit, int32_t dashStyle) {
    Payload p;
    p.U32(kGraphicsVersion).U32(0).U32(dashStyle >= 0 ? 0x20 : 0).U32(unit).F32(width);
    if (dashStyle >= 0) p.I32(dashStyle);
    p.U32(kGraphicsVersion).U32(0).U32(argb);
    return Object(id, kPlusPen, p);
}

Plus& Plus::Path(uint8_t id, const std::vector<PlusPoint>& points, const std::vector<uint8_t>& types) {
    Payload p;
    p.U32(kGraphicsVersion).U32(static_cast<uint32_t>(points.size())).U32(0);
    for (const PlusPoint& pt : points) p.F32(pt.x).F32(pt.y);
    for (uint8_t t : types) p.U8(t);
    p.Pad4();
    return Object(id, kPlusPath, p);
}

Plus& Plus::Font(uint8_t id, float em, uint32_t unit, const std::u16string& family, uint32_t style) {
    Payload p;
    p.U32(kGraphicsVersion).F32(em).U32(unit).U32(style).U32(0).U32(static_cast<uint32_t>(family.size()));
    p.Utf16(family).Pad4();
    return Object(id, kPlusFont, p);
}

Plus& Plus::FillRects(uint32_t brush, bool color, const std::vector<PlusRect>& rects) {
    Payload p;
    p.U32(brush).U32(static_cast<uint32_t>(rects.size()));
    for (const PlusRect& r : rects) PlusRectTo(p, r);
    return Record(0x400A, color ? 0x8000 : 0, p);
}

Plus& Plus::DrawRects(uint8_t pen, const std::vector<PlusRect>& rects) {
    Payload p;
    p.U32(static_cast<uint32_t>(rects.size()));
    for (const PlusRect& r : rects) PlusRectTo(p, r);
    return Record(0x400B, pen, p);
}

Plus& Plus::FillEllipse(uint32_t brush, bool color, const PlusRect& box) {
    Payload p;
    p.U32(brush);
    PlusRectTo(p, box);
    return Record(0x400E, color ? 0x8000 : 0, p);
}

Plus& Plus::DrawLines(uint8_t pen, const std::vector<PlusPoint>& points, bool closed) {
    Payload p;
    p.U32(static_cast<uint32_t>(points.size()));
    for (const PlusPoint& pt : points) p.F32(pt.x).F32(pt.y);
    return Record(0x400D, static_cast<uint16_t>(pen | (closed ? 0x2000 : 0)), p);
}

Plus& Plus::FillPath(uint8_t path, uint32_t brush, bool color) {
    return Record(0x4014, static_cast<uint16_t>(path | (color ? 0x8000 : 0)), Payload().U32(brush));
}

Plus& Plus::DrawString(uint8_t font, uint32_t argb, const std::u16string& text, const PlusRect& layout) {
    Payload p;
    p.U32(argb).U32(0xFFFFFFFF).U32(static_cast<uint32_t>(text.size()));
    PlusRectTo(p, layout);
    p.Utf16(text).Pad4();
    return Record(0x401C, static_cast<uint16_t>(font | 0x8000), p);
}

Plus& Plus::SetWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy) {
    return Record(0x402A, 0, Payload().F32(m11).F32(m12).F32(m21).F32(m22).F32(dx).F32(dy));
}

Plus& Plus::SetClipRect(const PlusRect& r, uint32_t combine) {
    Payload p;
    PlusRectTo(p, r);
    return Record(0x4032, static_cast<uint16_t>(combine << 8), p);
}

Writer& Plus::Comment(Writer& w) const {
    Payload p;
    p.U32(static_cast<uint32_t>(4 + bytes_.size())).U32(0x2B464D45).Bytes(bytes_);
    return w.Record(EMR_GDICOMMENT, p);
}

}  // namespace emfw
