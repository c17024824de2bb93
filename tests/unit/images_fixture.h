/* SPDX-License-Identifier: MIT */
// images_fixture.h: building bitmap records and the image objects they
// should define, for images_test.cpp and sub_stream_test.cpp.
#ifndef ZORA_TESTS_UNIT_IMAGES_FIXTURE_H
#define ZORA_TESTS_UNIT_IMAGES_FIXTURE_H

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace zt_images {

using zt::Hex;
using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Writer;

// ---- Building bitmap records ----------------------------------------------------

struct Bitmap {
    int32_t width = 4;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint16_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t cbBmi = 40;   // header and colour table as the record declares them
    uint32_t cbBits = 24;  // 0 with cbBmi 0: no bitmap
};

// Where a record type keeps its locator fields and its bitmap header.
struct Shape {
    uint32_t type, locator, header;
};
inline constexpr Shape kBitBlt{76, 84, 100}, kStretchBlt{77, 84, 108}, kMaskBlt{78, 84, 128},
    kPlgBlt{79, 96, 140}, kSetDiBits{80, 48, 76}, kStretchDiBits{81, 48, 80}, kAlphaBlend{114, 84, 108};

using Fields = std::vector<std::pair<uint32_t, uint32_t>>;  // record offset, u32 value

// A record of the shape: the given fields at their offsets from the record's
// first byte, the locator fields, and the bitmap (info block, then bits) right
// after the fixed part. Info and bit bytes count up from 0x40 and 0xC0, so a
// byte shows where it came from.
inline std::vector<uint8_t> BitmapPayload(const Shape& s, const Fields& fields, const Bitmap& b) {
    std::vector<uint8_t> p(s.header - 8, 0);
    auto put = [&p](uint32_t at, uint32_t v) { std::memcpy(p.data() + at - 8, &v, 4); };
    for (const auto& [at, v] : fields) put(at, v);
    const bool has = b.cbBmi + b.cbBits != 0;
    put(s.locator, has ? s.header : 0);
    put(s.locator + 4, b.cbBmi);
    put(s.locator + 8, has ? s.header + b.cbBmi : 0);
    put(s.locator + 12, b.cbBits);
    if (!has) return p;
    emfw::Payload info;
    info.U32(40).I32(b.width).I32(b.height).U16(1).U16(b.bitCount);
    info.U32(b.compression).U32(b.cbBits).I32(0).I32(0).U32(b.clrUsed).U32(0);
    std::vector<uint8_t> bytes = info.Data();
    for (size_t i = bytes.size(); i < b.cbBmi; ++i) bytes.push_back(static_cast<uint8_t>(0x40 + i));
    bytes.resize(b.cbBmi);
    for (uint32_t i = 0; i < b.cbBits; ++i) bytes.push_back(static_cast<uint8_t>(0xC0 + i));
    p.insert(p.end(), bytes.begin(), bytes.end());
    return p;
}

// ---- The image object a record should define ------------------------------------

inline std::string Words(std::initializer_list<std::pair<size_t, uint32_t>> set, size_t bytes) {
    std::vector<uint32_t> w(bytes / 4, 0);
    for (const auto& [at, v] : set) w[at / 4] = v;
    return Hex(w.data(), bytes);
}

struct Expect {
    uint32_t flags = 0;
    uint32_t bmHeight = 0, bmWidth = 0;
    std::array<int32_t, 4> src{};  // 36, 40, 44, 48
    uint32_t cy = 0, cx = 0;
    int32_t x = 0, y = 0;
};

inline std::string HeaderHex(const Expect& e) {
    return Words({{0, 196}, {4, e.flags}, {8, 1}, {16, 5009}, {20, e.bmHeight}, {24, e.bmWidth},
                  {36, uint32_t(e.src[0])}, {40, uint32_t(e.src[1])}, {44, uint32_t(e.src[2])},
                  {48, uint32_t(e.src[3])}, {52, e.cy}, {56, e.cx}, {68, 1}, {88, 1}, {108, 1},
                  {128, 1}, {140, 2}, {192, 0xFFFFFFFF}},
                 196);
}

inline std::string PlacementHex(const Expect& e) {
    return Words({{0, 1}, {4, 2}, {8, uint32_t(e.x)}, {12, uint32_t(e.y)}, {72, 1}, {76, e.cx},
                  {80, e.cy}, {176, 1}},
                 188);
}

inline Lines ImageLines(uint32_t id, uint32_t start, uint32_t locator, const Expect& e) {
    const std::string kind = "-1610022912 " + std::to_string(id);
    return {"SoObjectBegin " + kind + " 0",
            "SoImagePrepare " + Words({{32, 0xFFFFFFFF}}, 36),
            "SoSpecialRef 256 " + std::to_string(start) + " " + std::to_string(locator),
            "SoSpecialRefEnd",
            "SoImageHeader " + HeaderHex(e),
            "SoObjectEnd " + kind,
            "SoPlaceObject 0 " + std::to_string(id) + " " + PlacementHex(e)};
}

// A document: mapping records first (they emit transforms, which are left
// out of Drawn()), then the records under test.
struct Played {
    Played(const std::vector<uint8_t>& bytes, std::function<void(zt::Doc&)> prepare = {}) : d(bytes) {
        d.Start();
        if (prepare) prepare(d);
        d.ReadAll();
    }
    Lines Drawn() const {
        Lines out;
        for (const std::string& l : d.Lines())
            if (l.rfind("SoDraw 265 ", 0) != 0 && l.rfind("SoSignalBreak 2 ", 0) != 0) out.push_back(l);
        return out;
    }
    EmfState& State() { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
};

inline Writer WithWindow(int32_t cx, int32_t cy, ZoraPoint viewport = {0, 0}) {
    Writer w;
    w.Header();
    if (cx != 100 || cy != 100 || viewport.x != 0) w.SetMapMode(8).SetWindowExt(cx, cy);
    if (viewport.x != 0) w.SetViewportExt(viewport.x, viewport.y);
    return w;
}

inline Fields StretchDiBitsFields(int32_t cxDest, int32_t cyDest) {
    return {{24, 10}, {28, 20}, {32, 0}, {36, 0}, {40, 100}, {44, 50}, {72, uint32_t(cxDest)}, {76, uint32_t(cyDest)}};
}

inline Bitmap Bottom100x50() {
    Bitmap b;
    b.width = 100;
    b.height = 50;
    return b;
}

}  // namespace zt_images

#endif  // ZORA_TESTS_UNIT_IMAGES_FIXTURE_H
