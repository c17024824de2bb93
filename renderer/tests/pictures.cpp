// SPDX-License-Identifier: MIT
// pictures.cpp: the metafiles of the picture tests.
#include "pictures.h"

#include <optional>

#include "emf_writer.h"

namespace pictures {
namespace {

using emfw::Payload;
using emfw::Writer;

constexpr uint32_t kBsSolid = 0, kBsNull = 1, kBsHatched = 2;
constexpr uint32_t kPsSolid = 0, kPsNull = 5;

Writer Begin() {
    emfw::HeaderLayout layout;
    layout.frame = {0, 0, 6250, 6250};  // 200 x 200 device pixels
    layout.bounds = {0, 0, 200, 200};
    layout.nHandles = 32;
    Writer w;
    w.Header(layout);
    return w;
}

void Font(Writer& w, uint32_t handle, int32_t height, int32_t weight, int32_t orientation,
          uint8_t italic, uint8_t underline, std::u16string_view face, uint8_t charSet = 0) {
    Payload f;
    f.U32(handle).I32(height).I32(0).I32(orientation).I32(orientation).I32(weight);
    f.U8(italic).U8(underline).U8(0).U8(charSet).U8(0).U8(0).U8(0).U8(0x20);
    f.Utf16(face);
    f.Fill(2 * (32 - face.size()) + 64 + 32 + 4, 0);
    w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, f.Data());
    w.SelectObject(handle);
}

// The record's rectangle (bounds, and rcl for the opaque and clipped
// options) is 100 x 20 below and right of the point unless given.
void Text(Writer& w, int32_t x, int32_t y, std::u16string text, uint32_t options = 0,
          std::vector<uint32_t> dx = {}, std::optional<ZoraBox> box = std::nullopt) {
    emfw::TextOut t;
    t.reference = {x, y};
    t.text = std::move(text);
    t.options = options;
    t.dx = std::move(dx);
    t.bounds = box.value_or(ZoraBox{x, y, x + 100, y + 20});
    t.clip = t.bounds;
    w.ExtTextOutW(t);
}

// EMR_STRETCHDIBITS of a bitmap given as its header fields, colour table
// and bits, so that every bit depth and compression can be written.
void Bitmap(Writer& w, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t width, int32_t height,
            uint16_t bitCount, uint32_t compression, const std::vector<uint32_t>& colors,
            const std::vector<uint8_t>& bits) {
    const uint32_t cbBmi = 40 + 4 * static_cast<uint32_t>(colors.size());
    Payload p;
    p.Box({x, y, x + cx, y + cy}).I32(x).I32(y).I32(0).I32(0).I32(width).I32(height < 0 ? -height : height);
    p.U32(80).U32(cbBmi).U32(80 + cbBmi).U32(static_cast<uint32_t>(bits.size()));
    p.U32(0).U32(0x00CC0020).I32(cx).I32(cy);
    p.U32(40).I32(width).I32(height).U16(1).U16(bitCount).U32(compression);
    p.U32(static_cast<uint32_t>(bits.size())).U32(0).U32(0).U32(static_cast<uint32_t>(colors.size())).U32(0);
    for (uint32_t c : colors) p.U32(c);
    p.Bytes(bits);
    w.Record(emfw::EMR_STRETCHDIBITS, p.Pad4().Data());
}

// EMR_STRETCHBLT of a whole 24-bit bitmap onto (x, y, cx, cy), SRCCOPY, with
// the identity source transform.
void StretchBlt(Writer& w, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t width, int32_t height,
                const std::vector<uint8_t>& bits) {
    Payload p;
    p.Box({x, y, x + cx, y + cy}).I32(x).I32(y).I32(cx).I32(cy).U32(0x00CC0020).I32(0).I32(0);
    p.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);  // xformSrc
    p.U32(0).U32(0);                              // crBkColorSrc, iUsageSrc
    p.U32(108).U32(40).U32(148).U32(static_cast<uint32_t>(bits.size()));
    p.I32(width).I32(height < 0 ? -height : height);
    p.U32(40).I32(width).I32(height).U16(1).U16(24).U32(0);
    p.U32(static_cast<uint32_t>(bits.size())).U32(0).U32(0).U32(0).U32(0);
    p.Bytes(bits);
    w.Record(emfw::EMR_STRETCHBLT, p.Pad4().Data());
}

Picture Shapes() {
    Writer w = Begin();
    w.CreatePen(1, kPsSolid, 3, 0x00000000).SelectObject(1);
    // The six hatches, on an opaque yellow background for the last three.
    for (uint32_t h = 0; h < 6; ++h) {
        if (h == 3) w.SetBkMode(2).SetBkColor(0x0080FFFF);
        w.CreateBrush(10 + h, kBsHatched, 0x00800000, h).SelectObject(10 + h);
        const int32_t x = 5 + 32 * static_cast<int32_t>(h);
        w.Rectangle({x, 5, x + 28, 40});
    }
    w.SetBkMode(1);
    w.CreateBrush(2, kBsSolid, 0x000000C0).SelectObject(2);
    w.Ellipse({10, 50, 70, 100});
    w.Record(emfw::EMR_PIE, {80, 50, 130, 100, 130, 75, 105, 50});
    w.Record(emfw::EMR_CHORD, {140, 50, 195, 100, 195, 75, 140, 75});
    w.CreateBrush(3, kBsSolid, 0x0000A000).SelectObject(3);
    w.Record(emfw::EMR_ROUNDRECT, {10, 110, 90, 150, 20, 20});
    // Pen styles.
    for (uint32_t s = 1; s <= 4; ++s) {
        w.CreatePen(20 + s, s, 1, 0x00FF0000).SelectObject(20 + s);
        const int32_t y = 110 + 8 * static_cast<int32_t>(s);
        w.Polyline({{100, y}, {195, y}});
    }
    // A star in both fill modes.
    w.CreatePen(4, kPsNull, 0, 0).SelectObject(4);
    const std::vector<ZoraPoint> star = {{30, 160}, {50, 198}, {10, 172}, {50, 172}, {10, 198}};
    w.Poly(emfw::EMR_POLYGON, star);
    w.Record(emfw::EMR_SETPOLYFILLMODE, {2});
    std::vector<ZoraPoint> star2;
    for (ZoraPoint p : star) star2.push_back({p.x + 60, p.y});
    w.Poly(emfw::EMR_POLYGON, star2);
    w.CreatePen(5, kPsSolid, 2, 0x00000000).SelectObject(5);
    w.Record(emfw::EMR_SETARCDIRECTION, {2});
    w.Record(emfw::EMR_ARC, {130, 160, 190, 198, 190, 179, 130, 179});
    w.Eof();
    return {"shapes", w.Bytes()};
}

Picture Clipping() {
    Writer w = Begin();
    w.CreatePen(1, kPsNull, 0, 0).SelectObject(1);
    w.CreateBrush(2, kBsSolid, 0x00C06000).SelectObject(2);
    // One quarter of the picture per mode: a circle, then the mode with a
    // second circle, then the quarter filled.
    const uint32_t modes[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        const int32_t x = (i % 2) * 100, y = (i / 2) * 100;
        w.Record(emfw::EMR_BEGINPATH, {});
        w.Ellipse({x + 10, y + 10, x + 70, y + 70});
        w.Record(emfw::EMR_ENDPATH, {});
        w.Record(emfw::EMR_SELECTCLIPPATH, {5});
        w.Record(emfw::EMR_BEGINPATH, {});
        w.Ellipse({x + 30, y + 30, x + 90, y + 90});
        w.Record(emfw::EMR_ENDPATH, {});
        w.Record(emfw::EMR_SELECTCLIPPATH, {modes[i]});
        w.Rectangle({x, y, x + 100, y + 100});
        w.Record(emfw::EMR_RESTOREDC, {static_cast<uint32_t>(-1)});
    }
    w.Eof();
    return {"clipping", w.Bytes()};
}

Picture Texts() {
    Writer w = Begin();
    w.SetTextColor(0x00000000);
    Font(w, 1, -16, 400, 0, 0, 0, u"Liberation Sans");
    Text(w, 10, 10, u"Left top");
    w.Record(emfw::EMR_SETTEXTALIGN, {6 | 24});  // centred on the baseline
    Font(w, 2, -20, 700, 0, 1, 1, u"Liberation Serif");
    w.SetTextColor(0x00C00000);
    Text(w, 100, 60, u"Bold italic");
    w.Record(emfw::EMR_SETTEXTALIGN, {2 | 8});  // right, bottom
    w.SetBkColor(0x0000FFFF);
    Font(w, 3, -14, 400, 0, 0, 0, u"Liberation Mono");
    // ETO_OPAQUE fills its rectangle, here a margin around the text.
    Text(w, 190, 100, u"Opaque", 2, {}, ZoraBox{130, 80, 194, 104});
    w.Record(emfw::EMR_SETTEXTALIGN, {0});
    w.SetTextColor(0x00008000);
    Text(w, 10, 110, u"Spaced", 0, {16, 16, 16, 16, 16, 16});
    Font(w, 4, -16, 400, 900, 0, 0, u"Liberation Sans");
    w.SetTextColor(0x000000C0);
    Text(w, 20, 195, u"Rotated");
    w.Eof();
    return {"text", w.Bytes()};
}

Picture Images() {
    Writer w = Begin();
    // 1 bit: a 4 x 4 checker board, bottom-up.
    Bitmap(w, 5, 5, 60, 60, 4, 4, 1, 0, {0x00000000, 0x00FFFFFF},
           {0xA0, 0, 0, 0, 0x50, 0, 0, 0, 0xA0, 0, 0, 0, 0x50, 0, 0, 0});
    // 4 bits: four colour bars, top-down.
    Bitmap(w, 70, 5, 60, 60, 4, -2, 4, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFF00},
           {0x01, 0x23, 0, 0, 0x01, 0x23, 0, 0});
    // 8 bits run-length encoded: a red bottom row, a blue top row.
    Bitmap(w, 135, 5, 60, 60, 4, 2, 8, 1, {0x00FF0000, 0x000000FF}, {4, 0, 0, 0, 4, 1, 0, 1});
    // 24 bits, 2 x 2.
    Bitmap(w, 5, 70, 60, 60, 2, 2, 24, 0, {},
           {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0});
    // 16 bits 5-5-5: a gradient of greys.
    std::vector<uint8_t> grey;
    for (int i = 0; i < 4; ++i) {
        const uint16_t v = static_cast<uint16_t>((i * 10) * 0x0421);
        grey.push_back(static_cast<uint8_t>(v));
        grey.push_back(static_cast<uint8_t>(v >> 8));
    }
    Bitmap(w, 70, 70, 60, 60, 4, 1, 16, 0, {}, grey);
    // 32 bits, stretched wide.
    Bitmap(w, 135, 70, 60, 30, 2, 1, 32, 0, {}, {0x00, 0x80, 0xFF, 0, 0xFF, 0x80, 0x00, 0});
    // A gradient rectangle, horizontal.
    Payload g;
    g.Box({5, 140, 195, 195}).U32(2).U32(1).U32(0);
    g.I32(5).I32(140).U16(0xFF00).U16(0).U16(0).U16(0);
    g.I32(195).I32(195).U16(0).U16(0).U16(0xFF00).U16(0);
    g.U32(0).U32(1);
    w.Record(emfw::EMR_GRADIENTFILL, g.Data());
    w.Eof();
    return {"images", w.Bytes()};
}

Picture Mapping() {
    Writer w = Begin();
    // Logical units of 0.1 pixel with y up, origin at the bottom left.
    w.SetMapMode(8).SetWindowExt(2000, 2000).SetViewportExt(200, -200).SetViewportOrg(0, 200);
    w.CreatePen(1, kPsSolid, 20, 0x00000000).SelectObject(1);
    w.CreateBrush(2, kBsSolid, 0x0000C0C0).SelectObject(2);
    w.Rectangle({100, 100, 900, 900});
    w.CreateBrush(3, kBsNull, 0, 0).SelectObject(3);
    w.Ellipse({1100, 1100, 1900, 1900});
    w.Polyline({{100, 1900}, {900, 1100}});
    w.Eof();
    return {"mapping", w.Bytes()};
}

// What a y-up mapping changes: an axis title turned upwards, bitmaps drawn
// with negative and positive heights. Then the symbol fonts, and
// TA_UPDATECP runs that follow each other.
Picture Flipped() {
    Writer w = Begin();
    // Logical units of 0.1 pixel with y up, origin at the bottom left.
    w.SetMapMode(8).SetWindowExt(2000, -2000).SetViewportExt(200, 200).SetWindowOrg(0, 2000);
    w.SetTextColor(0x00000000);
    // Escapement 2700 under this mapping reads upwards on the device, as
    // charting programs write their vertical axis titles.
    Font(w, 1, -140, 400, 2700, 0, 0, u"Liberation Sans");
    // No alignment comes with a turned run: its cell stands on the point,
    // so the title rises from it and lies left of it.
    Text(w, 300, 200, u"Upwards");
    // A bitmap red above blue; the negative height draws it upright, the
    // positive one upside down, as the device does under this mapping.
    const std::vector<uint8_t> bits = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};  // bottom row blue
    Bitmap(w, 300, 1900, 400, -400, 1, 2, 24, 0, {}, bits);
    Bitmap(w, 800, 1500, 400, 400, 1, 2, 24, 0, {}, bits);
    // A stretched blit with a negative height is upright too, as charts
    // write their axis labels under such mappings.
    StretchBlt(w, 1300, 1900, 400, -400, 1, 2, bits);
    w.SetMapMode(1);  // back to pixels, y down
    w.SetWindowOrg(0, 0);
    Font(w, 2, -20, 400, 0, 0, 0, u"Symbol", 2);
    Text(w, 80, 110, u"abgDW \xF0D6\xF0A5\xF0F2");
    Font(w, 3, -20, 400, 0, 0, 0, u"Wingdings", 2);
    Text(w, 80, 135, u"J\xF0FC\xF081l\xF0AB");
    Font(w, 4, -16, 400, 0, 0, 0, u"Liberation Sans");
    w.Record(emfw::EMR_SETTEXTALIGN, {1});  // TA_UPDATECP, left, top
    w.MoveTo(80, 165);
    for (const char16_t* run : {u"one", u"two", u"three"}) Text(w, 80, 165, run);
    w.MoveTo(80, 182);
    Text(w, 0, 0, u"again");
    w.Eof();
    return {"flipped", w.Bytes()};
}

}  // namespace

Picture ClippedImages() {
    Writer w = Begin();
    // Bitmaps inside a clip path (kept as a path), then inside a union of
    // two (kept as a mask).
    for (uint32_t mode : {5u, 2u}) {
        w.Record(emfw::EMR_BEGINPATH, {});
        w.Ellipse({10, 10, 190, 190});
        w.Record(emfw::EMR_ENDPATH, {});
        w.Record(emfw::EMR_SELECTCLIPPATH, {5});
        w.Record(emfw::EMR_BEGINPATH, {});
        w.Rectangle({0, 90, 200, 110});
        w.Record(emfw::EMR_ENDPATH, {});
        w.Record(emfw::EMR_SELECTCLIPPATH, {mode});
        Bitmap(w, 0, 0, 200, 100, 2, 2, 24, 0, {},
               {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0});
        Bitmap(w, 0, 100, 200, 100, 4, 4, 1, 0, {0x00000000, 0x00FFFFFF},
               {0xA0, 0, 0, 0, 0x50, 0, 0, 0, 0xA0, 0, 0, 0, 0x50, 0, 0, 0});
        w.Record(emfw::EMR_RESTOREDC, {static_cast<uint32_t>(-1)});
    }
    w.Eof();
    return {"clipped-images", w.Bytes()};
}

std::vector<Picture> All() { return {Shapes(), Clipping(), Texts(), Images(), Mapping(), Flipped()}; }

}  // namespace pictures
