// SPDX-License-Identifier: MIT
// families.cpp: the generators of families.h.
#include "families.h"

#include "emf_writer.h"

namespace families {
namespace {

using emfw::Payload;
using emfw::Writer;

constexpr uint32_t kHandles = 16;  // object table entries in the header

void Points(Writer& w, uint32_t i) {
    std::vector<ZoraPoint> line(16);
    for (uint32_t k = 0; k < line.size(); ++k)
        line[k] = {static_cast<int32_t>((i + 37 * k) % 2000), static_cast<int32_t>((i * 3 + 11 * k) % 1500)};
    w.Polyline16(line);
    // EMR_POLYPOLYGON: bounds, nPolys 4, cptl 20, counts, 32-bit points.
    Payload p;
    p.Box({0, 0, 2000, 1500}).U32(4).U32(20);
    for (int k = 0; k < 4; ++k) p.U32(5);
    for (int32_t k = 0; k < 20; ++k)
        p.Point(static_cast<int32_t>(i % 2000) + 13 * k, static_cast<int32_t>(i % 1500) + 7 * (k % 5));
    w.Record(emfw::EMR_POLYPOLYGON, p);
}

void Text(Writer& w, uint32_t i) {
    emfw::TextOut t;
    t.reference = {static_cast<int32_t>(i % 2000), static_cast<int32_t>(i % 1500)};
    t.text = u"The quick brown fox 0123";
    t.text[20] = static_cast<char16_t>(u'0' + i % 10);
    t.dx.assign(t.text.size(), 9);
    t.bounds = {t.reference.x, t.reference.y, t.reference.x + 216, t.reference.y + 16};
    w.ExtTextOutW(t);
}

void Objects(Writer& w, uint32_t i) {
    const uint32_t pen = 1 + (2 * i) % (kHandles - 2);
    w.CreatePen(pen, i % 6, static_cast<int32_t>(1 + i % 5), i & 0x00FFFFFF);
    w.SelectObject(pen);
    w.CreateBrush(pen + 1, 0, (i * 7) & 0x00FFFFFF);
    w.SelectObject(pen + 1);
}

const emfw::Dib& SmallDib() {
    static const emfw::Dib dib = emfw::SolidDib(4, 4, 0x00336699);
    return dib;
}

void Bitmaps(Writer& w, uint32_t i) {
    w.StretchDiBits(static_cast<int32_t>(i % 2000), static_cast<int32_t>(i % 1500), 16, 16, SmallDib());
}

void Attributes(Writer& w, uint32_t i) {
    w.SetBkColor(i & 0x00FFFFFF);
    w.SetTextColor((i * 5) & 0x00FFFFFF);
    w.SetBkMode(1 + i % 2);
    w.Record(emfw::EMR_SETROP2, {1 + i % 16});
}

void Mixed(Writer& w, uint32_t i) {
    switch (i % 6) {
        case 0: Points(w, i); break;
        case 1: Text(w, i); break;
        case 2: Bitmaps(w, i); break;
        case 3: Attributes(w, i); break;
        case 4:
            w.SelectObject(1 + i % 8);
            w.SelectObject(9 + i % 8);
            break;
        case 5:
            w.SaveDc();
            w.SetWindowOrg(static_cast<int32_t>(i % 100), 0);
            w.Rectangle({0, 0, static_cast<int32_t>(i % 500), 100});
            w.RestoreDc(-1);
            break;
    }
}

}  // namespace

std::string_view Name(Family family) {
    switch (family) {
        case Family::kPoints: return "points";
        case Family::kText: return "text";
        case Family::kObjects: return "objects";
        case Family::kBitmaps: return "bitmaps";
        case Family::kAttributes: return "attributes";
        case Family::kMixed: return "mixed";
    }
    return "?";
}

std::vector<uint8_t> Generate(Family family, size_t bytes) {
    void (*group)(Writer&, uint32_t) = nullptr;
    switch (family) {
        case Family::kPoints: group = Points; break;
        case Family::kText: group = Text; break;
        case Family::kObjects: group = Objects; break;
        case Family::kBitmaps: group = Bitmaps; break;
        case Family::kAttributes: group = Attributes; break;
        case Family::kMixed: group = Mixed; break;
    }
    emfw::HeaderLayout layout;
    layout.nHandles = static_cast<uint16_t>(kHandles + 1);
    Writer w;
    w.Header(layout);
    if (family == Family::kMixed) {
        // Sixteen objects, made once, selected over and over.
        for (uint32_t h = 1; h <= 8; ++h) w.CreatePen(h, 0, static_cast<int32_t>(h), h * 0x00102030);
        for (uint32_t h = 9; h <= 16; ++h) w.CreateBrush(h, 0, h * 0x00030201);
    }
    for (uint32_t i = 0; w.Offset() < bytes; ++i) group(w, i);
    return w.Eof().Bytes();
}

}  // namespace families
