// SPDX-License-Identifier: MIT
// lines.cpp: point-list figures, move-to, line-to and set-pixel.
//
// Points go to the host as read, in runs of at most 128 from a fixed buffer,
// so a figure of any length needs no memory of its own.
//
// Two kinds of record hold a list in working memory for the record alone:
// the poly-polygons and poly-polylines their figure counts, the poly-draws
// their points and type bytes. When the host has no memory for it, the
// handler does as the text records do when their character buffer cannot be
// had: SoFail 461 before anything of the record is sent, and VwStreamRead
// returns 13, the resumable state left where the read began, so a host that
// finds memory again reads on from there and the record is drawn whole.
// Skipping the record would draw the picture without it and leave the host
// nothing to act on. (Memory the document keeps -- objects, palettes, saved
// states -- is another matter: its loss releases the document, SoFail 30.)
//
// A count may claim more points than the record's size holds. The points
// are then read on past the record, as the count says: writers that get the
// size wrong get the count right, and the loop, which reports the overrun
// and carries on from where the handler stopped, then meets the next real
// record. Only what lies past the end of the data is cut: the points (or,
// for the records that keep them in working memory, the counts and type
// bytes) that the data holds are known before reading, and a count beyond
// them is reported once. So no count can make a handler allocate or loop
// beyond what the file contains, and well-formed records are drawn exactly
// as their counts say.
#include <cstdint>
#include <cstring>

#include "frame/memory.h"
#include "graphics/color.h"
#include "graphics/emit.h"
#include "graphics/position.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

struct FigureType {
    uint32_t kind;  // GC_POLY_BEGIN figure kind
    bool wide;      // 32-bit points; else 16-bit
    bool countTest; // a count above 65535 is reported
};

FigureType SingleFigure(uint32_t type) {
    switch (type) {
        case EMR_POLYBEZIER: return {ZORA_FIGURE_BEZIER, true, false};
        case EMR_POLYGON: return {ZORA_FIGURE_POLYGON, true, true};
        case EMR_POLYLINE: return {ZORA_FIGURE_POLYLINE, true, false};
        case EMR_POLYBEZIERTO: return {ZORA_FIGURE_BEZIER_FROM_CP, true, true};
        case EMR_POLYLINETO: return {ZORA_FIGURE_POLYLINE_FROM_CP, true, true};
        case EMR_POLYBEZIER16: return {ZORA_FIGURE_BEZIER, false, false};
        case EMR_POLYGON16: return {ZORA_FIGURE_POLYGON, false, true};
        case EMR_POLYLINE16: return {ZORA_FIGURE_POLYLINE, false, false};
        case EMR_POLYBEZIERTO16: return {ZORA_FIGURE_BEZIER_FROM_CP, false, true};
        default: return {ZORA_FIGURE_POLYLINE_FROM_CP, false, true};  // EMR_POLYLINETO16
    }
}

// Reads one point, two i32 or two sign-extended i16. Returns false when the
// input ran out during the point (the point is still the readers' values).
bool ReadPoint(const ProcBlock& pb, bool wide, ZoraPoint& p) {
    const uint32_t before = EmfPosition(pb);
    if (wide) {
        p = EmfReadPoint32(pb);
    } else {
        p.x = static_cast<int16_t>(EmfReadU16(pb));
        p.y = static_cast<int16_t>(EmfReadU16(pb));
    }
    return EmfPosition(pb) - before == (wide ? 8u : 4u);
}

// Converts k points that the buffer holds straight into the run.
void TakeBuffered(InStream* in, PointRun& run, uint32_t k, bool wide) {
    ZoraPoint* to = run.buffer + run.count;
    const uint8_t* from = in->cursor;
    if (wide) {
        std::memcpy(to, from, size_t{k} * 8);
    } else {
        for (uint32_t i = 0; i < k; ++i, from += 4) {
            int16_t xy[2];
            std::memcpy(xy, from, 4);
            to[i] = ZoraPoint{xy[0], xy[1]};
        }
    }
    const uint32_t bytes = k * (wide ? 8u : 4u);
    in->cursor += bytes;
    in->left -= static_cast<int32_t>(bytes);
    run.count += k;
}

// Streams up to n points into the runs. Returns false once the data ran out.
// For the figures drawn from the current position, the position follows the
// last point of each run sent. Points the buffer holds go into the run in
// blocks; only a point that straddles a refill or the end of the data is
// read field by field.
bool SendPoints(ProcBlock& pb, PointRun& run, uint32_t n, bool wide, bool movesPosition) {
    const uint32_t shift = wide ? 3 : 2;  // a point is 8 or 4 bytes
    while (n > 0) {
        InStream* in = pb.state.inStream;
        const uint32_t held = in->left > 0 ? static_cast<uint32_t>(in->left) >> shift : 0;
        const uint32_t room = ZORA_POINTS_PER_RUN - run.count;
        uint32_t k = n < room ? n : room;
        if (k > held) k = held;
        if (k == 0) {  // the next point is not in the buffer
            ZoraPoint p{};
            const bool whole = ReadPoint(pb, wide, p);
            if (EmfRunAdd(pb, run, p) && movesPosition) pb.state.r.currentPos = p;
            if (!whole) return false;
            --n;
            continue;
        }
        TakeBuffered(in, run, k, wide);
        n -= k;
        if (run.count == ZORA_POINTS_PER_RUN) {
            const ZoraPoint last = run.buffer[run.count - 1];
            EmfRunSend(pb, run);
            if (movesPosition) pb.state.r.currentPos = last;
        }
    }
    return true;
}

void FlushPoints(ProcBlock& pb, PointRun& run, bool movesPosition) {
    if (run.count != 0 && movesPosition) pb.state.r.currentPos = run.buffer[run.count - 1];
    EmfRunSend(pb, run);
}

// Of n points from the input's position, those the data holds; fewer are
// reported once. n is at most 65535, so its bytes fit 32 bits.
uint32_t HeldPoints(const ProcBlock& pb, uint32_t n, bool wide) {
    const uint32_t shift = wide ? 3 : 2;
    const uint32_t held = EmfAvailable(pb.state.inStream, n << shift) >> shift;
    if (held >= n) return n;
    EmfFail(pb, ZORA_FAIL_INPUT);
    return held;
}

}  // namespace

// EMR_POLYBEZIER to EMR_POLYLINETO and their 16-bit forms: one figure. The
// counters are 16 bits wide, so count mod 65536 points are read, while
// GC_POLY_BEGIN carries the count as read.
RecordResult EmfPolyRecord(ProcBlock& pb) {
    EmfState& st = pb.state;
    const FigureType f = SingleFigure(st.recordType);
    EmfSkip(pb, 16);  // rclBounds
    const uint32_t count = EmfReadU32(pb);
    if (f.countTest && count > 65535) EmfFail(pb, ZORA_FAIL_INPUT);
    EmfPolyBegin(pb, f.kind, count);
    const bool moves = f.kind == ZORA_FIGURE_POLYLINE_FROM_CP || f.kind == ZORA_FIGURE_BEZIER_FROM_CP;
    PointRun run{st.pointBuffer, 0};
    const uint32_t n = HeldPoints(pb, count & 0xFFFFu, f.wide);
    SendPoints(pb, run, n, f.wide, moves);
    FlushPoints(pb, run, moves);
    EmfPolyEnd(pb);
    return kOfferBreak;
}

// EMR_POLYPOLYLINE, EMR_POLYPOLYGON and their 16-bit forms: every figure
// closed, in one path that is stroked and filled. Between EMR_BEGINPATH and
// EMR_ENDPATH the figures are the path's own, as the device adds them to
// the path being built: no path of their own, and nothing drawn.
RecordResult EmfPolyPolyRecord(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t type = st.recordType;
    const uint32_t kind = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYLINE16 ? ZORA_FIGURE_POLYLINE : ZORA_FIGURE_POLYGON;
    const bool wide = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON;
    const ZoraBox bounds = EmfReadBox(pb);
    const uint32_t polys = EmfReadU32(pb), total = EmfReadU32(pb);
    if (static_cast<int32_t>(polys) < 0 || static_cast<int32_t>(total) < 0) EmfFail(pb, ZORA_FAIL_INPUT);
    // The size test counts half the bytes the points occupy (4 per point for
    // 32-bit points, 2 for 16-bit ones), the point term in 32 bits.
    const uint32_t pointTerm = total * (wide ? 4u : 2u);
    bool reported = uint64_t{st.recordSize} < 32 + uint64_t{polys} * 4 + pointTerm;
    if (reported) EmfFail(pb, ZORA_FAIL_INPUT);

    // The figure counts are kept in working memory, so they must lie inside
    // the data (past the record's size is read on): a record whose data ends
    // inside its list of counts is reported and skipped.
    const uint64_t countBytes = uint64_t{polys} * 4;
    const auto listBytes = static_cast<uint32_t>(countBytes);
    if (countBytes > 0xFFFFFFFFu - sizeof st.pointBuffer || EmfAvailable(st.inStream, listBytes) < listBytes) {
        EmfFail(pb, ZORA_FAIL_INPUT);
        return kOfferBreak;
    }
    uintptr_t handle = 0;
    auto* memory = static_cast<uint32_t*>(EmfAllocLocked(listBytes + sizeof st.pointBuffer, &handle));
    if (memory == nullptr) {  // nothing has been sent: the host may read the record again
        EmfFail(pb, ZORA_FAIL_WORKING);
        return kOutOfMemory;
    }
    uint32_t* counts = memory;
    PointRun run{reinterpret_cast<ZoraPoint*>(memory + polys), 0};
    for (uint32_t i = 0; i < polys; ++i) counts[i] = EmfReadU32(pb);

    const bool own = st.r.inPath == 0;
    if (own) EmfPathBegin(pb, bounds);
    // Points the data holds for all figures, found once (a well-formed
    // record's points are usually in the buffer already): the figures take
    // them in order, and the first figure that finds too few reports it,
    // unless the size test above already has.
    const uint32_t shift = wide ? 3 : 2;
    uint64_t wanted = 0;
    for (uint32_t i = 0; i < polys; ++i) wanted += counts[i];
    const uint64_t cap = 0xFFFFFFFFu >> shift;
    uint32_t room = EmfAvailable(st.inStream, static_cast<uint32_t>((wanted < cap ? wanted : cap) << shift)) >> shift;
    uint64_t read = 0;
    for (uint32_t i = 0; i < polys; ++i) {
        EmfPolyBegin(pb, kind, counts[i]);
        const uint32_t take = counts[i] < room ? counts[i] : room;
        if (take < counts[i] && !reported) {
            EmfFail(pb, ZORA_FAIL_INPUT);
            reported = true;
        }
        room -= take;
        SendPoints(pb, run, take, wide, false);
        EmfRunSend(pb, run);
        EmfPolyEnd(pb);
        EmfDrawCmd<GC_CLOSE_FIGURE>(pb);
        read += counts[i];
        if (read > total) EmfFail(pb, ZORA_FAIL_INPUT);
    }
    if (own) {
        EmfPathEnd(pb);
        EmfDrawU32<GC_PATH_DRAW>(pb, ZORA_PATH_STROKE_AND_FILL);
    }
    EmfFreeLocked(handle);
    return kOfferBreak;
}

// EMR_POLYDRAW and EMR_POLYDRAW16: points with a type byte each (PT_MOVETO,
// PT_LINETO, PT_BEZIERTO, with bit 0 closing the figure).
//
// All n points and type bytes are held at once, so they must lie inside the
// data (past the record's size is read on); a record whose data does not
// hold them is reported and draws nothing, since the type bytes come last.
// A type byte that names no step is reported and its point passed over; a
// Bezier step with fewer than three points left is reported and draws
// nothing. Nothing reads beyond the n points.
RecordResult EmfPolyDraw(ProcBlock& pb) {
    EmfState& st = pb.state;
    const bool wide = st.recordType == EMR_POLYDRAW;
    EmfSkip(pb, 16);  // rclBounds
    const auto n = static_cast<int32_t>(static_cast<int16_t>(EmfReadU32(pb) & 0xFFFFu));
    if (n <= 0) return kOfferBreak;
    const uint32_t count = static_cast<uint32_t>(n);
    const bool reported = st.recordSize - 28u < count * (wide ? 4u : 2u);
    if (reported) EmfFail(pb, ZORA_FAIL_INPUT);
    const uint32_t need = count * (wide ? 9u : 5u);
    if (EmfAvailable(st.inStream, need) < need) {
        if (!reported) EmfFail(pb, ZORA_FAIL_INPUT);
        return kOfferBreak;
    }
    auto* points = static_cast<ZoraPoint*>(EmfAllocLocked(count * 8u, &st.polyDrawPoints));
    auto* types = points == nullptr ? nullptr : static_cast<uint8_t*>(EmfAllocLocked(count, &st.polyDrawTypes));
    if (types == nullptr) {
        EmfFreeLocked(st.polyDrawPoints);
        EmfFail(pb, ZORA_FAIL_WORKING);
        return kOutOfMemory;
    }
    for (uint32_t i = 0; i < count; ++i) ReadPoint(pb, wide, points[i]);
    for (uint32_t i = 0; i < count; ++i) types[i] = static_cast<uint8_t>(EmfReadByte(st.inStream));

    for (uint32_t i = 0; i < count;) {
        const uint8_t t = types[i];
        uint32_t used = 1;
        if (t == 2 || t == 3) {  // PT_LINETO
            EmfDrawCmd<GC_LINE_TO>(pb, points[i]);
            st.r.currentPos = points[i];
        } else if (t == 6 || t == 7) {  // PT_MOVETO
            st.r.currentPos = points[i];
            EmfDrawCmd<GC_MOVE_TO>(pb, points[i]);
        } else if (t == 4 || t == 5) {  // PT_BEZIERTO: three points, the position unchanged
            EmfFail(pb, ZORA_FAIL_INPUT);
            if (count - i < 3) break;
            EmfPolyBegin(pb, ZORA_FIGURE_BEZIER_FROM_CP, 3);
            EmfDraw(pb, GC_POLY_POINTS, 3 * sizeof(ZoraPoint), &points[i]);
            EmfPolyEnd(pb);
            used = 3;
        } else {
            EmfFail(pb, ZORA_FAIL_INPUT);
            ++i;
            continue;
        }
        i += used;
        if (types[i - 1] & 1) EmfDrawCmd<GC_CLOSE_FIGURE>(pb);  // PT_CLOSEFIGURE
    }
    EmfFreeLocked(st.polyDrawPoints);
    EmfFreeLocked(st.polyDrawTypes);
    return kOfferBreak;
}

// Their bodies are in graphics/position.h, where the record loop finds them.
RecordResult EmfMoveTo(ProcBlock& pb) { return MoveToRecord(pb); }

RecordResult EmfLineTo(ProcBlock& pb) { return LineToRecord(pb); }

RecordResult EmfSetPixel(ProcBlock& pb) {
    uint32_t* payload = pb.state.setPixel;
    payload[0] = EmfReadU32(pb);
    payload[1] = EmfReadU32(pb);
    payload[2] = EmfReadColor(pb, 0);
    EmfDrawCmd<GC_SET_PIXEL>(pb, pb.state.setPixel);
    return kOfferBreak;
}

}  // namespace zora
