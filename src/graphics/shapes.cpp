// shapes.cpp: rectangles, ellipses and arcs.
//
// Each record becomes one drawing command with the record's box and points
// passed through as read, assembled in the first bytes of the point buffer.
// The host strokes and fills the shape with the pen and brush it was given
// last.
#include <cstdint>

#include "coords/xform.h"
#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

// Reads `words` i32 of the record into the point buffer and sends them as the
// payload of `code`.
int32_t* ReadWords(ProcBlock& pb, uint32_t words) {
    auto* w = reinterpret_cast<int32_t*>(pb.state.pointBuffer);
    for (uint32_t i = 0; i < words; ++i) w[i] = EmfReadI32(pb);
    return w;
}

RecordResult Shape(ProcBlock& pb, uint32_t code, uint32_t words) {
    const int32_t* w = ReadWords(pb, words);
    EmfDraw(pb, code, words * 4, w);
    return kOfferBreak;
}

// Box corners in 32-bit wrapping arithmetic.
int32_t Add32(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + b); }
int32_t Sub32(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - b); }

bool Counterclockwise(const ProcBlock& pb) { return pb.state.r.arcDirection == 1; }

}  // namespace

RecordResult EmfEllipse(ProcBlock& pb) { return Shape(pb, GC_ELLIPSE, 4); }
RecordResult EmfRectangle(ProcBlock& pb) { return Shape(pb, GC_RECTANGLE, 4); }
RecordResult EmfRoundRect(ProcBlock& pb) { return Shape(pb, GC_ROUND_RECT, 6); }

// Only EMR_ARC follows the arc direction; chords and pies are always sent in
// their one form.
RecordResult EmfArc(ProcBlock& pb) { return Shape(pb, Counterclockwise(pb) ? GC_ARC : GC_ARC_CLOCKWISE, 8); }
RecordResult EmfChord(ProcBlock& pb) { return Shape(pb, GC_CHORD, 8); }
RecordResult EmfPie(ProcBlock& pb) { return Shape(pb, GC_PIE, 8); }

// The arc always counterclockwise, then the end point as the current
// position; no line from the old position to the arc's start is sent.
RecordResult EmfArcTo(ProcBlock& pb) {
    const int32_t* w = ReadWords(pb, 8);
    pb.state.r.currentPos = ZoraPoint{w[6], w[7]};
    EmfDraw(pb, GC_ARC, 32, w);
    EmfAttr(pb, GA_CURRENT_POSITION, sizeof(ZoraPoint), &pb.state.r.currentPos);
    return kOfferBreak;
}

// Centre and radius become the box; the two angles, whole degrees of which
// the low 16 bits count, become tenths of a degree from the start to the end.
RecordResult EmfAngleArc(ProcBlock& pb) {
    const int32_t x = EmfReadI32(pb), y = EmfReadI32(pb);
    const uint32_t r = EmfReadU32(pb);
    const int32_t start = static_cast<int16_t>(EmfReadFloatInt(pb)) * 10;
    const int32_t sweep = static_cast<int16_t>(EmfReadFloatInt(pb)) * 10;
    auto* w = reinterpret_cast<int32_t*>(pb.state.pointBuffer);
    w[0] = Sub32(x, r);
    w[1] = Sub32(y, r);
    w[2] = Add32(x, r);
    w[3] = Add32(y, r);
    w[4] = start;
    w[5] = start + sweep;
    EmfDraw(pb, Counterclockwise(pb) ? GC_ARC_ANGLES : GC_ARC_ANGLES_CLOCKWISE, 24, w);
    return kOfferBreak;
}

}  // namespace zora
