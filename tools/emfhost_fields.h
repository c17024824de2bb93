/* SPDX-License-Identifier: MIT */
// emfhost_fields.h: reading and showing the fields of a payload, shared by
// the descriptions of calls.
#ifndef ZORA_TOOLS_EMFHOST_FIELDS_H
#define ZORA_TOOLS_EMFHOST_FIELDS_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zorez_ora.h"

namespace emfhost {

inline std::string Hex32(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08x", v);
    return b;
}

inline std::string HexBytes(const std::vector<uint8_t>& v) {
    std::string s;
    char b[3];
    for (uint8_t x : v) {
        std::snprintf(b, sizeof b, "%02x", x);
        s += b;
    }
    return s.empty() ? "-" : s;
}

inline std::string Color(uint32_t c) {
    char b[32];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    const uint32_t high = c & 0xFF000000u;
    if (high == 0) return b;
    if (high == 0x02000000u) return std::string("palette-rel ") + b;
    return std::string(b) + " (" + Hex32(c) + ")";
}

inline std::string Name(const char* const* names, size_t count, uint32_t v) {
    return v < count && names[v] ? names[v] : std::to_string(v);
}

inline std::string Frac(uint32_t f) {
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


// The payload of a drawing command or attribute, decoded field by field.
std::string Payload(uint32_t code, const std::vector<uint8_t>& b);

// The name of a code of SoDraw (draw) or SoAttr (commands.def), or nullptr;
// whether `size` is a payload size the command can have.
const char* CommandName(bool draw, uint32_t code);
bool CommandFits(bool draw, uint32_t code, size_t size);

}  // namespace emfhost

#endif  // ZORA_TOOLS_EMFHOST_FIELDS_H
