// SPDX-License-Identifier: MIT
// shapes.cpp: rectangles, ellipses and arcs.
//
// Each record becomes one drawing command with the record's box and points
// passed through as read, assembled in the first bytes of the point buffer.
// The host strokes and fills the shape with the pen and brush it was given
// last.
#include <cstdint>

#include "coords/xform.h"
#include "frame/wrap.h"
#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

// Reads `words` i32 of the record into the point buffer.
int32_t* ReadWords(ProcBlock& pb, uint32_t words) {
    auto* w = reinterpret_cast<int32_t*>(pb.state.pointBuffer);
    for (uint32_t i = 0; i < words; ++i) w[i] = EmfReadI32(pb);
    return w;
}

// A shape record whose fields are the payload of `Code`, as many words as
// the command list gives it.
template <uint32_t Code>
RecordResult Shape(ProcBlock& pb) {
    const int32_t* w = ReadWords(pb, static_cast<uint32_t>(EmfDrawSize(Code)) / 4);
    EmfDrawWords<Code>(pb, w);
    return kOfferBreak;
}

bool Counterclockwise(const ProcBlock& pb) { return pb.state.r.arcDirection == 1; }

}  // namespace

RecordResult EmfEllipse(ProcBlock& pb) { return Shape<GC_ELLIPSE>(pb); }
RecordResult EmfRectangle(ProcBlock& pb) { return Shape<GC_RECTANGLE>(pb); }
RecordResult EmfRoundRect(ProcBlock& pb) { return Shape<GC_ROUND_RECT>(pb); }

// Only EMR_ARC follows the arc direction; chords and pies are always sent in
// their one form.
RecordResult EmfArc(ProcBlock& pb) {
    return Counterclockwise(pb) ? Shape<GC_ARC>(pb) : Shape<GC_ARC_CLOCKWISE>(pb);
}
RecordResult EmfChord(ProcBlock& pb) { return Shape<GC_CHORD>(pb); }
RecordResult EmfPie(ProcBlock& pb) { return Shape<GC_PIE>(pb); }

// The arc always counterclockwise, then the end point as the current
// position; no line from the old position to the arc's start is sent.
RecordResult EmfArcTo(ProcBlock& pb) {
    const int32_t* w = ReadWords(pb, 8);
    pb.state.r.currentPos = ZoraPoint{w[6], w[7]};
    EmfDrawWords<GC_ARC>(pb, w);
    EmfAttrCmd<GA_CURRENT_POSITION>(pb, pb.state.r.currentPos);
    return kOfferBreak;
}

// Centre and radius become the box; the two angles, whole degrees of which
// the low 16 bits count, become tenths of a degree from the start to the end.
RecordResult EmfAngleArc(ProcBlock& pb) {
    const int32_t x = EmfReadI32(pb), y = EmfReadI32(pb);
    const int32_t r = EmfReadI32(pb);  // box corners wrap in 32 bits
    const int32_t start = static_cast<int16_t>(EmfReadFloatInt(pb)) * 10;
    const int32_t sweep = static_cast<int16_t>(EmfReadFloatInt(pb)) * 10;
    auto* w = reinterpret_cast<int32_t*>(pb.state.pointBuffer);
    w[0] = EmfSub32(x, r);
    w[1] = EmfSub32(y, r);
    w[2] = EmfAdd32(x, r);
    w[3] = EmfAdd32(y, r);
    w[4] = start;
    w[5] = start + sweep;
    if (Counterclockwise(pb)) {
        EmfDrawWords<GC_ARC_ANGLES>(pb, w);
    } else {
        EmfDrawWords<GC_ARC_ANGLES_CLOCKWISE>(pb, w);
    }
    return kOfferBreak;
}

}  // namespace zora
