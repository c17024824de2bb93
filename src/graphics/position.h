/* SPDX-License-Identifier: MIT */
// position.h: EMR_MOVETOEX and EMR_LINETO, the records most drawings are
// made of. Their bodies live here, inline, so that the record loop runs them
// in place without a call; EmfMoveTo and EmfLineTo of the record list are
// these same bodies.
#ifndef ZORA_GRAPHICS_POSITION_H
#define ZORA_GRAPHICS_POSITION_H

#include "frame/routines.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

// The new current position, sent with GC_MOVE_TO. The payload is the
// position as stored, so it is stored first.
[[gnu::always_inline]] inline void MoveToPoint(ProcBlock& pb, ZoraPoint p) {
    ZoraPoint& at = pb.state.r.currentPos;
    at = p;
    EmfDrawCmd<GC_MOVE_TO>(pb, at);
}

// A line from the current position, which then moves to its end: the host
// sees the old position while it draws.
[[gnu::always_inline]] inline void LineToPoint(ProcBlock& pb, ZoraPoint p) {
    EmfDrawCmd<GC_LINE_TO>(pb, p);
    pb.state.r.currentPos = p;
}

[[gnu::always_inline]] inline RecordResult MoveToRecord(ProcBlock& pb) {
    MoveToPoint(pb, EmfReadPoint32(pb));
    return kOfferBreak;
}

[[gnu::always_inline]] inline RecordResult LineToRecord(ProcBlock& pb) {
    LineToPoint(pb, EmfReadPoint32(pb));
    return kOfferBreak;
}

}  // namespace zora

#endif  // ZORA_GRAPHICS_POSITION_H
