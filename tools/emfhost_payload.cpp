// SPDX-License-Identifier: MIT
// emfhost_payload.cpp: payloads of the drawing command set decoded field by
// field (pens, brushes, boxes, points, transform blocks, text positions, clip
// modes); colours show as #rrggbb from the module's 0x00BBGGRR form.
#include "emfhost_fields.h"
#include "emfhost_wire.h"

namespace emfhost {
namespace {

std::string Xform(Fields& f) {
    const uint32_t flags = f.U();
    if (flags == wire::kTransformIdentity) {
        f.at += 36;
        return "identity";
    }
    std::string s = "flags=" + Hex32(flags);
    s += " origin=" + f.Point();
    s += " translate=" + f.Point();
    const uint32_t sx = f.U(), sy = f.U(), c1 = f.U(), c2 = f.U();
    s += " scale=" + Frac(sx) + "," + Frac(sy);
    s += " cross=" + Frac(c1) + "," + Frac(c2);
    f.U();  // reserved
    return s;
}

std::string Pen(Fields& f) {
    static const char* const styles[] = {"solid",        "dash", "dot",         "dash-dot",
                                         "dash-dot-dot", "null", "inside-frame"};
    std::string s = "style=" + Name(styles, wire::kPenStyles, f.U());
    const int32_t wx = f.I();
    const int32_t wy = f.I();
    s += " width=" + std::to_string(wx) + "x" + std::to_string(wy);
    return s + " " + Color(f.U());
}

std::string Brush(Fields& f, size_t size) {
    static const char* const styles[] = {"solid", "hollow",   "hatched", "mono-pattern", nullptr,
                                         nullptr, "gradient", nullptr,   "image-pattern"};
    static const char* const hatches[] = {"horizontal",        "vertical", "forward-diagonal",
                                          "backward-diagonal", "cross",    "diagonal-cross"};
    const uint32_t style = f.U();
    std::string s = "style=" + Name(styles, wire::kBrushStyles, style) + " color=" + Color(f.U());
    const uint32_t third = f.U();
    if (size == 16) {
        s += third == wire::kNoGradient ? " gradient=none" : " gradient=" + std::to_string(third);
        return s;
    }
    if (style == wire::kBrushHatched) return s + " hatch=" + Name(hatches, wire::kHatches, third);
    if (style == wire::kBrushMonoPattern) return s + " pattern=" + std::to_string(third);
    if (style == wire::kBrushImagePattern) return s + " image=" + std::to_string(third);
    return third ? s + " extra=" + std::to_string(third) : s;
}

}  // namespace

std::string Payload(uint32_t code, const std::vector<uint8_t>& b) {
    static const char* const kinds[] = {nullptr, "polyline",      "polygon", "bezier",
                                        nullptr, nullptr,         nullptr,   "polyline-from-cp",
                                        nullptr, "bezier-from-cp"};
    static const char* const pathModes[] = {nullptr, "stroke", "fill", "stroke-and-fill"};
    static const char* const fillModes[] = {nullptr, "alternate", "winding"};
    static const char* const bkModes[] = {nullptr, "transparent", "opaque"};
    Fields f{b};
    switch (code) {
        case GA_PEN:
            return Pen(f);
        case GA_BRUSH:
            return Brush(f, b.size());
        case GA_POLY_FILL_MODE:
            return "mode=" + Name(fillModes, 3, f.U());
        case GA_ROP2:
            return "rop2=" + std::to_string(f.U());
        case GA_TEXT_COLOR:
        case GA_BK_COLOR:
            return Color(f.U());
        case GA_BK_MODE:
            return "mode=" + Name(bkModes, 3, f.U());
        case GA_CLIP_MODE: {
            const uint32_t m = f.U();
            const char* n = m == ZORA_CLIP_OFF    ? "off"
                            : m == ZORA_CLIP_PATH ? "path"
                            : m == ZORA_CLIP_AND  ? "and-path"
                            : m == ZORA_CLIP_OR   ? "or-path"
                            : m == ZORA_CLIP_XOR  ? "xor-path"
                            : m == ZORA_CLIP_DIFF ? "diff-path"
                                                  : nullptr;
            return "mode=" + (n ? std::string(n) : Hex32(m));
        }
        case GA_SECTION_RESET:
            return "value=" + std::to_string(f.U());
        case GA_BRUSH_ORIGIN: {
            const uint32_t size = f.U();
            const int32_t w = f.I();
            const int32_t h = f.I();
            return "size=" + std::to_string(size) + " frame=" + std::to_string(w) + "x" +
                   std::to_string(h) + " origin=" + f.Point();
        }
        case GC_TRANSFORM: {
            const uint32_t n = f.U();
            std::string s = "blocks=" + std::to_string(n);
            for (uint32_t i = 0; i < n && f.at + 40 <= b.size(); ++i) s += " [" + Xform(f) + "]";
            return s;
        }
        case GC_ARC:
        case GC_CHORD:
        case GC_PIE:
        case GC_ARC_CLOCKWISE: {
            const std::string box = f.Box();
            const std::string start = f.Point();
            return "box=" + box + " start=" + start + " end=" + f.Point();
        }
        case GC_ELLIPSE:
        case GC_RECTANGLE:
            return "box=" + f.Box();
        case GC_FLOOD_FILL:
        case GC_SET_PIXEL: {
            const std::string p = f.Point();
            return "point=" + p + " color=" + Color(f.U());
        }
        case GC_LINE_SEGMENT: {
            const std::string p1 = f.Point();
            return "from=" + p1 + " to=" + f.Point();
        }
        case GC_POLY_BEGIN: {
            const std::string kind = Name(kinds, 10, f.U());
            return "kind=" + kind + " count=" + std::to_string(f.U());
        }
        case GC_PATH_BEGIN: {
            const uint32_t size = f.U();
            const std::string box = f.Box();
            return "size=" + std::to_string(size) + " bounds=" + box +
                   " zero=" + std::to_string(f.U());
        }
        case GC_PATH_DRAW:
            return "mode=" + Name(pathModes, 4, f.U());
        case GC_ROUND_RECT: {
            const std::string box = f.Box();
            const int32_t w = f.I();
            return "box=" + box + " corner=" + std::to_string(w) + "x" + std::to_string(f.I());
        }
        case GC_TEXT_POSITION: {
            const std::string p = f.Point();
            const uint32_t align = f.U();
            return "point=" + p + " align=" + Hex32(align) + " count=" + std::to_string(f.U());
        }
        case GC_POLY_POINTS: {
            std::string s = "n=" + std::to_string(b.size() / 8);
            while (f.at + 8 <= b.size()) s += " " + f.Point();
            return s;
        }
        case GC_ARC_ANGLES:
        case GC_ARC_ANGLES_CLOCKWISE: {
            const std::string box = f.Box();
            const int32_t a0 = f.I();
            const int32_t a1 = f.I();
            return "box=" + box + " start=" + std::to_string(a0) + " end=" + std::to_string(a1) +
                   " (tenths of a degree)";
        }
        case GC_MOVE_TO:  // also GA_CURRENT_POSITION
        case GC_LINE_TO:
            return "point=" + f.Point();
        case GC_TEXT_ROTATION: {
            const std::string box = f.Box();
            const uint32_t variant = f.U();
            const int32_t width = f.I();
            const int32_t orientation = f.I();
            return "box=" + box + " variant=" + std::to_string(variant) +
                   " width=" + std::to_string(width) +
                   " orientation=" + std::to_string(orientation) + " point=" + f.Point();
        }
        default:
            return HexBytes(b);
    }
}

}  // namespace emfhost
