/* SPDX-License-Identifier: MIT */
// coords_fixture.h: playing mapping, world transform and device-context
// records, for coords_test.cpp and dc_state_test.cpp.
#ifndef ZORA_TESTS_UNIT_COORDS_FIXTURE_H
#define ZORA_TESTS_UNIT_COORDS_FIXTURE_H

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "coords/xform.h"
#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace zt_coords {

using zt::Hex;
using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

// The trace line of GC_TRANSFORM with these blocks.
inline std::string TransformLine(std::initializer_list<XformBlock> blocks) {
    std::vector<uint8_t> payload(4);
    const auto n = static_cast<uint32_t>(blocks.size());
    std::memcpy(payload.data(), &n, 4);
    for (const XformBlock& b : blocks) {
        const auto* p = reinterpret_cast<const uint8_t*>(&b);
        payload.insert(payload.end(), p, p + sizeof b);
    }
    return "SoDraw " + std::to_string(GC_TRANSFORM) + " " + std::to_string(payload.size()) + " " +
           Hex(payload.data(), payload.size());
}

inline XformBlock Mapping(uint32_t flags, uint32_t sx, uint32_t sy, ZoraPoint origin = {0, 0}, ZoraPoint translate = {0, 0}) {
    return {flags, origin.x, origin.y, translate.x, translate.y, sx, sy, 1, 1, 0};
}

inline XformBlock World(uint32_t sx, uint32_t sy, uint32_t c1, uint32_t c2, ZoraPoint t = {0, 0}, ZoraPoint origin = {0, 0}) {
    return {0xFC, origin.x, origin.y, t.x, t.y, sx, sy, c1, c2, 0};
}

struct Played {
    explicit Played(const Writer& w) : d(w.Bytes()) {
        d.Start();
        d.ReadAll();
    }
    Lines Transforms() const { return d.LinesOf("SoDraw 265"); }
    std::string LastTransform() const {
        const auto t = Transforms();
        return t.empty() ? "" : t.back();
    }
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    Lines Breaks() const { return d.LinesOf("SoSignalBreak 10"); }
    zt::Doc d;
};

inline Writer Doc() {
    Writer w;
    w.Header();  // frame 100 x 100 device pixels
    return w;
}

inline Writer& Scale(Writer& w, uint32_t type, int32_t xn, int32_t xd, int32_t yn, int32_t yd) {
    return w.Record(type, {uint32_t(xn), uint32_t(xd), uint32_t(yn), uint32_t(yd)});
}

inline Writer& Xform(Writer& w, uint32_t type, std::initializer_list<float> m, int mode = -1) {
    Payload p;
    for (float f : m) p.F32(f);
    if (mode >= 0) p.U32(uint32_t(mode));
    return w.Record(type, p.Data());
}

}  // namespace zt_coords

#endif  // ZORA_TESTS_UNIT_COORDS_FIXTURE_H
