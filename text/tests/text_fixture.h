/* SPDX-License-Identifier: MIT */
// text_fixture.h: metafiles with known text, written here, and their text
// through the kit's zora_text.
#ifndef ZORA_TEXT_TESTS_TEXT_FIXTURE_H
#define ZORA_TEXT_TESTS_TEXT_FIXTURE_H

#include <string>
#include <vector>

#include "emf_writer.h"
#include "zorez_ora/host_kit.h"

namespace ztext_test {

using emfw::Payload;
using emfw::Writer;

enum : uint32_t {
    kSetMapMode = 17, kSetTextAlign = 22, kMoveTo = 27, kSetWorldTransform = 35,
    kCreateFont = 82, kTextA = 83, kTextW = 84,
};

// EMR_EXTCREATEFONTINDIRECTW with handle 1 (re-created each time), selected:
// height in logical units (negative: the character's height), the
// escapement and orientation in tenths of a degree.
inline Writer& Font(Writer& w, int32_t height, uint8_t charSet = 0, int32_t turn = 0,
                    std::u16string face = u"Arial", int32_t weight = 400, bool italic = false) {
    Payload p;
    p.U32(1).I32(height).I32(0).I32(turn).I32(turn).I32(weight);
    p.U8(italic ? 1 : 0).U8(0).U8(0).U8(charSet).U8(0).U8(0).U8(0).U8(0);
    face.resize(32, u'\0');
    p.Utf16(face);
    return w.Record(kCreateFont, p).SelectObject(1);
}

inline Writer& Align(Writer& w, uint32_t align) { return w.Record(kSetTextAlign, {align}); }

// EMR_EXTTEXTOUTA (codes as bytes) or EMR_EXTTEXTOUTW at (x, y), with the
// spacing array when dx is not empty.
inline Writer& Text(Writer& w, int32_t x, int32_t y, const std::vector<uint16_t>& codes, bool wide,
                    const std::vector<uint32_t>& dx = {}) {
    const auto n = static_cast<uint32_t>(codes.size());
    const uint32_t stringAt = 8 + 28 + 40;
    const uint32_t dxAt = stringAt + (n * (wide ? 2 : 1) + 3) / 4 * 4;
    Payload p;
    p.Box({0, 0, -1, -1}).U32(1).F32(1.0f).F32(1.0f);
    p.Point(x, y).U32(n).U32(stringAt).U32(0).Box({0, 0, 0, 0}).U32(dx.empty() ? 0 : dxAt);
    for (uint16_t c : codes) wide ? p.U16(c) : p.U8(static_cast<uint8_t>(c));
    p.Pad4();
    for (uint32_t d : dx) p.U32(d);
    return w.Record(wide ? kTextW : kTextA, p);
}
inline Writer& TextW(Writer& w, int32_t x, int32_t y, std::u16string_view s, const std::vector<uint32_t>& dx = {}) {
    return Text(w, x, y, std::vector<uint16_t>(s.begin(), s.end()), true, dx);
}
inline Writer& TextA(Writer& w, int32_t x, int32_t y, const std::string& bytes, const std::vector<uint32_t>& dx = {}) {
    std::vector<uint16_t> codes;
    for (unsigned char c : bytes) codes.push_back(c);
    return Text(w, x, y, codes, false, dx);
}

struct Item {
    zora_text_item it;
    std::string text, face;
};

struct Extracted {
    int result = -1;
    std::vector<Item> runs, lines;
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const Item& l : lines) out.push_back(l.text);
        return out;
    }
};

// The metafile's text at dpi through the kit (the module beside the kit).
// With emfPlus false, as ZORA_OPT_EMFPLUS 0: the GDI records' text alone.
Extracted Extract(const std::vector<uint8_t>& bytes, double dpi = 96, bool emfPlus = true);

}  // namespace ztext_test

#endif  // ZORA_TEXT_TESTS_TEXT_FIXTURE_H
