// SPDX-License-Identifier: MIT
// regions.cpp: EMR_FILLRGN, EMR_FRAMERGN, EMR_INVERTRGN and EMR_PAINTRGN.
//
// A region reaches the host as the rectangles of its RGNDATA: filled
// regions as one GC_RECTANGLE each, drawn with a pen of the brush's colour so
// the outline does not show, and framed regions as line segments joining the
// rectangles. The pen and brush these records send for the drawing are
// temporary; each record ends by sending the filter's own again.
//
// The rectangle count of a region is 16 bits wide (nCount mod 65536), and no
// more rectangles are read than the record holds: a count beyond the record
// is reported once and the rectangles inside it are drawn. Reading also stops
// where the data ends, after the rectangle that found it missing. So no count
// makes a handler loop beyond what the file contains, while well-formed
// records are drawn exactly as their counts say.
#include <cstdint>

#include "graphics/emit.h"
#include "graphics/objects.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

// Reads a box; false when the data ended inside it.
bool ReadBox(const ProcBlock& pb, ZoraBox& b) {
    const uint32_t before = EmfPosition(pb);
    b = EmfReadBox(pb);
    return EmfPosition(pb) - before == 16u;
}

// ihBrush: a handle of the object table, or a stock object (0 and handles
// beyond the table among them). The brush stays current after the record.
void SelectRegionBrush(ProcBlock& pb) {
    const uint32_t handle = EmfReadU32(pb);
    if (handle == 0 || handle >= pb.state.objectCount) {
        EmfSelectStock(pb, handle);
    } else {
        EmfSelectByHandle(pb, handle & 0xFFFFu);
    }
}

// Steps over the RGNDATAHEADER and returns how many rectangles to read: the
// low 16 bits of nCount, at most the rectangles left in the record (a count
// beyond them is reported). The record began at `start`.
uint32_t RegionRectangles(ProcBlock& pb, uint32_t start) {
    EmfSkip(pb, 8);  // dwSize, iType
    const uint32_t count = EmfReadU32(pb);
    EmfSkip(pb, 20);  // nRgnSize, rcBound
    pb.state.r.regionCount = static_cast<uint16_t>(count);
    const uint64_t used = uint64_t{EmfPosition(pb)} - start;
    const uint64_t room = pb.state.recordSize > used ? (pb.state.recordSize - used) / 16 : 0;
    uint32_t n = count & 0xFFFFu;
    if (n > room) {
        EmfFail(pb, ZORA_FAIL_INPUT);
        n = static_cast<uint32_t>(room);
    }
    return n;
}

void Segment(const ProcBlock& pb, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t payload[4] = {x1, y1, x2, y2};
    EmfDrawCmd<GC_LINE_SEGMENT>(pb, payload);
}

}  // namespace

RecordResult EmfRegion(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t start = EmfPosition(pb) - 8u;
    EmfSkip(pb, 20);  // rclBounds, cbRgnData
    if (st.recordType == EMR_INVERTRGN) {
        // The brush's colour inverted; the current brush itself is unchanged.
        const BrushRecord inverted{st.brush.style, (st.brush.color ^ 0x00FFFFFFu) & 0x00FFFFFFu,
                                   st.brush.hatch};
        EmfAttr(pb, GA_BRUSH, sizeof inverted, &inverted);
    } else {
        if (st.recordType == EMR_FILLRGN) SelectRegionBrush(pb);
        EmfAttrCmd<GA_PEN>(pb, PenRecord{0, 1, 1, st.brush.color});
    }
    const uint32_t n = RegionRectangles(pb, start);
    for (uint32_t i = 0; i < n; ++i) {
        ZoraBox b;
        const bool whole = ReadBox(pb, b);
        // All four -1 is what missing input reads as; the rectangle is still sent.
        if (b.left == -1 && b.top == -1 && b.right == -1 && b.bottom == -1)
            EmfFail(pb, ZORA_FAIL_INPUT);
        EmfDrawCmd<GC_RECTANGLE>(pb, b);
        if (!whole) break;
    }
    EmfSendBrush(pb);
    EmfSendPen(pb);
    return kOfferBreak;
}

// The frame is the top edge of the first rectangle, the bottom edge of the
// last, and segments joining the top-left corners and the bottom-right
// corners of consecutive rectangles. The first rectangle is read whatever
// nCount says, so even an empty region draws one rectangle's edges.
RecordResult EmfFrameRegion(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t start = EmfPosition(pb) - 8u;
    EmfSkip(pb, 20);  // rclBounds, cbRgnData
    SelectRegionBrush(pb);
    // A hatched or hollow brush has no colour of its own to frame with.
    const uint32_t color = st.brush.style == 0 ? st.brush.color : st.r.textColor;
    const auto cx = static_cast<int32_t>(EmfReadU32(pb));
    const auto cy = static_cast<int32_t>(EmfReadU32(pb));
    EmfAttrCmd<GA_PEN>(pb, PenRecord{0, cx, cy, color});
    const uint32_t n = RegionRectangles(pb, start);
    ZoraBox& p = st.regionPrevious;
    bool whole = ReadBox(pb, p);
    Segment(pb, p.left, p.top, p.right, p.top);
    for (uint32_t i = 1; i < n && whole; ++i) {
        ZoraBox c;
        whole = ReadBox(pb, c);
        Segment(pb, p.left, p.top, c.left, c.top);
        Segment(pb, p.right, p.bottom, c.right, c.bottom);
        p = c;
    }
    Segment(pb, p.left, p.bottom, p.right, p.bottom);
    EmfSendPen(pb);
    return kOfferBreak;
}

}  // namespace zora
