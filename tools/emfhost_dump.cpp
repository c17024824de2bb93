// emfhost_dump.cpp: recorded calls described for people. Payloads of the
// drawing command set are decoded field by field (pens, brushes, boxes,
// points, transform blocks, text positions, clip modes); colours show as
// #rrggbb from the module's 0x00BBGGRR form. A payload whose size does not
// fit its command is shown in hex with the size it should have had.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace {

struct Command {
    uint32_t code;
    const char* name;
    int size;  // -1: varies
};

const Command kDrawCommands[] = {
#define ZORA_DRAW(code, name, size) {code, #name, size},
#define ZORA_ATTR(code, name, size)
#include "zorez_ora/commands.def"
#undef ZORA_DRAW
#undef ZORA_ATTR
};
const Command kAttrCommands[] = {
#define ZORA_DRAW(code, name, size)
#define ZORA_ATTR(code, name, size) {code, #name, size},
#include "zorez_ora/commands.def"
#undef ZORA_DRAW
#undef ZORA_ATTR
};

template <size_t N>
const Command* Find(const Command (&table)[N], uint32_t code) {
    for (const Command& c : table)
        if (c.code == code) return &c;
    return nullptr;
}

std::string Hex32(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08x", v);
    return b;
}

std::string HexBytes(const std::vector<uint8_t>& v) {
    std::string s;
    char b[3];
    for (uint8_t x : v) {
        std::snprintf(b, sizeof b, "%02x", x);
        s += b;
    }
    return s.empty() ? "-" : s;
}

std::string Color(uint32_t c) {
    char b[32];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    const uint32_t high = c & 0xFF000000u;
    if (high == 0) return b;
    if (high == 0x02000000u) return std::string("palette-rel ") + b;
    return std::string(b) + " (" + Hex32(c) + ")";
}

std::string Name(const char* const* names, size_t count, uint32_t v) {
    return v < count && names[v] ? names[v] : std::to_string(v);
}

std::string Frac(uint32_t f) {
    return std::to_string(static_cast<int16_t>(f >> 16)) + "/" + std::to_string(f & 0xFFFF);
}

// Little-endian fields of a payload, read in order.
struct Fields {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    uint32_t U() {
        uint32_t v = 0;
        if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
        at += 4;
        return v;
    }
    int32_t I() { return static_cast<int32_t>(U()); }
    std::string Point() {
        const int32_t x = I();
        const int32_t y = I();
        return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    std::string Box() {
        const std::string lt = Point();
        return lt + "-" + Point();
    }
};

std::string Xform(Fields& f) {
    const uint32_t flags = f.U();
    if (flags == 1) {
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
    std::string s = "style=" + Name(styles, 7, f.U());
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
    std::string s = "style=" + Name(styles, 9, style) + " color=" + Color(f.U());
    const uint32_t third = f.U();
    if (size == 16) {
        s += third == 0xFFFFFFFFu ? " gradient=none" : " gradient=" + std::to_string(third);
        return s;
    }
    if (style == 2) return s + " hatch=" + Name(hatches, 6, third);
    if (style == 3) return s + " pattern=" + std::to_string(third);
    if (style == 8) return s + " image=" + std::to_string(third);
    return third ? s + " extra=" + std::to_string(third) : s;
}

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

bool SizeFits(const Command& c, size_t size) {
    if (c.size >= 0) return size == static_cast<size_t>(c.size);
    switch (c.code) {
        case GC_TRANSFORM:
            return size == 44 || size == 84;
        case GC_POLY_POINTS:
            return size >= 8 && size <= 8 * ZORA_POINTS_PER_RUN && size % 8 == 0;
        case GA_BRUSH:
            return size == 12 || size == 16;
        default:
            return true;
    }
}

std::string DrawOrAttr(const host::Call& c) {
    const bool draw = c.routine == ZORA_ID_SoDraw;
    const uint32_t code = static_cast<uint32_t>(c.ints.at(0));
    const uint32_t size = static_cast<uint32_t>(c.ints.at(1));
    const Command* cmd = draw ? Find(kDrawCommands, code) : Find(kAttrCommands, code);
    std::string s = draw ? "SoDraw " : "SoAttr ";
    if (cmd == nullptr) {
        // Not a code of this routine: name it from the other list if it is there.
        const Command* other = draw ? Find(kAttrCommands, code) : Find(kDrawCommands, code);
        s += other ? std::string(other->name) + " (on the wrong routine)"
                   : "code=" + std::to_string(code);
        return s + " size=" + std::to_string(size) + " " + HexBytes(c.bytes);
    }
    s += cmd->name;
    if (!SizeFits(*cmd, size) || c.bytes.size() != size) {
        const std::string expected = cmd->size >= 0 ? std::to_string(cmd->size) : "another size";
        return s + " size=" + std::to_string(size) + " (expected " + expected + ") " +
               HexBytes(c.bytes);
    }
    if (size == 0) return s;
    return s + " " + Payload(code, c.bytes);
}

// Non-zero u32 fields of a fixed record, as [offset]=value.
std::string RecordFields(const host::Call& c) {
    std::string s = std::to_string(c.bytes.size()) + " bytes:";
    Fields f{c.bytes};
    bool any = false;
    while (f.at + 4 <= c.bytes.size()) {
        const size_t at = f.at;
        const int32_t v = f.I();
        if (v == 0) continue;
        s += " [" + std::to_string(at) + "]=" + std::to_string(v);
        any = true;
    }
    return any ? s : s + " all zero";
}

// The constant fields are shown only when they are not what they should be.
std::string GraphicsHeader(const host::Call& c) {
    Fields f{c.bytes};
    const uint32_t size = f.U();
    const std::string frame = f.Box();
    const uint32_t rx = f.U(), ry = f.U(), one = f.U(), white = f.U();
    std::string s = "SoGraphicsHeader frame=" + frame + " resolution=" + std::to_string(rx) + "x" +
                    std::to_string(ry);
    if (size != 48) s += " size=" + std::to_string(size);
    if (one != 1) s += " field28=" + std::to_string(one);
    if (white != 0x00FFFFFFu) s += " field32=" + Hex32(white);
    return s;
}

std::string CharSet(uint32_t id) {
    const uint32_t page = (id >> 16) & 0xFFF;
    std::string s = Hex32(id);
    if (id == 0x20000100u) return s + " symbol";
    if ((id >> 28) == 1) s += page == 1200 ? " utf-16" : " code-page " + std::to_string(page);
    return s;
}

std::string EmitChar(uint32_t code) {
    char b[32];
    std::snprintf(b, sizeof b, "U+%04X", code & 0xFFFF);
    std::string s = b;
    if (code >= 0x20 && code < 0x7F) s += std::string(" '") + static_cast<char>(code) + "'";
    return s;
}

std::string Ints(const host::Call& c, size_t from) {
    std::string s;
    for (size_t i = from; i < c.ints.size(); ++i) s += " " + std::to_string(c.ints[i]);
    return s;
}

}  // namespace

std::string DescribeCall(const host::Call& c) {
    if (c.routine == 0) return c.line;  // a host step, already readable
    const char* name = host::RoutineName(c.routine);
    const std::string n = name ? name : "routine " + std::to_string(c.routine);
    auto u = [&c](size_t i) { return static_cast<uint32_t>(c.ints.at(i)); };
    switch (c.routine) {
        case ZORA_ID_SoDraw:
        case ZORA_ID_SoAttr:
            return DrawOrAttr(c);
        case ZORA_ID_SoEmitChar:
            return n + " " + EmitChar(u(0));
        case ZORA_ID_SoEmitSpecial: {
            const uint32_t v = u(0);
            return n + (v == ZORA_SPECIAL_TAB           ? " tab"
                        : v == ZORA_SPECIAL_LINE_BREAK  ? " line-break"
                        : v == ZORA_SPECIAL_END_OF_TEXT ? " end-of-text"
                                                        : " code=" + std::to_string(v));
        }
        case ZORA_ID_SoSignalBreak:
            return n + (u(0) == ZORA_BREAK_RECORD ? " record-break"
                        : u(0) == ZORA_BREAK_EOF  ? " end-of-file"
                                                  : " code=" + std::to_string(c.ints[0]));
        case ZORA_ID_SoDeclareSection:
            return n + " kind=" + std::to_string(c.ints.at(0)) + Ints(c, 1);
        case ZORA_ID_SoFail: {
            const int32_t v = c.ints.at(0);
            return n + " " + std::to_string(v) +
                   (v == ZORA_FAIL_INPUT     ? " (malformed or truncated input)"
                    : v == ZORA_FAIL_MEMORY  ? " (no host memory)"
                    : v == ZORA_FAIL_WORKING ? " (no working buffer)"
                                             : "");
        }
        case ZORA_ID_SoPaletteColor: {
            char b[48];
            std::snprintf(b, sizeof b, " r=%u g=%u b=%u", u(0) & 0xFF, u(1) & 0xFF, u(2) & 0xFF);
            return n + b;
        }
        case ZORA_ID_SoFontFace: {
            static const char* const families[] = {nullptr,  "dont-care", "roman",     "swiss",
                                                   "modern", "script",    "decorative"};
            return n + " family=" + Name(families, 7, u(0)) + " face=\"" +
                   std::string(c.bytes.begin(), c.bytes.end()) + "\"";
        }
        case ZORA_ID_SoGraphicsHeader:
            return GraphicsHeader(c);
        case ZORA_ID_SoImageInfo:
        case ZORA_ID_SoImageHeader:
        case ZORA_ID_SoImagePrepare:
            return n + " " + RecordFields(c);
        case ZORA_ID_SoObjectBegin:
        case ZORA_ID_SoObjectEnd:
            return n + " kind=" + Hex32(u(0)) + " image=" + std::to_string(u(1));
        case ZORA_ID_SoPlaceObject:
            return n + " image=" + std::to_string(u(1)) + " " + RecordFields(c);
        case ZORA_ID_SoCharSet:
            return n + " " + CharSet(u(0));
        case ZORA_ID_SoMonoPattern:
            return n + Ints(c, 0) + " pattern=" + HexBytes(c.bytes);
        case ZORA_ID_SoGradientBegin:
            return n + " code=" + std::to_string(u(0)) + " " + RecordFields(c);
        case ZORA_ID_SoProperty:
            if (u(0) == 62) return n + " spacing advance=" + std::to_string(c.ints.at(2));
            if (u(0) == 179)
                return n + " gradient-stop at=" + std::to_string(c.ints.at(1)) +
                       " color=" + Color(u(2));
            if (u(0) == 180) return n + " gradient-end";
            return n + Ints(c, 0);
        case ZORA_ID_SoCharAttr: {
            if (u(0) == 9) return n + " size=" + std::to_string(c.ints.at(1));
            const uint32_t v = u(1);
            const char* what = v == 2    ? "bold"
                               : v == 3  ? "italic"
                               : v == 4  ? "underline"
                               : v == 12 ? "strike-out"
                                         : nullptr;
            if (u(0) == 8 && what) return n + " " + what + (u(2) ? " on" : " off");
            return n + Ints(c, 0);
        }
        case ZORA_ID_SoSpecialRef:
            return n + " code=" + std::to_string(u(0)) + " base=" + std::to_string(u(1)) +
                   " locator=" + std::to_string(u(2));
        default:
            return n + Ints(c, 0);
    }
}

}  // namespace emfhost
