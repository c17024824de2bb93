/* SPDX-License-Identifier: MIT */
// payload_bounds.h: reading the module's payloads, and the numeric bounds of
// the picture's coordinates, shared by the files of the interpreter.
#ifndef ZORA_INTERP_PAYLOAD_BOUNDS_H
#define ZORA_INTERP_PAYLOAD_BOUNDS_H

#include <algorithm>
#include <cstdint>

#include "payload.h"
#include "zorez_ora.h"

namespace zinterp {
namespace payload_bounds {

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


}  // namespace payload_bounds
}  // namespace zinterp

#endif  // ZORA_INTERP_PAYLOAD_BOUNDS_H
