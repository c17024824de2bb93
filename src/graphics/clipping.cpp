// clipping.cpp: EMR_INTERSECTCLIPRECT, EMR_SELECTCLIPPATH and
// EMR_EXTSELECTCLIPRGN.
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

namespace {
constexpr uint32_t kRgnCopy = 5;
}  // namespace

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

// Programs write EMR_EXTSELECTCLIPRGN with RGN_COPY and no region data to go
// back to the default clipping, typically right after a clipped part of the
// picture: that one switches clipping off (GA_CLIP_MODE 0). cbRgnData is the
// u32 at offset 8, iMode the one at offset 12. A record too short to hold
// both, any other mode and any record with region data are stepped over
// without output: the filter sends no regions as clipping.
RecordResult EmfExtSelectClipRgn(ProcBlock& pb) {
    const uint32_t size = pb.state.recordSize;
    if (size < 16) return EmfSkipRecord(pb);
    const uint32_t regionBytes = EmfReadU32(pb);
    const uint32_t mode = EmfReadU32(pb);
    if (regionBytes == 0 && mode == kRgnCopy) {
        EmfAttrU32<GA_CLIP_MODE>(pb, ZORA_CLIP_OFF);
        return kOfferBreak;
    }
    if (EmfSeekAhead(pb.state.inStream, static_cast<int32_t>(size - 16u)) != 0) EmfFail(pb, ZORA_FAIL_INPUT);
    return kNoBreak;
}

}  // namespace zora
