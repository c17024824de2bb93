// SPDX-License-Identifier: MIT
// clipping.cpp: EMR_INTERSECTCLIPRECT and EMR_SELECTCLIPPATH
// (EMR_EXTSELECTCLIPRGN, whose region is in device units, is with the
// coordinates: coords/clip_region.cpp).
//
// The filter keeps no clipping of its own: each record tells the host how to
// clip from now on, to a rectangle sent as a one-rectangle path or to the path
// completed last. Clipping stays until the next clipping record, clipped text,
// EMR_RESTOREDC or the default-clipping EMR_EXTSELECTCLIPRGN, which switch it
// off.
#include <cstdint>

#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

// The rectangle replaces the clipping (GA_CLIP_MODE 1) rather than
// intersecting with it: the filter keeps no clipping of its own to intersect.
RecordResult EmfIntersectClipRect(ProcBlock& pb) {
    EmfClipRect(pb, EmfReadBox(pb));
    return kOfferBreak;
}

// The region combination modes RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF and
// RGN_COPY as GA_CLIP_MODE values; any other mode sends nothing and offers
// no break.
RecordResult EmfSelectClipPath(ProcBlock& pb) {
    static constexpr uint32_t kClipMode[6] = {0, ZORA_CLIP_AND, ZORA_CLIP_OR, ZORA_CLIP_XOR,
                                              ZORA_CLIP_DIFF, ZORA_CLIP_PATH};
    const uint32_t mode = EmfReadU32(pb);
    if (mode < 1 || mode > 5) return kNoBreak;
    EmfAttrU32<GA_CLIP_MODE>(pb, kClipMode[mode]);
    return kOfferBreak;
}

}  // namespace zora
