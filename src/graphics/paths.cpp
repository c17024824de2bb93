// SPDX-License-Identifier: MIT
// paths.cpp: EMR_BEGINPATH, EMR_ENDPATH, EMR_CLOSEFIGURE, EMR_ABORTPATH and
// the three records that draw a path (EMR_FILLPATH, EMR_STROKEANDFILLPATH,
// EMR_STROKEPATH). EMR_SELECTCLIPPATH, the fourth user of a path, is with the
// other clipping record in clipping.cpp.
//
// The host wants a path's bounds in GC_PATH_BEGIN, before its first figure,
// but the metafile gives them only in the record that uses the path, after
// EMR_ENDPATH. So EMR_BEGINPATH looks ahead: it steps over record headers up
// to the end of the path, reads the bounds there, announces the path and goes
// back, and the path's records are then handled in order like any others,
// each sending its figure into the path the host is collecting.
#include <cstdint>

#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

// Files are at most 2147483647 bytes long (the stream keeps 32-bit positions),
// so no record of the scan can end beyond that.
constexpr uint64_t kLastOffset = 0x7FFFFFFF;

struct PathEnd {
    bool abandoned;  // an EMR_ABORTPATH ends the path before EMR_ENDPATH
    uint32_t at;     // offset of the record where the scan stopped
    bool failed;     // the scan stopped on malformed input, which it reported
};

// Reports malformed input met by the scan and stops it at the record at `at`,
// with the input just after that record's type field.
PathEnd ScanFailed(const ProcBlock& pb, uint32_t at) {
    EmfFail(pb, ZORA_FAIL_INPUT);
    EmfSeek(pb.state.inStream, static_cast<int32_t>(at + 4u), kSeekSet);
    return PathEnd{false, at, true};
}

// Steps over whole records from the current position, reading only their
// headers, until the path ends. It stops at EMR_ENDPATH or EMR_EOF, and
// abandons the path at EMR_ABORTPATH; type 0 or 0xFFFFFFFF is reported and
// stops it. The scan must end on every input, so it also stops, reporting
// SoFail(9), where the next record could not be stepped over: a size below 8
// (it would not move forward), a record ending past the largest file offset,
// a seek the host refuses, or data that ends before a whole type field. Every
// record stepped over moves the scan at least 8 bytes forward within the
// file, so it visits at most one record per 8 bytes of input. On return the
// input is just after the stopping record's type field.
PathEnd ScanToPathEnd(const ProcBlock& pb) {
    InStream* in = pb.state.inStream;
    for (;;) {
        const uint32_t at = EmfTell(in);
        const uint32_t type = EmfReadU32(pb);
        if (EmfTell(in) - at < 4) return ScanFailed(pb, at);  // the data ended
        if (type == EMR_ENDPATH || type == EMR_EOF) return PathEnd{false, at, false};
        if (type == EMR_ABORTPATH) return PathEnd{true, at, false};
        if (type == 0 || type == 0xFFFFFFFFu) return ScanFailed(pb, at);
        const uint32_t size = EmfReadU32(pb);
        const uint64_t next = uint64_t{at} + size;
        if (size < 8 || next > kLastOffset) return ScanFailed(pb, at);
        if (EmfSeek(in, static_cast<int32_t>(next), kSeekSet) != 0) return ScanFailed(pb, at);
    }
}

// A scan that starts inside the stretch an earlier one covered, on the same
// run of records the loop walked by their sizes, would visit the same
// records and stop at the same one: its result is reused, so a file of many
// EMR_BEGINPATH records without EMR_ENDPATH costs one scan, not one per
// record. Only clean scans are kept, and the reports of bytes missing where
// the bounds were read are repeated, so the output is the same either way.
bool ReuseScan(ProcBlock& pb, uint32_t begin, uint32_t from) {
    EmfState& st = pb.state;
    if (!st.scanValid || st.recordSize != 8 || st.scanChain != st.chainFrom || st.scanBegin >= begin ||
        from > st.scanStop)
        return false;
    for (uint32_t i = 0; i < st.scanReports; ++i) EmfFail(pb, ZORA_FAIL_INPUT);
    st.r.pathBounds = st.scanBounds;
    EmfPathBegin(pb, st.r.pathBounds);
    return true;
}

}  // namespace

// The path's bounds are the rclBounds of the record after the one that ends
// the path (normally its EMR_FILLPATH, EMR_STROKEANDFILLPATH or
// EMR_STROKEPATH), read as if the stopping record were 8 bytes long; for a
// path that runs into EMR_EOF or bad input they are whatever lies there.
RecordResult EmfBeginPath(ProcBlock& pb) {
    EmfState& st = pb.state;
    st.r.inPath = 1;
    const uint32_t back = EmfPosition(pb);
    const uint32_t begin = back - 8u;
    if (ReuseScan(pb, begin, back)) return kNoBreak;
    const PathEnd end = ScanToPathEnd(pb);
    if (end.abandoned) {
        // Nothing of the path is sent: the loop carries on after the
        // EMR_ABORTPATH, taken as 8 bytes long, as if it had just handled it,
        // so the records in between are never read.
        st.r.inPath = 0;
        st.recordType = EMR_ABORTPATH;
        st.recordSize = 8;
        RecordResult result = kNoBreak;
        result.handledAt = end.at;
        return result;
    }
    const uint32_t reportsBefore = st.readerReports;
    EmfReadU32(pb);  // the stopping record's size, which does not count
    EmfSkip(pb, 8);  // the type and size of the record after it
    ZoraBox& b = st.r.pathBounds;
    b = EmfReadBox(pb);
    const uint32_t missing = st.readerReports - reportsBefore;
    EmfPathBegin(pb, b);
    EmfSeek(st.inStream, static_cast<int32_t>(back), kSeekSet);
    // Only a scan from a record on the loop's run (an 8-byte EMR_BEGINPATH,
    // whose end is where the next record begins) can be reused later.
    st.scanValid = !end.failed && st.recordSize == 8;
    st.scanBegin = begin;
    st.scanChain = st.chainFrom;
    st.scanStop = end.at;
    st.scanReports = missing;
    st.scanBounds = b;
    return kNoBreak;
}

RecordResult EmfEndPath(ProcBlock& pb) {
    pb.state.r.inPath = 0;
    EmfPathEnd(pb);
    return kNoBreak;
}

RecordResult EmfCloseFigure(ProcBlock& pb) {
    EmfDrawCmd<GC_CLOSE_FIGURE>(pb);
    return kNoBreak;
}

// A path that text broke (the text ended it early) is not drawn; the record
// that would have drawn it clears the broken flag, so only that one draw is
// lost. (EMR_ABORTPATH outside a path discards a path the device does not
// have: it changes nothing, and the record loop steps over it. One inside a
// path is consumed by the scan of EMR_BEGINPATH.)
RecordResult EmfDrawPath(ProcBlock& pb) {
    ResumeState& r = pb.state.r;
    if (r.pathBroken == 0) {
        const uint32_t type = pb.state.recordType;
        const uint32_t mode = type == EMR_FILLPATH            ? ZORA_PATH_FILL
                              : type == EMR_STROKEANDFILLPATH ? ZORA_PATH_STROKE_AND_FILL
                                                           : ZORA_PATH_STROKE;
        EmfDrawU32<GC_PATH_DRAW>(pb, mode);
    } else {
        r.pathBroken = 0;
    }
    EmfSkip(pb, 16);  // rclBounds
    return kOfferBreak;
}

}  // namespace zora
