// SPDX-License-Identifier: MIT
// adversarial.cpp: the generators of adversarial.h.
#include "adversarial.h"

#include <initializer_list>

#include "emf_writer.h"

namespace adversarial {

using emfw::Payload;
using emfw::Writer;

std::string_view Name(Kind kind) {
    switch (kind) {
        case Kind::kPensOneHandle: return "pens";
        case Kind::kOpenPaths: return "paths";
        case Kind::kPaletteChanges: return "palette";
        case Kind::kSaveRestore: return "savedc";
        case Kind::kPolyPolylineFigures: return "polypolyline";
    }
    return "?";
}

std::vector<uint8_t> Generate(Kind kind, uint32_t n) {
    switch (kind) {
        case Kind::kPensOneHandle: return PensOneHandle(n);
        case Kind::kOpenPaths: return OpenPaths(n);
        case Kind::kPaletteChanges: return PaletteChanges(n);
        case Kind::kSaveRestore: return SaveRestore(n);
        case Kind::kPolyPolylineFigures: return PolyPolylineFigures(n);
    }
    return {};
}

// Every creation adds an object table entry (deletion frees none), and each
// selection of handle 1 must find the newest of them.
std::vector<uint8_t> PensOneHandle(uint32_t n) {
    Writer w;
    w.Header();
    for (uint32_t i = 0; i < n; ++i) {
        w.CreatePen(1, 0, static_cast<int32_t>(1 + i % 7), i & 0x00FFFFFF);
        w.SelectObject(1);
    }
    return w.Eof().Bytes();
}

// Each EMR_BEGINPATH looks ahead for the end of its path, which never comes
// before EMR_EOF.
std::vector<uint8_t> OpenPaths(uint32_t n) {
    Writer w;
    w.Header();
    for (uint32_t i = 0; i < n; ++i) w.Record(emfw::EMR_BEGINPATH, std::initializer_list<uint32_t>{});
    return w.Eof().Bytes();
}

// Each selection of the palette applies its creation and every change noted
// before the selecting record.
std::vector<uint8_t> PaletteChanges(uint32_t n) {
    std::vector<uint32_t> colors(16);
    for (uint32_t k = 0; k < colors.size(); ++k) colors[k] = k * 0x00101010u;
    Writer w;
    w.Header();
    w.CreatePalette(1, colors);
    for (uint32_t i = 0; i < n; ++i) {
        Payload p;
        p.U32(1).U32(i % 16).U32(1).U32(i & 0x00FFFFFF);  // ihPal, iStart, cEntries, entry
        w.Record(emfw::EMR_SETPALETTEENTRIES, p);
        w.SelectPalette(1);
    }
    return w.Eof().Bytes();
}

// n nested saves, then n restores of the newest one.
std::vector<uint8_t> SaveRestore(uint32_t n) {
    Writer w;
    w.Header();
    for (uint32_t i = 0; i < n; ++i) w.SaveDc();
    for (uint32_t i = 0; i < n; ++i) w.RestoreDc(-1);
    return w.Eof().Bytes();
}

// One record: bounds, nPolys = n, cpts = 2n, n counts of 2, then the points.
std::vector<uint8_t> PolyPolylineFigures(uint32_t n) {
    Payload p;
    p.Box({0, 0, 1000, 1000}).U32(n).U32(2 * n);
    for (uint32_t i = 0; i < n; ++i) p.U32(2);
    for (uint32_t i = 0; i < n; ++i) {
        const auto x = static_cast<int16_t>(i % 1000);
        p.Point16(x, 0).Point16(x, 1000);
    }
    Writer w;
    w.Header();
    w.Record(emfw::EMR_POLYPOLYLINE16, p);
    return w.Eof().Bytes();
}

}  // namespace adversarial
