// canvas_bytes.h: reading the module's payloads and the canvas's numeric
// bounds, shared by the files of the Canvas.
#ifndef ZORA_RENDERER_CANVAS_BYTES_H
#define ZORA_RENDERER_CANVAS_BYTES_H

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zorez_ora.h"

namespace zrender {
namespace canvas_bytes {

constexpr double kPi = 3.14159265358979323846;
// Canvas coordinates stay well inside cairo's fixed-point range.
constexpr double kCoordLimit = 4.0e6;
constexpr size_t kMaxFigurePoints = size_t{1} << 20;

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

inline void SetColor(cairo_t* cr, uint32_t c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         ((c >> 16) & 0xFF) / 255.0);
}

inline double Clamp(double v) {
    if (!(v == v)) return 0;
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}


}  // namespace canvas_bytes
}  // namespace zrender

#endif  // ZORA_RENDERER_CANVAS_BYTES_H
