/* SPDX-License-Identifier: MIT */
// objects_fixture.h: documents of creating and selecting records, for
// objects_test.cpp and fonts_test.cpp.
#ifndef ZORA_TESTS_UNIT_OBJECTS_FIXTURE_H
#define ZORA_TESTS_UNIT_OBJECTS_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"
#include "text/fonts.h"

namespace zt_objects {

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

inline Writer Doc(uint16_t nHandles = 8) {
    emfw::HeaderLayout layout;
    layout.nHandles = nHandles;
    Writer w;
    w.Header(layout);
    return w;
}

inline Lines Attrs(const Writer& w, int32_t breakAnswer = 0) {
    zt::Doc d(w.Bytes());
    d.rec.breakAnswer = breakAnswer;
    d.Start();
    d.ReadAll();
    return d.LinesOf("SoAttr");
}

inline Writer& ExtCreatePen(Writer& w, uint32_t handle, uint32_t style, uint32_t width, uint32_t color) {
    return w.Record(emfw::EMR_EXTCREATEPEN, {handle, 0, 0, 0, 0, style, width, 0, color, 0, 0});
}

// EMR_CREATEMONOBRUSH (or the DIB pattern brush) with an 8 x 8 bitmap of the
// given bit count, two colour-table entries and rows 0x11, 0x22, ...
inline Writer& PatternBrush(Writer& w, uint32_t type, uint32_t handle, uint32_t usage, uint16_t bitCount) {
    Payload p;
    p.U32(handle).U32(usage).U32(32).U32(48).U32(80).U32(32);
    p.U32(40).I32(8).I32(8).U16(1).U16(bitCount).U32(0).U32(32).U32(0).U32(0).U32(2).U32(0);
    p.U32(0x00112233).U32(0x00445566);  // RGBQUADs: blue, green, red, reserved
    for (uint32_t row = 1; row <= 8; ++row) p.U32(row * 0x11 | 0xAB00u);
    return w.Record(type, p.Data());
}

inline Writer& Font(Writer& w, uint32_t handle, int32_t height, int32_t weight, uint8_t italic, uint8_t charset,
             uint8_t pitchFamily, std::u16string face) {
    Payload p;
    p.U32(handle).I32(height).I32(0).I32(0).I32(0).I32(weight);
    p.U8(italic).U8(0).U8(0).U8(charset).U8(0).U8(0).U8(0).U8(pitchFamily);
    face.resize(32, u'\0');
    p.Utf16(face);
    p.Fill(64 + 32 + 4, 0);  // elfFullName, elfStyle... not read
    return w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, p.Data());
}

}  // namespace zt_objects

#endif  // ZORA_TESTS_UNIT_OBJECTS_FIXTURE_H
