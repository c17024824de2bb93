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

// The new current position, sent with GC_MOVE_TO.
[[gnu::always_inline]] inline RecordResult MoveToRecord(ProcBlock& pb) {
    ZoraPoint& p = pb.state.r.currentPos;
    p = EmfReadPoint32(pb);
    EmfDrawCmd<GC_MOVE_TO>(pb, p);
    return kOfferBreak;
}

// A line from the current position, which then moves to its end.
[[gnu::always_inline]] inline RecordResult LineToRecord(ProcBlock& pb) {
    const ZoraPoint p = EmfReadPoint32(pb);
    EmfDrawCmd<GC_LINE_TO>(pb, p);
    pb.state.r.currentPos = p;
    return kOfferBreak;
}

}  // namespace zora

#endif  // ZORA_GRAPHICS_POSITION_H
