// canvas_bytes.h: reading the module's payloads and the canvas's numeric
// bounds, shared by the files of the Canvas.
#ifndef ZORA_RENDERER_CANVAS_BYTES_H
#define ZORA_RENDERER_CANVAS_BYTES_H

#include <algorithm>
#include <cstdint>

#include "payload.h"
#include "zorez_ora.h"

namespace zrender {
namespace canvas_bytes {

constexpr double kPi = 3.14159265358979323846;
// Canvas coordinates stay well inside cairo's fixed-point range.
constexpr double kCoordLimit = 4.0e6;
constexpr size_t kMaxFigurePoints = size_t{1} << 20;

using zcommon::BoxAt;
using zcommon::I32;
using zcommon::Read;
using zcommon::U32;

inline double Clamp(double v) {
    if (!(v == v)) return 0;
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}


}  // namespace canvas_bytes
}  // namespace zrender

#endif  // ZORA_RENDERER_CANVAS_BYTES_H
