// SPDX-License-Identifier: MIT
// emfhost_payload_values.cpp: payloads of the drawing command set as JSON
// values for emfhost dump --json, field by field as emfhost_payload.cpp
// reads them for people: numbers as the module sends them (colours in its
// 0x00BBGGRR form, fixed-point scales as their two 16-bit halves).
#include "emfhost_fields.h"
#include "emfhost_json.h"
#include "emfhost_wire.h"

namespace emfhost {
namespace {

using Json = nlohmann::ordered_json;

// Little-endian fields read in order, as JSON values.
struct Values {
    Fields f;
    int64_t U() { return f.U(); }
    int64_t I() { return f.I(); }
    Json Point() {
        const int32_t x = f.I();
        return Json::array({x, f.I()});
    }
    Json Box() {
        const int32_t l = f.I(), t = f.I(), r = f.I();
        return Json::array({l, t, r, f.I()});
    }
    // A factor as its 16-bit halves [high (signed), low], as HIGH/LOW for people.
    Json Fixed() {
        const uint32_t v = f.U();
        return Json::array({static_cast<int16_t>(v >> 16), v & 0xFFFF});
    }
};

Json Transform(Values& v) {
    Json t;
    const int64_t flags = v.U();
    t["flags"] = flags;
    if (flags == wire::kTransformIdentity) {
        v.f.at += 36;
        t["identity"] = true;
        return t;
    }
    t["identity"] = false;
    t["origin"] = v.Point();
    t["translate"] = v.Point();
    const Json sx = v.Fixed(), sy = v.Fixed();
    t["scale"] = Json::array({sx, sy});
    const Json c1 = v.Fixed(), c2 = v.Fixed();
    t["cross"] = Json::array({c1, c2});
    v.U();  // reserved
    return t;
}

void Brush(Values& v, size_t size, Json* o) {
    const int64_t style = v.U();
    (*o)["style"] = style;
    (*o)["color"] = v.U();
    const int64_t third = v.U();
    const char* what = size == 16                          ? "gradient"
                       : style == wire::kBrushHatched      ? "hatch"
                       : style == wire::kBrushMonoPattern  ? "pattern"
                       : style == wire::kBrushImagePattern ? "image"
                                                           : "extra";
    (*o)[what] = third;
}

}  // namespace

Json PayloadValues(uint32_t code, const std::vector<uint8_t>& b) {
    Values v{Fields{b}};
    Json o = Json::object();
    switch (code) {
        case GA_PEN: {
            o["style"] = v.U();
            const int32_t wx = v.f.I();
            o["width"] = Json::array({wx, v.f.I()});
            o["color"] = v.U();
            break;
        }
        case GA_BRUSH: Brush(v, b.size(), &o); break;
        case GA_POLY_FILL_MODE:
        case GA_BK_MODE:
        case GA_CLIP_MODE:
        case GC_PATH_DRAW: o["mode"] = v.U(); break;
        case GA_ROP2: o["rop2"] = v.U(); break;
        case GA_TEXT_COLOR:
        case GA_BK_COLOR: o["color"] = v.U(); break;
        case GA_SECTION_RESET: o["value"] = v.U(); break;
        case GA_BRUSH_ORIGIN: {
            o["declared_size"] = v.U();
            const int32_t w = v.f.I();
            o["frame"] = Json::array({w, v.f.I()});
            o["origin"] = v.Point();
            break;
        }
        case GC_TRANSFORM: {
            const int64_t n = v.U();
            o["blocks"] = n;
            o["transforms"] = Json::array();
            for (int64_t i = 0; i < n && v.f.at + 40 <= b.size(); ++i) o["transforms"].push_back(Transform(v));
            break;
        }
        case GC_ARC:
        case GC_CHORD:
        case GC_PIE:
        case GC_ARC_CLOCKWISE:
            o["box"] = v.Box();
            o["start"] = v.Point();
            o["end"] = v.Point();
            break;
        case GC_ELLIPSE:
        case GC_RECTANGLE: o["box"] = v.Box(); break;
        case GC_FLOOD_FILL:
        case GC_SET_PIXEL:
            o["point"] = v.Point();
            o["color"] = v.U();
            break;
        case GC_LINE_SEGMENT:
            o["from"] = v.Point();
            o["to"] = v.Point();
            break;
        case GC_POLY_BEGIN:
            o["kind"] = v.U();
            o["count"] = v.U();
            break;
        case GC_PATH_BEGIN:
            o["declared_size"] = v.U();
            o["bounds"] = v.Box();
            o["zero"] = v.U();
            break;
        case GC_ROUND_RECT: {
            o["box"] = v.Box();
            const int32_t w = v.f.I();
            o["corner"] = Json::array({w, v.f.I()});
            break;
        }
        case GC_TEXT_POSITION:
            o["point"] = v.Point();
            o["align"] = v.U();
            o["count"] = v.U();
            break;
        case GC_POLY_POINTS: {
            Json& points = o["points"] = Json::array();
            while (v.f.at + 8 <= b.size()) points.push_back(v.Point());
            break;
        }
        case GC_ARC_ANGLES:
        case GC_ARC_ANGLES_CLOCKWISE:
            o["box"] = v.Box();
            o["start"] = v.I();  // tenths of a degree
            o["end"] = v.I();
            break;
        case GC_MOVE_TO:  // also GA_CURRENT_POSITION
        case GC_LINE_TO: o["point"] = v.Point(); break;
        case GC_TEXT_ROTATION:
            o["box"] = v.Box();
            o["variant"] = v.U();
            o["width"] = v.I();
            o["orientation"] = v.I();
            o["point"] = v.Point();
            break;
        default: break;
    }
    return o;
}

}  // namespace emfhost
