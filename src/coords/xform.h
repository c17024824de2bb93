/* SPDX-License-Identifier: MIT */
// xform.h: the coordinate state the host is told about.
//
// The filter never maps a coordinate. It describes the mapping instead, as
// up to two transform blocks sent with GC_TRANSFORM: the world block and the
// window-to-viewport mapping block. Fractions travel as FracPairs, a signed
// 16-bit numerator in the high half over a 16-bit denominator in the low
// half; there is no floating point anywhere in the module.
#ifndef ZORA_COORDS_XFORM_H
#define ZORA_COORDS_XFORM_H

#include <cstdint>

#include "frame/state.h"

namespace zora {

// Block flags.
enum : uint32_t {
    kXformIdentity = 0x01,
    kXformTranslate = 0x0C,  // 0x04 x, 0x08 y
    kXformScale = 0x30,      // 0x10 x, 0x20 y
    kXformWorld = 0xFC,      // translation, scale and both cross coefficients
};

constexpr uint32_t FracPair(int32_t n, int32_t d) {
    return (static_cast<uint32_t>(n) & 0xFFFFu) << 16 | (static_cast<uint32_t>(d) & 0xFFFFu);
}
constexpr int32_t FracNum(uint32_t pair) { return static_cast<int16_t>(pair >> 16); }
constexpr int32_t FracDen(uint32_t pair) { return static_cast<int16_t>(pair & 0xFFFFu); }

static_assert(kIdentityXform.flags == kXformIdentity, "the identity block carries the identity flag");

// What of the mapping block a change recomputes: the scale (extent and mode
// records), the translation (origin records) or both (EMR_RESTOREDC, which
// brings back extents and origins at once).
enum class MappingPart : uint8_t { kScale = 1, kTranslation = 2, kBoth = 3 };

// Recomputes the named part of the mapping block from the extents, origins
// and mapping mode, and sends the transform.
void EmfUpdateMapping(ProcBlock& pb, MappingPart part);

// Sends GC_TRANSFORM with the blocks that are not identity, world first;
// nothing when both are identity.
void EmfSendXform(const ProcBlock& pb);

// IEEE singles of the file, decoded in integer arithmetic. Both consume four
// bytes with EmfReadQuad (a missing byte reads as 0xFF, unreported).
int32_t EmfReadFloatInt(const ProcBlock& pb);
uint32_t EmfReadFloatFrac(const ProcBlock& pb);
// The same decoders on the 32 bits of a single.
int32_t EmfFloatToInt(uint32_t bits);
uint32_t EmfFloatToFrac(uint32_t bits);

// worldXform := a x b (a applies first), all fields but the flags.
void EmfComposeXform(EmfState& st, const XformBlock& a, const XformBlock& b);

}  // namespace zora

#endif  // ZORA_COORDS_XFORM_H
