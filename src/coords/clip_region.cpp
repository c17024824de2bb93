// SPDX-License-Identifier: MIT
// clip_region.cpp: EMR_EXTSELECTCLIPRGN, clipping to a region.
//
// The region's rectangles are in device units, not logical ones: the
// device writes the clip region it holds, and files show it (a clip region
// repeated unchanged while the world transform moves the drawing under it
// stays on the same device pixels). The host maps every point through the
// current transform, so the region goes to it under the identity transform,
// where logical units are the reference device's pixels (the frame's), and
// the document's transform is sent again after it; no transform has to be
// inverted. The region is the clip path sequence of the clipping records:
// its rectangles as one path, then GA_CLIP_MODE with the record's mode.
//
// RGN_COPY with no region data goes back to the default clipping (clipping
// off); RGN_COPY with a region makes the clip that region (the old clip is
// replaced); RGN_AND, RGN_OR, RGN_XOR and RGN_DIFF combine the region with
// the current clip as EMR_SELECTCLIPPATH's modes do. A region with no
// rectangle is an empty region: it clips everything away (RGN_COPY, RGN_AND)
// or adds nothing. Records too short for their header or their region, any
// other mode, and a region met while a path is being recorded (its path
// commands would end the host's path) are stepped over without output.
#include <cstdint>

#include "coords/xform.h"
#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"
#include "input/stream.h"

namespace zora {

namespace {

constexpr uint32_t kRgnCopy = 5;
constexpr uint32_t kRegionHeader = 32;  // RGNDATAHEADER: dwSize, iType, nCount, nRgnSize, rcBound
constexpr uint32_t kClipMode[6] = {0, ZORA_CLIP_AND, ZORA_CLIP_OR, ZORA_CLIP_XOR, ZORA_CLIP_DIFF, ZORA_CLIP_PATH};

void SendIdentityTransform(const ProcBlock& pb) {
    struct {
        uint32_t count;
        XformBlock block;
    } payload{1, kIdentityXform};
    static_assert(sizeof payload == 44, "GC_TRANSFORM with one block");
    EmfDraw(pb, GC_TRANSFORM, sizeof payload, &payload);
}

}  // namespace

RecordResult EmfExtSelectClipRgn(ProcBlock& pb) {
    const uint32_t size = pb.state.recordSize;
    if (size < 16) return EmfSkipRecord(pb);
    const uint32_t regionBytes = EmfReadU32(pb);
    const uint32_t mode = EmfReadU32(pb);
    const uint32_t left = size - 16u;  // bytes of the record after iMode
    if (regionBytes == 0 && mode == kRgnCopy) {
        EmfAttrU32<GA_CLIP_MODE>(pb, ZORA_CLIP_OFF);
        return kOfferBreak;
    }
    // The record loop moves to the record's end after the handler.
    if (mode < 1 || mode > 5 || regionBytes < kRegionHeader || regionBytes > left || pb.state.r.inPath != 0)
        return kNoBreak;
    EmfSkip(pb, 8);  // dwSize, iType
    const uint32_t count = EmfReadU32(pb);
    EmfSkip(pb, 4);  // nRgnSize
    const ZoraBox bounds = EmfReadBox(pb);
    // Only the rectangles the region's data holds, whatever nCount says,
    // and of those only what the input really contains (a size field may
    // claim gigabytes past the end of the file): a region cut short is
    // reported once and clips by the rectangles it has.
    const uint32_t held = (regionBytes - kRegionHeader) / 16u;
    const uint32_t claimed = count < held ? count : held;
    const uint32_t present = EmfAvailable(pb.state.inStream, claimed * 16u) / 16u;
    if (present < claimed) EmfFail(pb, ZORA_FAIL_INPUT);
    const uint32_t n = present;
    SendIdentityTransform(pb);
    EmfPathBegin(pb, bounds);
    for (uint32_t i = 0; i < n; ++i) EmfDrawCmd<GC_RECTANGLE>(pb, EmfReadBox(pb));
    EmfPathEnd(pb);
    EmfAttrU32<GA_CLIP_MODE>(pb, kClipMode[mode]);
    EmfSendXform(pb);
    return kOfferBreak;
}

}  // namespace zora
