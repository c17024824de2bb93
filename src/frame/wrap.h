/* SPDX-License-Identifier: MIT */
// wrap.h: 32-bit wrapping arithmetic on record coordinates.
//
// Coordinates, extents and frame values of the file are i32 whose sums,
// differences and products wrap modulo 2^32, as the format's drawing model
// computes them. Working through uint32_t gives that wrap without signed
// overflow.
#ifndef ZORA_FRAME_WRAP_H
#define ZORA_FRAME_WRAP_H

#include <cstdint>

namespace zora {

constexpr int32_t EmfAdd32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t EmfSub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t EmfMul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace zora

#endif  // ZORA_FRAME_WRAP_H
