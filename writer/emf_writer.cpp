// SPDX-License-Identifier: MIT
// emf_writer.cpp: record framing and the common records.
#include "emf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace emfw {

// ---- Payload -------------------------------------------------------------

Payload& Payload::U32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
}

Payload& Payload::I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }

Payload& Payload::U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

Payload& Payload::I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }

Payload& Payload::U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

Payload& Payload::F32(float v) {
    static_assert(sizeof(float) == 4, "IEEE single");
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

Payload& Payload::Box(const ZoraBox& b) { return I32(b.left).I32(b.top).I32(b.right).I32(b.bottom); }

Payload& Payload::Point(int32_t x, int32_t y) { return I32(x).I32(y); }

Payload& Payload::Point16(int16_t x, int16_t y) { return I16(x).I16(y); }

Payload& Payload::Bytes(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Payload& Payload::Fill(size_t count, uint8_t value) {
    bytes_.insert(bytes_.end(), count, value);
    return *this;
}

Payload& Payload::Pad4() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    return *this;
}

Payload& Payload::Utf16(std::u16string_view s) {
    for (char16_t c : s) U16(static_cast<uint16_t>(c));
    return *this;
}

// ---- Bitmaps ---------------------------------------------------------------

Dib SolidDib(int32_t width, int32_t height, uint32_t color) {
    Dib dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = 24;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
    dib.bits.assign(stride * rows, 0);
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < static_cast<size_t>(width); ++c) {
            uint8_t* px = &dib.bits[r * stride + c * 3];
            px[0] = static_cast<uint8_t>(color >> 16);  // blue first in a DIB
            px[1] = static_cast<uint8_t>(color >> 8);
            px[2] = static_cast<uint8_t>(color);
        }
    }
    return dib;
}

// ---- Framing ---------------------------------------------------------------

void Writer::Put32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
}

static uint32_t Size32(size_t n) {
    if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("EMF record too large");
    return static_cast<uint32_t>(n);
}

Writer& Writer::Header(const HeaderLayout& layout) {
    hasHeader_ = bytes_.empty();
    Payload desc;
    if (!layout.description.empty()) desc.Utf16(layout.description).U16(0).Pad4();
    const size_t descUnits = layout.description.empty() ? 0 : layout.description.size() + 1;
    Payload p;
    p.Box(layout.bounds).Box(layout.frame).U32(layout.signature).U32(layout.version);
    p.U32(0).U32(0);  // nBytes, nRecords: patched by Bytes()
    p.U16(layout.nHandles).U16(0);
    p.U32(Size32(descUnits)).U32(descUnits ? Size32(kHeaderSize) : 0).U32(layout.nPalEntries);
    p.I32(layout.devicePx[0]).I32(layout.devicePx[1]).I32(layout.deviceMm[0]).I32(layout.deviceMm[1]);
    p.Bytes(desc);
    return Record(EMR_HEADER, p);
}

Writer& Writer::Record(uint32_t type, std::initializer_list<uint32_t> payload) {
    Put32(type);
    Put32(Size32(8 + 4 * payload.size()));
    for (uint32_t v : payload) Put32(v);
    ++records_;
    return *this;
}

Writer& Writer::Record(uint32_t type, const std::vector<uint8_t>& payload) {
    const size_t padded = (payload.size() + 3) / 4 * 4;
    Put32(type);
    Put32(Size32(8 + padded));
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    bytes_.insert(bytes_.end(), padded - payload.size(), 0);
    ++records_;
    return *this;
}

Writer& Writer::RecordSized(uint32_t type, uint32_t sizeField,
                            const std::vector<uint8_t>& payload) {
    Put32(type);
    Put32(sizeField);
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    ++records_;
    return *this;
}

Writer& Writer::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Writer& Writer::Eof() {
    // No palette: nPalEntries 0, offPalEntries 16 (where it would start),
    // nSizeLast the record size.
    return Record(EMR_EOF, {0, 16, static_cast<uint32_t>(kEofSize)});
}

Writer& Writer::Patch32(size_t offset, uint32_t value) {
    if (offset + 4 > bytes_.size()) throw std::out_of_range("Patch32 beyond the written bytes");
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
}

std::vector<uint8_t> Writer::Bytes() const {
    std::vector<uint8_t> out = bytes_;
    if (hasHeader_ && out.size() >= kOffRecords + 4) {
        const uint32_t total = Size32(out.size());
        for (int i = 0; i < 4; ++i) {
            out[kOffBytes + i] = static_cast<uint8_t>(total >> (8 * i));
            out[kOffRecords + i] = static_cast<uint8_t>(records_ >> (8 * i));
        }
    }
    return out;
}

// ---- Common records ----------------------------------------------------------

Writer& Writer::SetBkColor(uint32_t color) { return Record(EMR_SETBKCOLOR, {color}); }
Writer& Writer::SetTextColor(uint32_t color) { return Record(EMR_SETTEXTCOLOR, {color}); }
Writer& Writer::SetMapMode(uint32_t mode) { return Record(EMR_SETMAPMODE, {mode}); }
Writer& Writer::SetBkMode(uint32_t mode) { return Record(EMR_SETBKMODE, {mode}); }

Writer& Writer::SetWindowExt(int32_t cx, int32_t cy) {
    return Record(EMR_SETWINDOWEXTEX, Payload().I32(cx).I32(cy));
}
Writer& Writer::SetWindowOrg(int32_t x, int32_t y) {
    return Record(EMR_SETWINDOWORGEX, Payload().Point(x, y));
}
Writer& Writer::SetViewportExt(int32_t cx, int32_t cy) {
    return Record(EMR_SETVIEWPORTEXTEX, Payload().I32(cx).I32(cy));
}
Writer& Writer::SetViewportOrg(int32_t x, int32_t y) {
    return Record(EMR_SETVIEWPORTORGEX, Payload().Point(x, y));
}

Writer& Writer::SaveDc() { return Record(EMR_SAVEDC, std::vector<uint8_t>{}); }
Writer& Writer::RestoreDc(int32_t relative) {
    return Record(EMR_RESTOREDC, {static_cast<uint32_t>(relative)});
}

Writer& Writer::GdiComment(uint32_t total, uint8_t fill) {
    if (total < 12 || total % 4 != 0) throw std::invalid_argument("GdiComment size");
    const uint32_t dataSize = total - 12;
    return Record(EMR_GDICOMMENT, Payload().U32(dataSize).Fill(dataSize, fill));
}

Writer& Writer::CreatePen(uint32_t handle, uint32_t style, int32_t width, uint32_t color) {
    // LOGPEN: style, width as a POINTL whose y is unused, colour.
    return Record(EMR_CREATEPEN, Payload().U32(handle).U32(style).Point(width, 0).U32(color));
}

Writer& Writer::CreateBrush(uint32_t handle, uint32_t style, uint32_t color, uint32_t hatch) {
    return Record(EMR_CREATEBRUSHINDIRECT, {handle, style, color, hatch});
}

Writer& Writer::SelectObject(uint32_t handle) { return Record(EMR_SELECTOBJECT, {handle}); }
Writer& Writer::DeleteObject(uint32_t handle) { return Record(EMR_DELETEOBJECT, {handle}); }
Writer& Writer::MoveTo(int32_t x, int32_t y) { return Record(EMR_MOVETOEX, Payload().Point(x, y)); }
Writer& Writer::LineTo(int32_t x, int32_t y) { return Record(EMR_LINETO, Payload().Point(x, y)); }

static ZoraBox BoundsOf(const std::vector<ZoraPoint>& points) {
    if (points.empty()) return ZoraBox{0, 0, 0, 0};
    ZoraBox b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const ZoraPoint& p : points) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

Writer& Writer::Poly(uint32_t type, const std::vector<ZoraPoint>& points) {
    Payload p;
    p.Box(BoundsOf(points)).U32(Size32(points.size()));
    for (const ZoraPoint& pt : points) p.Point(pt.x, pt.y);
    return Record(type, p);
}

Writer& Writer::Poly16(uint32_t type, const std::vector<ZoraPoint>& points) {
    Payload p;
    p.Box(BoundsOf(points)).U32(Size32(points.size()));
    for (const ZoraPoint& pt : points)
        p.Point16(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y));
    return Record(type, p);
}

Writer& Writer::Rectangle(const ZoraBox& box) { return Record(EMR_RECTANGLE, Payload().Box(box)); }
Writer& Writer::Ellipse(const ZoraBox& box) { return Record(EMR_ELLIPSE, Payload().Box(box)); }

Writer& Writer::ExtTextOutW(const TextOut& t) {
    // Fixed part: header 8, rclBounds 16, iGraphicsMode, exScale, eyScale,
    // then the EMRTEXT of 40 bytes; the string follows at 76, the spacing
    // array after the string padded to 4.
    constexpr uint32_t kStringAt = 76;
    const uint32_t chars = Size32(t.text.size());
    const uint32_t dxAt = kStringAt + (chars * 2 + 3) / 4 * 4;
    Payload p;
    p.Box(t.bounds).U32(t.graphicsMode).F32(1.0f).F32(1.0f);
    p.Point(t.reference.x, t.reference.y).U32(chars).U32(kStringAt).U32(t.options).Box(t.clip);
    p.U32(t.dx.empty() ? 0 : dxAt);
    p.Utf16(t.text).Pad4();
    for (uint32_t d : t.dx) p.U32(d);
    return Record(EMR_EXTTEXTOUTW, p);
}

namespace {

// A bitmap record's BITMAPINFOHEADER, colour table and bits.
void PutDib(Payload& p, const Dib& dib) {
    const auto bitsSize = static_cast<uint32_t>(dib.bits.size());
    p.U32(40).I32(dib.width).I32(dib.height).U16(1).U16(dib.bitCount);
    p.U32(0).U32(bitsSize).I32(3780).I32(3780);  // BI_RGB, 96 dpi
    p.U32(static_cast<uint32_t>(dib.colors.size())).U32(0);
    for (uint32_t c : dib.colors) p.U32(c);
    p.Bytes(dib.bits);
}

}  // namespace

Writer& Writer::StretchDiBits(int32_t x, int32_t y, int32_t cx, int32_t cy, const Dib& dib, uint32_t rop) {
    // Fixed part of 80 bytes, then BITMAPINFOHEADER and colour table, then bits.
    constexpr uint32_t kBmiAt = 80;
    const uint32_t bmiSize = Size32(40 + 4 * dib.colors.size());
    const uint32_t bitsSize = Size32(dib.bits.size());
    const int32_t rows = dib.height < 0 ? -dib.height : dib.height;
    Payload p;
    p.Box(ZoraBox{x, y, x + cx - 1, y + cy - 1});
    p.I32(x).I32(y).I32(0).I32(0).I32(dib.width).I32(rows);    // dest, src origin, src size
    p.U32(kBmiAt).U32(bmiSize).U32(kBmiAt + bmiSize).U32(bitsSize);
    p.U32(0).U32(rop).I32(cx).I32(cy);                         // DIB_RGB_COLORS
    PutDib(p, dib);
    return Record(EMR_STRETCHDIBITS, p);
}

Writer& Writer::BitBlt(int32_t x, int32_t y, int32_t cx, int32_t cy, const Dib& dib, uint32_t rop) {
    // Fixed part of 100 bytes, then BITMAPINFOHEADER and colour table, then bits.
    constexpr uint32_t kBmiAt = 100;
    const uint32_t bmiSize = Size32(40 + 4 * dib.colors.size());
    Payload p;
    p.Box(ZoraBox{x, y, x + cx - 1, y + cy - 1});
    p.I32(x).I32(y).I32(cx).I32(cy).U32(rop).I32(0).I32(0);  // dest, dwRop, src origin
    p.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);             // xformSrc: the identity
    p.U32(0xFFFFFF).U32(0);                                   // crBkColorSrc, DIB_RGB_COLORS
    p.U32(kBmiAt).U32(bmiSize).U32(kBmiAt + bmiSize).U32(Size32(dib.bits.size()));
    PutDib(p, dib);
    return Record(EMR_BITBLT, p);
}

Writer& Writer::MaskBlt(int32_t x, int32_t y, int32_t cx, int32_t cy, const Dib& dib, const Dib& mask,
                        uint32_t rop4) {
    // Fixed part of 128 bytes, then the bitmap's header, colours and bits,
    // then the mask's.
    constexpr uint32_t kBmiAt = 128;
    const uint32_t bmiSize = Size32(40 + 4 * dib.colors.size()), bitsSize = Size32(dib.bits.size());
    const uint32_t maskAt = kBmiAt + bmiSize + bitsSize;
    const uint32_t maskBmiSize = Size32(40 + 4 * mask.colors.size());
    Payload p;
    p.Box(ZoraBox{x, y, x + cx - 1, y + cy - 1});
    p.I32(x).I32(y).I32(cx).I32(cy).U32(rop4).I32(0).I32(0);  // dest, dwRop, src origin
    p.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);              // xformSrc: the identity
    p.U32(0xFFFFFF).U32(0);                                    // crBkColorSrc, DIB_RGB_COLORS
    p.U32(kBmiAt).U32(bmiSize).U32(kBmiAt + bmiSize).U32(bitsSize);
    p.I32(0).I32(0).U32(0);                                    // the mask's origin, DIB_RGB_COLORS
    p.U32(maskAt).U32(maskBmiSize).U32(maskAt + maskBmiSize).U32(Size32(mask.bits.size()));
    PutDib(p, dib);
    PutDib(p, mask);
    return Record(EMR_MASKBLT, p);
}

Writer& Writer::CreatePalette(uint32_t handle, const std::vector<uint32_t>& colors) {
    Payload p;
    p.U32(handle).U16(0x300).U16(static_cast<uint16_t>(colors.size()));
    for (uint32_t c : colors) p.U32(c & 0x00FFFFFF);  // R, G, B, flags 0
    return Record(EMR_CREATEPALETTE, p);
}

Writer& Writer::SelectPalette(uint32_t handle) { return Record(EMR_SELECTPALETTE, {handle}); }

// ---- Helpers -------------------------------------------------------------------

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) throw std::out_of_range("Get32");
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint16_t Get16(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 2 > bytes.size()) throw std::out_of_range("Get16");
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace emfw
