// SPDX-License-Identifier: MIT
// record_loop.cpp: VwStreamRead, the filter's engine.
//
// Each call seeks to the resume offset and then, record by record:
//
//   1. reads the 8-byte header (type, size) and reports an invalid one
//      (type 0 or above 120, size 0) with SoFail(9) -- the record is still
//      handled as its type dictates;
//   2. calls the type's handler from the dispatch table (types above 118 and
//      the skipped types step over the record without output);
//   3. moves to the record's end, start + size, whatever the handler read,
//      reporting a record that stayed at its start, ends before 0 or was
//      overrun by its handler; a handler may name a later record as the one
//      it handled (RecordResult::handledAt), which then supplies start;
//   4. decides: after a record that offers a break the host is asked with
//      SoSignalBreak(10) and a non-zero answer hands control back; EMR_EOF
//      asks with code 2 and its answer is the stop value.
//
// On leaving, the resume offset is stored so the host can continue, or copy
// the ResumeState and come back to this point later.
//
// The loop always ends, whatever the bytes and whatever the host answers:
//   - when the input cannot supply a whole record header (the data ended,
//     with or without EMR_EOF, or the host's IO failed) the loop is left at
//     once with the resume offset where the data ended;
//   - when a record leaves the position at or before its own start (a
//     skipped record of size 0, a header of all 0xFF bytes whose size points
//     backwards) the loop is left with the resume offset at that record, so
//     a host calling again meets the same record and sees no progress.
// Every other record moves the position strictly forward, and a header must
// be read in full from the data, so each call visits at most as many records
// as the input has bytes.
#include <array>
#include <cstring>

#include "frame/routines.h"
#include "frame/state.h"
#include "graphics/position.h"
#include "input/handlers.h"
#include "input/readers.h"

using namespace zora;

namespace {

constexpr uint32_t kLastHandledType = 118;  // types above are skipped
constexpr uint32_t kLastValidType = 120;    // types above are reported

constexpr std::array<RecordHandler, kLastHandledType + 1> kDispatch = [] {
    std::array<RecordHandler, kLastHandledType + 1> table{};
    for (auto& h : table) h = &EmfSkipRecord;
#define ZORA_HANDLER(name, handler) table[name] = &handler;
#include "input/handlers.def"
#undef ZORA_HANDLER
    return table;
}();

constexpr bool HandlersAreDispatched() {
#define ZORA_HANDLER(name, handler) \
    if ((name) > kLastHandledType) return false;
#include "input/handlers.def"
#undef ZORA_HANDLER
    return true;
}
static_assert(HandlersAreDispatched(), "every listed handler has a slot in the dispatch table");

// The header of a 16-byte EMR_MOVETOEX or EMR_LINETO, the records real
// drawings are mostly made of, as one little-endian 8-byte value: type, then
// size.
constexpr uint64_t PositionHeader(uint32_t type) { return uint64_t{16} << 32 | type; }
constexpr uint64_t kMoveToHeader = PositionHeader(EMR_MOVETOEX);
constexpr uint64_t kLineToHeader = PositionHeader(EMR_LINETO);

// The shortcut for those records: when the buffer holds the whole record and
// its end is a valid offset, it is handled from two 8-byte loads with one
// move of the cursor. Everything the full path would check is known here --
// the type is valid, the size is not 0, the handler reads the record exactly
// to its end -- so only the output and the new position remain. Returns
// false, having read nothing, for any other record.
[[gnu::always_inline]] inline bool PositionRecord(ProcBlock& pb, InStream* in, uint32_t start) {
    if (in->left < 16) return false;
    uint64_t header;
    std::memcpy(&header, in->cursor, 8);
    if (header != kMoveToHeader && header != kLineToHeader) return false;
    if (static_cast<int32_t>(start + 16u) < 0) return false;
    ZoraPoint p;
    std::memcpy(&p, in->cursor + 8, 8);
    in->cursor += 16;
    in->left -= 16;
    if (header == kMoveToHeader) {
        MoveToPoint(pb, p);
    } else {
        LineToPoint(pb, p);
    }
    return true;
}

// Steps over the rest of a record of `size` bytes whose header was read.
[[gnu::always_inline]] inline RecordResult SkipRest(ProcBlock& pb, uint32_t size) {
    if (EmfSeekAhead(pb.state.inStream, static_cast<int32_t>(size - 8u)) != 0) EmfFail(pb, ZORA_FAIL_INPUT);
    return kNoBreak;
}

// Reads the record header into type and size: both fields with one load
// when the buffer holds them, else through the readers, which report what
// is missing. The loop decides on the values in registers; they are stored
// in the state only for the handlers that read them there. Returns false
// when the input could not supply the whole header.
[[gnu::always_inline]] inline bool ReadHeader(ProcBlock& pb, InStream* in, uint32_t start, uint32_t& type,
                                              uint32_t& size) {
    if (in->left >= 8) {
        uint64_t header;
        std::memcpy(&header, in->cursor, 8);
        type = static_cast<uint32_t>(header);
        size = static_cast<uint32_t>(header >> 32);
        in->cursor += 8;
        in->left -= 8;
        return true;
    }
    type = EmfReadU32(pb);
    size = EmfReadU32(pb);
    return EmfTell(in) - start >= 8;
}

// Calls the handler of a record whose header was read and returns its
// result; `size` is then the size the record is framed by. The types that
// make up most of real drawings are called directly: EMR_MOVETOEX and
// EMR_LINETO (run in place), then EMR_SELECTOBJECT and EMR_DELETEOBJECT.
// Their runs then cost a conditional branch each, which the processor
// predicts far better than an indirect call whose target changes from
// record to record, and none of them reads the header from the state or
// changes the framing. Every other handler finds the header in the state
// and may leave another framing there (RecordResult::handledAt).
[[gnu::always_inline]] inline RecordResult Dispatch(ProcBlock& pb, uint32_t type, uint32_t& size) {
    if (type == EMR_MOVETOEX) return MoveToRecord(pb);
    if (type == EMR_LINETO) return LineToRecord(pb);
    if (type == EMR_SELECTOBJECT) return EmfSelectObject(pb);
    if (type == EMR_DELETEOBJECT) return SkipRest(pb, size);
    EmfState& st = pb.state;
    st.recordType = type;
    st.recordSize = size;
    const RecordResult result = (type <= kLastHandledType ? kDispatch[type] : &EmfSkipRecord)(pb);
    size = st.recordSize;
    return result;
}

// Moves to start + size after the handler and returns the position reached.
// Overruns are reported and left where the handler stopped: the next record
// is read from there. A forward move inside the buffer costs no call.
[[gnu::always_inline]] inline uint32_t MoveToRecordEnd(const ProcBlock& pb, uint32_t start, uint32_t size) {
    InStream* in = pb.state.inStream;
    const uint32_t pos = EmfTell(in);
    const uint32_t end = start + size;
    // The common case first: the handler read its record exactly.
    if (pos == end && pos != start && static_cast<int32_t>(end) >= 0) return pos;
    if (pos == start) {
        EmfFail(pb, ZORA_FAIL_INPUT);
        return pos;
    }
    const int64_t end64 = static_cast<int32_t>(end);
    if (end64 < 0 || end64 < int64_t{pos}) {
        EmfFail(pb, ZORA_FAIL_INPUT);
        return pos;
    }
    const auto ahead = static_cast<uint32_t>(end64 - int64_t{pos});
    if (ahead < static_cast<uint32_t>(in->left)) {
        in->cursor += ahead;
        in->left -= static_cast<int32_t>(ahead);
        return end;
    }
    EmfSeek(in, static_cast<int32_t>(ahead), kSeekCur);
    return EmfTell(in);
}

}  // namespace

namespace zora {

RecordResult EmfSkipRecord(ProcBlock& pb) { return SkipRest(pb, pb.state.recordSize); }

RecordResult EmfEndOfFile(ProcBlock& pb) {
    return RecordResult{0, 0, EmfSignalBreak(pb, ZORA_BREAK_EOF)};
}

}  // namespace zora

extern "C" ZORA_EXPORT int32_t VwStreamRead(void* stream, void* block) {
    ProcBlock& pb = Block(block);
    EmfState& st = pb.state;
    auto* given = static_cast<InStream*>(stream);
    if (given == nullptr || st.inStream == nullptr) return ZORA_NO_MEMORY;
    EmfSeek(given, static_cast<int32_t>(st.r.resumeOffset), kSeekSet);

    // Each record starts where the one before was left; nothing moves the
    // stream between two records, so the position is carried over.
    uint32_t start = EmfTell(st.inStream);
    // Records walked one after the other by their sizes form a chain;
    // anything else (an overrun, a step back, a resume elsewhere) starts a
    // new one. Handlers that look ahead use chainFrom to reuse earlier
    // scans. Inside the loop each record starts where the chain ends, so
    // only the first can start a new chain here; the chain's end is kept in
    // a register and stored on the way out.
    uint32_t chainNext = st.chainNext;
    if (start != chainNext) st.chainFrom = start;
    for (;;) {
        InStream* in = st.inStream;
        uint32_t pos;
        if (PositionRecord(pb, in, start)) {
            pos = start + 16u;
            chainNext = pos;
            if (EmfSignalBreak(pb, ZORA_BREAK_RECORD) != 0) break;
            start = pos;
            continue;
        }

        uint32_t type, size;
        if (!ReadHeader(pb, in, start, type, size)) break;  // no whole header: the data ended
        if (type - 1u >= kLastValidType || size == 0) EmfFail(pb, ZORA_FAIL_INPUT);
        const RecordResult result = Dispatch(pb, type, size);
        if (result.outOfMemory) {
            st.chainNext = chainNext;
            return ZORA_NO_MEMORY;
        }
        if (result.handledAt > start) start = st.chainFrom = result.handledAt;  // a later record stands in
        pos = MoveToRecordEnd(pb, start, size);
        chainNext = pos;
        if (pos != start + size) st.chainFrom = pos;

        if (pos <= start) {  // no progress: stop at this record
            st.chainNext = chainNext;
            st.r.resumeOffset = start;
            return ZORA_OK;
        }
        if (result.offerBreak) {
            if (EmfSignalBreak(pb, ZORA_BREAK_RECORD) != 0) break;
        } else if (result.stop != 0) {
            break;
        }
        start = pos;
    }
    st.chainNext = chainNext;
    st.r.resumeOffset = EmfTell(given);
    return ZORA_OK;
}
