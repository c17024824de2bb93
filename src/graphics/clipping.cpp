// clipping.cpp: EMR_INTERSECTCLIPRECT and EMR_SELECTCLIPPATH.
//
// The filter keeps no clipping of its own: each record tells the host how to
// clip from now on, to a rectangle sent as a one-rectangle path or to the path
// completed last. Clipping stays until the next clipping record, clipped text
// or EMR_RESTOREDC, which switches it off.
#include <cstdint>

#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

// The rectangle replaces the clipping (GA_CLIP_MODE 1) rather than
// intersecting with it: the filter keeps no clipping of its own to intersect.
RecordResult EmfIntersectClipRect(ProcBlock& pb) {
    ZoraBox box;
    box.left = EmfReadI32(pb);
    box.top = EmfReadI32(pb);
    box.right = EmfReadI32(pb);
    box.bottom = EmfReadI32(pb);
    EmfClipRect(pb, box);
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
    EmfAttrU32(pb, GA_CLIP_MODE, kClipMode[mode]);
    return kOfferBreak;
}

}  // namespace zora
