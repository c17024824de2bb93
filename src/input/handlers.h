/* SPDX-License-Identifier: MIT */
// handlers.h: the contract between the record loop and the record handlers.
//
// The loop calls a handler after reading the 8-byte record header into
// recordType and recordSize; the stream is then 8 bytes into the record.
// (The four types the loop calls directly -- EMR_MOVETOEX, EMR_LINETO,
// EMR_SELECTOBJECT, EMR_DELETEOBJECT -- do not read the header there, and
// the loop does not store it for them.) The handler reads what it needs of
// the payload (the loop moves to the record's end whatever was consumed),
// sends its output and says whether the record is a point at which the host
// may take control back.
#ifndef ZORA_INPUT_HANDLERS_H
#define ZORA_INPUT_HANDLERS_H

#include <cstdint>

#include "frame/record_types.h"
#include "frame/state.h"

namespace zora {

struct RecordResult {
    uint8_t offerBreak;   // ask the host with SoSignalBreak(10) after the record
    uint8_t outOfMemory;  // a working buffer could not be had: VwStreamRead returns 13
    uint16_t stop;        // non-zero ends the loop when no break is offered (EMR_EOF)
    // Non-zero: the file offset of a later record that the loop takes as the
    // record just handled, framed by recordType and recordSize as the handler
    // left them; the loop moves to that record's end. EMR_BEGINPATH uses it to
    // pass over an abandoned path up to its EMR_ABORTPATH. 0 (every other
    // handler): the record the loop called the handler for.
    uint32_t handledAt = 0;
};

inline constexpr RecordResult kNoBreak{0, 0, 0};
inline constexpr RecordResult kOfferBreak{1, 0, 0};
inline constexpr RecordResult kOutOfMemory{0, 1, 0};

inline constexpr RecordResult BreakIf(bool offer) { return offer ? kOfferBreak : kNoBreak; }

using RecordHandler = RecordResult (*)(ProcBlock&);

// Steps over a record without output: the handler of every type that
// handlers.def does not list.
RecordResult EmfSkipRecord(ProcBlock& pb);

// Every handler named in the handler list.
#define ZORA_HANDLER(name, handler) RecordResult handler(ProcBlock& pb);
#include "input/handlers.def"
#undef ZORA_HANDLER

}  // namespace zora

#endif  // ZORA_INPUT_HANDLERS_H
