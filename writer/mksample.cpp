// SPDX-License-Identifier: MIT
// mksample: writes the metafile bundled with the build (bin/sample.emf), a
// short document that takes the record loop through attribute, object,
// drawing and text records.
//
// Usage: mksample OUTPUT.emf
#include <cstdio>

#include "emf_writer.h"

namespace {

std::vector<uint8_t> Sample() {
    constexpr uint32_t kMmAnisotropic = 8;
    constexpr uint32_t kPsSolid = 0, kBsSolid = 0;
    emfw::Writer w;
    w.Header();
    w.SetBkColor(0x00FFFFFF).SetTextColor(0x00000080);
    w.GdiComment(24, 'z');
    w.SetMapMode(kMmAnisotropic).SetWindowExt(100, 100).SetViewportExt(100, 100);
    w.CreatePen(1, kPsSolid, 2, 0x000000FF).SelectObject(1);
    w.CreateBrush(2, kBsSolid, 0x0000FF00).SelectObject(2);
    w.Polyline16({{10, 10}, {90, 10}, {90, 40}, {10, 40}});
    // A saved state around an origin shift and a world transform, restored
    // before the rectangle.
    w.SaveDc().SetWindowOrg(-10, -10);
    w.Record(emfw::EMR_SETWORLDTRANSFORM, emfw::Payload().F32(1).F32(0).F32(0).F32(1).F32(5).F32(5));
    w.Polyline16({{0, 0}, {20, 20}});
    w.RestoreDc(-1);
    w.Rectangle({20, 50, 80, 90});

    // Objects: a dashed pen, a hatched brush, an 8 x 8 monochrome pattern
    // brush and a font.
    constexpr uint32_t kPsDash = 1, kBsHatched = 2, kHsCross = 4;
    w.CreatePen(3, kPsDash, 1, 0x00800000).SelectObject(3);
    w.CreateBrush(4, kBsHatched, 0x00008080, kHsCross).SelectObject(4);
    emfw::Payload mono;
    mono.U32(5).U32(0).U32(32).U32(48).U32(80).U32(32);                 // DIB_RGB_COLORS
    mono.U32(40).I32(8).I32(8).U16(1).U16(1).U32(0).U32(32).U32(0).U32(0).U32(2).U32(0);
    mono.U32(0x00000000).U32(0x00FFFFFF);                              // black, white
    for (uint32_t row = 0; row < 8; ++row) mono.U32(row % 2 ? 0x55 : 0xAA);
    w.Record(emfw::EMR_CREATEMONOBRUSH, mono.Data()).SelectObject(5);
    emfw::Payload font;
    font.U32(6).I32(-12).I32(0).I32(0).I32(0).I32(700).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0x20);
    font.Utf16(u"Sans");
    font.Fill(2 * (32 - 4) + 64 + 32 + 4, 0);
    w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, font.Data()).SelectObject(6);

    // Figures in both point widths, a multi-figure record and a point list
    // with its own steps.
    w.Polyline({{5, 5}, {15, 5}, {15, 15}});
    w.Poly16(emfw::EMR_POLYGON16, {{30, 30}, {40, 30}, {35, 38}});
    emfw::Payload polys;
    polys.Box({50, 50, 70, 70}).U32(2).U32(7).U32(3).U32(4);
    polys.Point(50, 50).Point(60, 50).Point(55, 58).Point(62, 62).Point(70, 62).Point(70, 70).Point(62, 70);
    w.Record(emfw::EMR_POLYPOLYGON, polys.Data());
    emfw::Payload draw;
    draw.Box({0, 80, 30, 95}).U32(4).Point(0, 80).Point(10, 90).Point(20, 80).Point(30, 95);
    draw.U8(6).U8(2).U8(2).U8(3);  // PT_MOVETO, PT_LINETO x2, PT_LINETO | PT_CLOSEFIGURE
    w.Record(emfw::EMR_POLYDRAW, draw.Data());

    // Every shape, and an arc drawn clockwise.
    w.Ellipse({60, 5, 95, 25});
    w.Record(emfw::EMR_ROUNDRECT, {5, 60, 25, 75, 4, 4});
    w.Record(emfw::EMR_ARC, {40, 40, 60, 60, 60, 50, 40, 50});
    w.Record(emfw::EMR_SETARCDIRECTION, {2});
    w.Record(emfw::EMR_ARC, {40, 40, 60, 60, 60, 50, 40, 50});
    w.Record(emfw::EMR_CHORD, {70, 40, 90, 60, 90, 50, 70, 50});
    w.Record(emfw::EMR_PIE, {70, 70, 90, 90, 90, 80, 80, 70});
    w.Record(emfw::EMR_ARCTO, {10, 10, 30, 30, 30, 20, 10, 20});
    w.Record(emfw::EMR_ANGLEARC, emfw::Payload().I32(50).I32(50).U32(10).F32(0).F32(90).Data());
    w.MoveTo(0, 0).LineTo(100, 100);
    w.Record(emfw::EMR_SETPIXELV, {50, 50, 0x000000FF});

    // Images: a stretched bitmap, a copied one, and a PATCOPY rectangle
    // without a bitmap.
    w.StretchDiBits(60, 60, 30, 20, emfw::SolidDib(4, 3, 0x0000C000));
    const auto bitblt = [&w](int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t rop, bool withBitmap) {
        emfw::Payload p;
        p.Box({x, y, x + cx - 1, y + cy - 1}).I32(x).I32(y).I32(cx).I32(cy).U32(rop).I32(0).I32(0);
        p.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0x00FFFFFF).U32(0);  // xformSrc, crBkColorSrc, DIB_RGB_COLORS
        if (withBitmap) {
            p.U32(100).U32(40).U32(140).U32(16);                           // offBmi, cbBmi, offBits, cbBits
            p.U32(40).I32(2).I32(2).U16(1).U16(24).U32(0).U32(16).U32(0).U32(0).U32(0).U32(0);
            p.U32(0xFF0000FF).U32(0x0000FF00).U32(0x00FF0000).U32(0x0000FFFF);  // 2 x 2 pixels, rows padded
        } else {
            p.U32(0).U32(0).U32(0).U32(0);
        }
        w.Record(emfw::EMR_BITBLT, p.Data());
    };
    constexpr uint32_t kSrcCopy = 0x00CC0020, kPatCopy = 0x00F00021;
    bitblt(5, 85, 10, 10, kSrcCopy, true);
    bitblt(20, 85, 10, 10, kPatCopy, false);

    // A palette whose entries change before it is selected, and a colour
    // that names one of its entries.
    w.CreatePalette(7, {0x000000FF, 0x0000FF00, 0x00FF0000});
    w.Record(emfw::EMR_SETPALETTEENTRIES, {7, 1, 1, 0x00808000});
    w.SelectPalette(7).SetTextColor(0x01000001);
    emfw::TextOut hi;
    hi.reference = {30, 60};
    hi.text = u"Hi";
    hi.bounds = {30, 60, 50, 75};
    w.ExtTextOutW(hi);
    // Paths, clipping, regions and fills: a filled path, a clip path, a clip
    // rectangle, a region filled and framed, a gradient fill.
    w.Record(emfw::EMR_BEGINPATH, {}).MoveTo(5, 40).LineTo(25, 40).LineTo(15, 55);
    w.Record(emfw::EMR_CLOSEFIGURE, {}).Record(emfw::EMR_ENDPATH, {});
    w.Record(emfw::EMR_STROKEANDFILLPATH, {5, 40, 25, 55});
    w.Record(emfw::EMR_BEGINPATH, {}).Ellipse({0, 0, 100, 100}).Record(emfw::EMR_ENDPATH, {});
    w.Record(emfw::EMR_SELECTCLIPPATH, {5});  // RGN_COPY
    w.Record(emfw::EMR_INTERSECTCLIPRECT, {0, 0, 100, 100});
    const auto region = [&w](uint32_t type, std::initializer_list<uint32_t> head) {
        emfw::Payload p;
        p.Box({40, 5, 55, 20}).U32(64);
        for (uint32_t v : head) p.U32(v);
        p.U32(32).U32(1).U32(2).U32(32).Box({40, 5, 55, 20});
        p.Box({40, 5, 55, 10}).Box({45, 10, 50, 20});
        w.Record(type, p.Data());
    };
    region(emfw::EMR_FILLRGN, {0x80000002});  // GRAY_BRUSH
    region(emfw::EMR_FRAMERGN, {0x80000004, 1, 1});
    emfw::Payload gradient;
    gradient.Box({60, 30, 95, 55}).U32(3).U32(1).U32(0);  // GRADIENT_FILL_RECT_H
    gradient.I32(60).I32(30).U16(0xFF00).U16(0).U16(0).U16(0);
    gradient.I32(95).I32(40).U16(0).U16(0).U16(0xFF00).U16(0);
    gradient.I32(60).I32(55).U16(0).U16(0xFF00).U16(0).U16(0);
    gradient.U32(0).U32(1);
    w.Record(emfw::EMR_GRADIENTFILL, gradient.Data());
    emfw::Payload triangle;
    triangle.Box({60, 30, 95, 55}).U32(3).U32(1).U32(2);  // GRADIENT_FILL_TRIANGLE
    triangle.I32(60).I32(30).U16(0xFF00).U16(0x8000).U16(0).U16(0);
    triangle.I32(95).I32(40).U16(0).U16(0).U16(0xFF00).U16(0);
    triangle.I32(60).I32(55).U16(0).U16(0xFF00).U16(0).U16(0);
    triangle.U32(0).U32(1).U32(2);
    w.Record(emfw::EMR_GRADIENTFILL, triangle.Data());

    // Text: ANSI with a tab, a double-byte string, rotated, clipped and
    // opaque, with a spacing array.
    const auto textA = [&w](ZoraPoint at, std::vector<uint8_t> bytes, uint32_t options, ZoraBox clip,
                            std::vector<uint32_t> dx) {
        const auto n = static_cast<uint32_t>(bytes.size());
        const uint32_t dxAt = dx.empty() ? 0 : 76 + (n + 3) / 4 * 4;
        emfw::Payload p;
        p.Box({at.x, at.y, at.x + 20, at.y + 12}).U32(1).F32(1).F32(1);
        p.Point(at.x, at.y).U32(n).U32(76).U32(options).Box(clip).U32(dxAt);
        p.Bytes(bytes).Pad4();
        for (uint32_t d : dx) p.U32(d);
        w.Record(emfw::EMR_EXTTEXTOUTA, p.Data());
    };
    textA({5, 20}, {'A', 9, 'b'}, 0, {}, {6, 6, 6});
    emfw::TextOut clipped;
    clipped.reference = {5, 30};
    clipped.text = u"Clip";
    clipped.options = 6;  // ETO_OPAQUE | ETO_CLIPPED
    clipped.clip = {5, 30, 30, 42};
    clipped.dx = {7, 7, 7, 7};
    w.ExtTextOutW(clipped);
    emfw::Payload jis;
    jis.U32(6).I32(-12).I32(0).I32(0).I32(0).I32(400).U8(0).U8(0).U8(0).U8(128).U8(0).U8(0).U8(0).U8(0);
    jis.Fill(64 + 64 + 32 + 4, 0);
    w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, jis.Data()).SelectObject(6);
    textA({5, 45}, {0x82, 0xA0, 'A'}, 0, {}, {});  // SHIFTJIS_CHARSET: one pair, then 'A'
    emfw::Payload turned;  // the same handle again: the latest creation is selected
    turned.U32(6).I32(-12).I32(0).I32(900).I32(900).I32(400).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
    turned.Fill(64 + 64 + 32 + 4, 0);
    w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, turned.Data()).SelectObject(6);
    textA({90, 90}, {'U', 'p'}, 0, {}, {});
    w.Eof();
    return w.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksample OUTPUT.emf\n");
        return 2;
    }
    if (!emfw::WriteFile(argv[1], Sample())) {
        std::fprintf(stderr, "mksample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
