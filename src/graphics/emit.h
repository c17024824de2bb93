/* SPDX-License-Identifier: MIT */
// emit.h: building and sending the drawing command set.
//
// Everything the filter draws reaches the host through SoDraw (drawing
// commands) and SoAttr (attributes), each with a code, a payload size and a
// payload pointer valid only during the call. These helpers hold the fixed
// sequences that several records share, so each sequence is written once:
// point-list figures in runs of at most 128 points, path brackets, and the
// clipping-rectangle sequence.
#ifndef ZORA_GRAPHICS_EMIT_H
#define ZORA_GRAPHICS_EMIT_H

#include <cstdint>

#include "frame/routines.h"
#include "frame/state.h"

namespace zora {

inline void EmfSendPen(const ProcBlock& pb) { EmfAttrCmd<GA_PEN>(pb, pb.state.pen); }

inline void EmfSendBrush(const ProcBlock& pb) {
    EmfAttr(pb, GA_BRUSH, sizeof(BrushRecord), &pb.state.brush);
}

// ---- Point-list figures: GC_POLY_BEGIN, runs of GC_POLY_POINTS, GC_POLY_END.

inline void EmfPolyBegin(const ProcBlock& pb, uint32_t kind, uint32_t count) {
    const uint32_t payload[2] = {kind, count};
    EmfDrawCmd<GC_POLY_BEGIN>(pb, payload);
}

inline void EmfPolyEnd(const ProcBlock& pb) { EmfDrawCmd<GC_POLY_END>(pb); }

// Collects points into a caller-owned buffer of ZORA_POINTS_PER_RUN points and
// sends a full run each time it fills (EmfRunAdd); EmfRunSend sends the 1 to
// 127 points left over and nothing when none are.
struct PointRun {
    ZoraPoint* buffer;
    uint32_t count;
};

inline void EmfRunSend(const ProcBlock& pb, PointRun& run) {
    if (run.count == 0) return;
    EmfDraw(pb, GC_POLY_POINTS, run.count * static_cast<uint32_t>(sizeof(ZoraPoint)), run.buffer);
    run.count = 0;
}

// Adds a point; returns true when it completed a run that was sent.
inline bool EmfRunAdd(const ProcBlock& pb, PointRun& run, ZoraPoint p) {
    run.buffer[run.count++] = p;
    if (run.count < ZORA_POINTS_PER_RUN) return false;
    EmfRunSend(pb, run);
    return true;
}

// ---- Paths and clipping -------------------------------------------------

inline void EmfPathBegin(const ProcBlock& pb, const ZoraBox& bounds) {
    const PathHeader header = {sizeof(PathHeader), bounds, 0};
    EmfDrawCmd<GC_PATH_BEGIN>(pb, header);
}

inline void EmfPathEnd(const ProcBlock& pb) { EmfDrawCmd<GC_PATH_END>(pb); }

// Clipping to a rectangle: the rectangle as a path, then clip to that path.
inline void EmfClipRect(const ProcBlock& pb, const ZoraBox& box) {
    EmfPathBegin(pb, box);
    EmfDrawCmd<GC_RECTANGLE>(pb, box);
    EmfPathEnd(pb);
    EmfAttrU32<GA_CLIP_MODE>(pb, ZORA_CLIP_PATH);
}

// ---- Solid fills --------------------------------------------------------

// A rectangle filled with one colour, with a pen of that colour so the
// outline does not show, the way region records fill theirs; then the
// filter's own brush and pen again, since the host keeps the last ones sent.
inline void EmfFillSolidRect(const ProcBlock& pb, const ZoraBox& box, uint32_t color) {
    const BrushRecord brush{0, color, 0};
    const PenRecord pen{0, 1, 1, color};
    EmfAttr(pb, GA_BRUSH, sizeof brush, &brush);
    EmfAttrCmd<GA_PEN>(pb, pen);
    EmfDrawCmd<GC_RECTANGLE>(pb, box);
    EmfSendBrush(pb);
    EmfSendPen(pb);
}

}  // namespace zora

#endif  // ZORA_GRAPHICS_EMIT_H
