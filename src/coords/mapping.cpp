// SPDX-License-Identifier: MIT
// mapping.cpp: mapping mode, window and viewport records, and the mapping
// block that describes them to the host.
//
// The mapping block maps each axis as out = (in - windowOrg) x scale +
// windowOrg + (viewportOrg - windowOrg), the EMF window-to-viewport mapping
// with the extent ratio reduced to 16-bit terms. Its flags start at identity
// and only grow: scale bits once an extent or mode record recomputed the
// scale, translation bits once an origin record recomputed the translation.
#include <cstdint>

#include "coords/xform.h"
#include "frame/wrap.h"
#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

enum : uint8_t { kMmIsotropic = 7, kMmAnisotropic = 8 };

// Units per inch of the fixed-unit modes MM_LOMETRIC to MM_TWIPS.
constexpr uint16_t kUnitsPerInch[5] = {254, 2540, 100, 1000, 1440};

bool ExtentsApply(const EmfState& st) {
    return st.r.mapMode == kMmIsotropic || st.r.mapMode == kMmAnisotropic;
}

// The scale of one axis, viewport extent over window extent, as a FracPair.
// The magnitudes are halved together until both fit 15 bits, so the ratio
// survives up to the truncation; the sign goes to the numerator.
uint32_t AxisScale(int32_t viewport, int32_t window) {
    int64_t v = viewport < 0 ? -int64_t{viewport} : int64_t{viewport};
    int64_t w = window < 0 ? -int64_t{window} : int64_t{window};
    while (v > 32767 || w > 32767) {
        v /= 2;
        w /= 2;
    }
    if (viewport < 0) v = -v;
    if (window < 0) w = -w;
    if (w < 0) {
        v = -v;
        w = -w;
    }
    if (w == 0) w = 1;
    return FracPair(static_cast<int32_t>(v), static_cast<int32_t>(w));
}

uint32_t GrowFlags(uint32_t flags, uint32_t bits) {
    return flags == kXformIdentity ? bits : flags | bits;
}

bool SamePair(const ZoraPoint& a, const ZoraPoint& b) { return a.x == b.x && a.y == b.y; }

ZoraPoint ReadPair(const ProcBlock& pb) {
    const int32_t x = EmfReadI32(pb);
    const int32_t y = EmfReadI32(pb);
    return {x, y};
}

// EMR_SETWINDOWEXTEX and EMR_SETVIEWPORTEXTEX: an extent coordinate of 1
// stands for `one` (the viewport extent for the window, the frame size for
// the viewport); a zero coordinate makes the record ignored.
RecordResult SetExtent(ProcBlock& pb, ZoraPoint& extent, ZoraPoint one) {
    const ZoraPoint e = ReadPair(pb);
    if (!ExtentsApply(pb.state)) return kNoBreak;
    ZoraPoint next = e;
    if (e.x == 1 || e.y == 1) {
        next = one;
    } else if (e.x == 0 || e.y == 0) {
        return kNoBreak;
    }
    if (!SamePair(next, extent)) {
        extent = next;
        EmfUpdateMapping(pb, MappingPart::kScale);
    }
    return kOfferBreak;
}

// (cx x num) / denom per axis, the product wrapping to 32 bits and the
// quotient truncated toward zero.
int32_t Scale32(int32_t value, int32_t num, int32_t denom) {
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(num));
    return static_cast<int32_t>(static_cast<uint32_t>(int64_t{product} / denom));
}

// EMR_SCALEVIEWPORTEXTEX and EMR_SCALEWINDOWEXTEX. A zero denominator cannot
// scale anything: such a record is ignored like an extent record with a zero
// coordinate (nothing stored, nothing sent, no break).
RecordResult ScaleExtent(ProcBlock& pb, ZoraPoint& extent) {
    const int32_t xNum = EmfReadI32(pb), xDenom = EmfReadI32(pb);
    const int32_t yNum = EmfReadI32(pb), yDenom = EmfReadI32(pb);
    if (!ExtentsApply(pb.state) || xDenom == 0 || yDenom == 0) return kNoBreak;
    extent = {Scale32(extent.x, xNum, xDenom), Scale32(extent.y, yNum, yDenom)};
    EmfUpdateMapping(pb, MappingPart::kScale);
    return kOfferBreak;
}

}  // namespace

void EmfUpdateMapping(ProcBlock& pb, MappingPart part) {
    EmfState& st = pb.state;
    ResumeState& r = st.r;
    XformBlock& m = r.mapXform;
    const auto parts = static_cast<uint8_t>(part);
    if (parts & static_cast<uint8_t>(MappingPart::kScale)) {
        if (ExtentsApply(st)) {
            m.scaleX = AxisScale(r.viewportExt.x, r.windowExt.x);
            m.scaleY = AxisScale(r.viewportExt.y, r.windowExt.y);
        } else if (r.mapMode >= 2 && r.mapMode <= 6) {
            m.scaleX = m.scaleY = FracPair(1, kUnitsPerInch[r.mapMode - 2]);
        } else {
            m.scaleX = m.scaleY = 0x00010001;
        }
        m.flags = GrowFlags(m.flags, kXformScale);
    }
    if (parts & static_cast<uint8_t>(MappingPart::kTranslation)) {
        m.originX = r.windowOrg.x;
        m.originY = r.windowOrg.y;
        m.translateX = EmfSub32(r.viewportOrg.x, r.windowOrg.x);
        m.translateY = EmfSub32(r.viewportOrg.y, r.windowOrg.y);
        m.flags = GrowFlags(m.flags, kXformTranslate);
    }
    EmfSendXform(pb);
}

void EmfSendXform(const ProcBlock& pb) {
    const ResumeState& r = pb.state.r;
    struct {
        uint32_t count;
        XformBlock blocks[2];
    } payload{};
    static_assert(sizeof payload == 84, "GC_TRANSFORM carries a count and up to two blocks");
    for (const XformBlock* b : {&r.worldXform, &r.mapXform})
        if (b->flags != kXformIdentity) payload.blocks[payload.count++] = *b;
    if (payload.count == 0) return;
    EmfDraw(pb, GC_TRANSFORM, 4 + payload.count * static_cast<uint32_t>(sizeof(XformBlock)), &payload);
}

RecordResult EmfSetWindowExt(ProcBlock& pb) {
    return SetExtent(pb, pb.state.r.windowExt, pb.state.r.viewportExt);
}

RecordResult EmfSetViewportExt(ProcBlock& pb) {
    return SetExtent(pb, pb.state.r.viewportExt, EmfFrameSize(pb.state));
}

namespace {

// An origin record stores and recomputes only when the origin changes.
void SetOrigin(ProcBlock& pb, ZoraPoint& origin) {
    const ZoraPoint o = ReadPair(pb);
    if (SamePair(o, origin)) return;
    origin = o;
    EmfUpdateMapping(pb, MappingPart::kTranslation);
}

}  // namespace

// The window origin always offers a break, the viewport origin never.
RecordResult EmfSetWindowOrg(ProcBlock& pb) {
    SetOrigin(pb, pb.state.r.windowOrg);
    return kOfferBreak;
}

RecordResult EmfSetViewportOrg(ProcBlock& pb) {
    SetOrigin(pb, pb.state.r.viewportOrg);
    return kNoBreak;
}

// The mode is stored as its low 8 bits, and the transform is sent again even
// when the mode did not change.
RecordResult EmfSetMapMode(ProcBlock& pb) {
    pb.state.r.mapMode = static_cast<uint8_t>(EmfReadU32(pb));
    EmfUpdateMapping(pb, MappingPart::kScale);
    return kNoBreak;
}

RecordResult EmfScaleViewportExt(ProcBlock& pb) { return ScaleExtent(pb, pb.state.r.viewportExt); }

RecordResult EmfScaleWindowExt(ProcBlock& pb) { return ScaleExtent(pb, pb.state.r.windowExt); }

}  // namespace zora
