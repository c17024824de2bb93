// SPDX-License-Identifier: MIT
// emfhost_dump.cpp: recorded calls described for people, one line each.
// Payloads are decoded by emfhost_payload.cpp; a payload whose size does not
// fit its command is shown in hex with the size it should have had.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost.h"
#include "emfhost_wire.h"
#include "emfhost_fields.h"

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

}  // namespace

const char* CommandName(bool draw, uint32_t code) {
    const auto* c = draw ? Find(kDrawCommands, code) : Find(kAttrCommands, code);
    return c ? c->name : nullptr;
}

bool CommandFits(bool draw, uint32_t code, size_t size) {
    const auto* c = draw ? Find(kDrawCommands, code) : Find(kAttrCommands, code);
    return c != nullptr && SizeFits(*c, size);
}

namespace {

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
                   Escaped(std::string(c.bytes.begin(), c.bytes.end())) + "\"";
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
            return n + " " + CharSetName(u(0));
        case ZORA_ID_SoMonoPattern:
            return n + Ints(c, 0) + " pattern=" + HexBytes(c.bytes);
        case ZORA_ID_SoGradientBegin:
            return n + " code=" + std::to_string(u(0)) + " " + RecordFields(c);
        case ZORA_ID_SoProperty:
            if (u(0) == wire::kPropertySpacing) return n + " spacing advance=" + std::to_string(c.ints.at(2));
            if (u(0) == wire::kPropertyGradientStop)
                return n + " gradient-stop at=" + std::to_string(c.ints.at(1)) +
                       " color=" + Color(u(2));
            if (u(0) == wire::kPropertyGradientEnd) return n + " gradient-end";
            return n + Ints(c, 0);
        case ZORA_ID_SoCharAttr: {
            if (u(0) == wire::kCharAttrSize) return n + " size=" + std::to_string(c.ints.at(1));
            const uint32_t v = u(1);
            const char* what = v == wire::kStyleBold        ? "bold"
                               : v == wire::kStyleItalic    ? "italic"
                               : v == wire::kStyleUnderline ? "underline"
                               : v == wire::kStyleStrikeOut ? "strike-out"
                                                            : nullptr;
            if (u(0) == wire::kCharAttrStyle && what) return n + " " + what + (u(2) ? " on" : " off");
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
