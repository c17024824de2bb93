// SPDX-License-Identifier: MIT
// dc_state.cpp: saved device-context states and the mode and colour records.
//
// Saved states live in a list in host memory, one entry per EMR_SAVEDC in the
// order of saving, keyed by save level and by the file offset of the saving
// record. The offsets make re-reading consistent after the host resumes at
// an earlier record: a save already in the list is not stored again, and a
// restore ignores entries saved at or after its own position. The list is
// locked only while an entry is written or searched.
#include <cstdint>

#include "coords/xform.h"
#include "frame/memory.h"
#include "graphics/color.h"
#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

struct SavedDc {
    uint16_t level;
    uint32_t recordOffset;
    ZoraPoint windowOrg, windowExt, viewportOrg, viewportExt;
    XformBlock worldXform;
    uint8_t mapMode;
    uint16_t bkMode;
    uint32_t textColor;
};

uint32_t RecordOffset(const ProcBlock& pb) { return EmfPosition(pb) - 8u; }

SavedDc* LockList(const EmfState& st) { return static_cast<SavedDc*>(SYSNativeLock(st.savedDcList)); }

}  // namespace

RecordResult EmfSaveDc(ProcBlock& pb) {
    EmfState& st = pb.state;
    ResumeState& r = st.r;
    const uint32_t offset = RecordOffset(pb);
    if (st.savedDcCount > 0) {
        const SavedDc* list = LockList(st);
        if (list == nullptr) {
            EmfMemoryFailed(pb);
            return kNoBreak;
        }
        const bool seen = offset <= list[st.savedDcCount - 1].recordOffset;
        SYSNativeUnlock(st.savedDcList);
        if (seen) {  // read again after a resume: saved before
            ++r.dcLevel;
            return kNoBreak;
        }
    }
    const uint32_t count = st.savedDcCount + 1u;
    const uint32_t bytes = count * static_cast<uint32_t>(sizeof(SavedDc));
    const uintptr_t list = st.savedDcList == 0 ? SYSNativeAlloc(bytes) : SYSNativeReAlloc(st.savedDcList, bytes);
    if (list == 0) {  // a failed resize leaves the old list for the release
        EmfMemoryFailed(pb);
        return kNoBreak;
    }
    st.savedDcList = list;
    st.savedDcCount = static_cast<uint16_t>(count);
    SavedDc* entries = LockList(st);
    if (entries == nullptr) {
        EmfMemoryFailed(pb);
        return kNoBreak;
    }
    entries[count - 1] = SavedDc{r.dcLevel, offset, r.windowOrg, r.windowExt, r.viewportOrg,
                                 r.viewportExt, r.worldXform, r.mapMode, r.bkMode, r.textColor};
    SYSNativeUnlock(list);
    ++r.dcLevel;
    return kNoBreak;
}

// Every restore switches clipping off first. The count of live entries drops
// by one for each restore that gets past the empty checks, however many
// levels it restores, and the level becomes the target whether or not an
// entry matched.
RecordResult EmfRestoreDc(ProcBlock& pb) {
    EmfState& st = pb.state;
    ResumeState& r = st.r;
    EmfAttrU32<GA_CLIP_MODE>(pb, ZORA_CLIP_OFF);
    const uint32_t offset = RecordOffset(pb);
    const int32_t relative = EmfReadI32(pb);
    if (relative == 0) return kNoBreak;
    int32_t target = relative < 0 ? relative + r.dcLevel : relative;
    if (st.savedDcCount == 0) return kNoBreak;
    if (target < 0) target = 0;
    const uint32_t searched = st.savedDcCount;
    --st.savedDcCount;
    const SavedDc* list = LockList(st);
    if (list == nullptr) {
        EmfMemoryFailed(pb);
        return kOfferBreak;
    }
    const auto level = static_cast<uint16_t>(target);
    for (uint32_t i = searched; i-- > 0;) {
        const SavedDc& e = list[i];
        if (e.recordOffset >= offset || e.level != level) continue;
        r.windowOrg = e.windowOrg;
        r.windowExt = e.windowExt;
        r.viewportOrg = e.viewportOrg;
        r.viewportExt = e.viewportExt;
        r.worldXform = e.worldXform;
        r.mapMode = e.mapMode;
        r.bkMode = e.bkMode;
        r.textColor = e.textColor;
        EmfAttrCmd<GA_TEXT_COLOR>(pb, r.textColor);
        EmfUpdateMapping(pb, MappingPart::kBoth);
        break;
    }
    SYSNativeUnlock(st.savedDcList);
    r.dcLevel = level;
    return kOfferBreak;
}

RecordResult EmfSetBrushOrg(ProcBlock& pb) {
    const int32_t x = EmfReadI32(pb), y = EmfReadI32(pb);
    const ZoraPoint frame = EmfFrameSize(pb.state);
    const int32_t payload[5] = {12, frame.x, frame.y, x, y};
    EmfAttrCmd<GA_BRUSH_ORIGIN>(pb, payload);
    return kNoBreak;
}

// The background mode goes to the host and is kept, so that an opaque text
// record, which draws its background whatever the mode is, can give the
// host the mode back after it (a mode beyond 16 bits is sent, not kept).
RecordResult EmfSetBkMode(ProcBlock& pb) {
    const uint32_t mode = EmfReadU32(pb);
    pb.state.r.bkMode = mode <= 0xFFFF ? static_cast<uint16_t>(mode) : 0;
    EmfAttrU32<GA_BK_MODE>(pb, mode);
    return kOfferBreak;
}

RecordResult EmfSetPolyFillMode(ProcBlock& pb) {
    const uint32_t mode = EmfReadU32(pb);
    pb.state.r.polyFillMode = static_cast<uint8_t>(mode);
    EmfAttrU32<GA_POLY_FILL_MODE>(pb, mode);
    return kNoBreak;
}

RecordResult EmfSetRop2(ProcBlock& pb) {
    const uint32_t rop = EmfReadU32(pb);
    pb.state.r.rop2 = static_cast<uint8_t>(rop);
    EmfAttrU32<GA_ROP2>(pb, rop);
    return kNoBreak;
}

// The value replaces the alignment whole: a group of bits that is zero in it
// (TA_TOP, TA_LEFT, no TA_UPDATECP) is what the metafile asks for, not a
// group left as it was. Only the low 8 bits count (TA_RTLREADING, 0x100, is
// a reading order the host is not told).
RecordResult EmfSetTextAlign(ProcBlock& pb) {
    pb.state.r.textAlign = static_cast<uint8_t>(EmfReadU32(pb));
    return kNoBreak;
}

// A monochrome pattern brush draws its 0 bits in the text colour, so the
// brush goes to the host again with the new colour.
RecordResult EmfSetTextColor(ProcBlock& pb) {
    EmfState& st = pb.state;
    st.r.textColor = EmfReadColor(pb, 0);
    EmfAttrCmd<GA_TEXT_COLOR>(pb, st.r.textColor);
    if (st.brush.style == 3) {
        st.brush.color = st.r.textColor;
        EmfSendBrush(pb);
    }
    return kNoBreak;
}

RecordResult EmfSetBkColor(ProcBlock& pb) {
    pb.state.r.bkColor = EmfReadColor(pb, 0);
    EmfAttrCmd<GA_BK_COLOR>(pb, pb.state.r.bkColor);
    return kNoBreak;
}

RecordResult EmfSetArcDirection(ProcBlock& pb) {
    pb.state.r.arcDirection = static_cast<uint8_t>(EmfReadU32(pb));
    return kNoBreak;
}

}  // namespace zora
