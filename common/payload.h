/* SPDX-License-Identifier: MIT */
// payload.h: reading the module's command payloads, shared by the renderer
// and the text extraction.
//
// Every field is read within the size the module passed with the payload;
// a field beyond it reads as 0.
#ifndef ZORA_COMMON_PAYLOAD_H
#define ZORA_COMMON_PAYLOAD_H

#include <cstdint>
#include <cstring>

#include "geometry.h"
#include "zorez_ora.h"

namespace zcommon {

template <typename T>
inline T Read(const uint8_t* p, uint32_t size, uint32_t at) {
    T v{};
    if (p != nullptr && at + sizeof(T) <= size) std::memcpy(&v, p + at, sizeof(T));
    return v;
}

inline int32_t I32(const uint8_t* p, uint32_t size, uint32_t at) { return Read<int32_t>(p, size, at); }
inline uint32_t U32(const uint8_t* p, uint32_t size, uint32_t at) { return Read<uint32_t>(p, size, at); }

inline ZoraBox BoxAt(const uint8_t* p, uint32_t size, uint32_t at) {
    return {I32(p, size, at), I32(p, size, at + 4), I32(p, size, at + 8), I32(p, size, at + 12)};
}

// Where the next text run goes, from GC_TEXT_POSITION or GC_TEXT_ROTATION.
struct TextPlacement {
    Pt point;
    uint32_t align = 0;  // TA_ flags
    double angle = 0;    // radians, the run's turn in logical coordinates
    bool rotated = false;
};

// The alignment of a turned run is not sent; the payload's box says where
// its cell lies. EMR_POLYTEXTOUT's (variant 36) is the record's bounds,
// placed by their top left corner; the other's is one font height standing
// on the point, so the run's cell stands on it, left and bottom aligned.
inline TextPlacement ReadTextPlacement(uint32_t code, const uint8_t* p, uint32_t size) {
    constexpr double kPi = 3.14159265358979323846;
    TextPlacement t;
    if (code == GC_TEXT_POSITION) {
        t.point = {double(I32(p, size, 0)), double(I32(p, size, 4))};
        t.align = U32(p, size, 8);
    } else {
        t.rotated = true;
        t.point = {double(I32(p, size, 28)), double(I32(p, size, 32))};
        t.align = U32(p, size, 16) == 36 ? 0u : 8u;
        t.angle = I32(p, size, 24) / 10.0 * kPi / 180.0;
    }
    return t;
}

}  // namespace zcommon

#endif  // ZORA_COMMON_PAYLOAD_H
