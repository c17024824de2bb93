// SPDX-License-Identifier: MIT
// emfhost_attribute.cpp: which record of a stretch sent each call, for dump.
//
// The dump reads a document one break at a time, so each stretch it sees is
// a run of records that offer no break, ended by one that does (or by
// EMR_EOF). The module does not say which record a call comes from, but the
// records that offer no break send few and known things: a colour record
// its attribute, a mapping record its transform, EMR_BEGINPATH its path
// header. So the calls of a stretch are handed out in order: each goes to
// the earliest record, from the one that took the call before, that can
// still send it, and whatever none of them can send belongs to the record
// that ended the stretch. A record that sends nothing (EMR_SAVEDC, a
// palette record, a viewport origin that does not move, which the caller
// tells) is passed over.
#include <cstdint>
#include <vector>

#include "emfhost_dump.h"
#include "emfhost_wire.h"

namespace emfhost {
namespace {

using namespace wire;

constexpr uint32_t kAnyCode = 0xFFFFFFFF;

struct Sent {
    uint16_t routine;
    uint32_t code;  // SoDraw / SoAttr command, or kAnyCode
};

// What a record that offers no break can send, and how many calls at most
// (0: no limit). Types not listed send nothing of their own.
struct Sender {
    uint32_t type;
    uint8_t most;
    Sent sends[8];
    uint8_t count;
};

constexpr Sent Draw(uint32_t code) { return {ZORA_ID_SoDraw, code}; }
constexpr Sent Attr(uint32_t code) { return {ZORA_ID_SoAttr, code}; }

constexpr Sender kSenders[] = {
    {EMR_SETVIEWPORTORGEX, 1, {Draw(GC_TRANSFORM)}, 1},
    {EMR_SETMAPMODE, 1, {Draw(GC_TRANSFORM)}, 1},
    {EMR_SETWORLDTRANSFORM, 1, {Draw(GC_TRANSFORM)}, 1},
    {EMR_MODIFYWORLDTRANSFORM, 1, {Draw(GC_TRANSFORM)}, 1},
    {EMR_SETBRUSHORGEX, 1, {Attr(GA_BRUSH_ORIGIN)}, 1},
    {EMR_SETPOLYFILLMODE, 1, {Attr(GA_POLY_FILL_MODE)}, 1},
    {EMR_SETROP2, 1, {Attr(GA_ROP2)}, 1},
    {EMR_SETTEXTCOLOR, 2, {Attr(GA_TEXT_COLOR), Attr(GA_BRUSH)}, 2},
    {EMR_SETBKCOLOR, 1, {Attr(GA_BK_COLOR)}, 1},
    // Without a saved state to go back to: clipping off only.
    {EMR_RESTOREDC, 1, {Attr(GA_CLIP_MODE)}, 1},
    {EMR_EXTFLOODFILL, 1, {Draw(GC_FLOOD_FILL)}, 1},
    {EMR_BEGINPATH, 1, {Draw(GC_PATH_BEGIN)}, 1},
    {EMR_ENDPATH, 1, {Draw(GC_PATH_END)}, 1},
    {EMR_CLOSEFIGURE, 1, {Draw(GC_CLOSE_FIGURE)}, 1},
    {EMR_GRADIENTFILL, 0,
     {{ZORA_ID_SoGradientBegin, kAnyCode}, {ZORA_ID_SoProperty, kAnyCode}, Attr(GA_BRUSH), Draw(kAnyCode)},
     4},
    {EMR_SMALLTEXTOUT, 0,
     {Attr(GA_BK_MODE), Attr(GA_CLIP_MODE), Draw(kAnyCode), {ZORA_ID_SoEmitChar, kAnyCode},
      {ZORA_ID_SoEmitSpecial, kAnyCode}, {ZORA_ID_SoCharAttr, kAnyCode}, {ZORA_ID_SoCharSet, kAnyCode},
      {ZORA_ID_SoFontFace, kAnyCode}},
     8},
};

const Sender* SenderOf(uint32_t type) {
    for (const Sender& s : kSenders)
        if (s.type == type) return &s;
    return nullptr;
}

}  // namespace

bool CanSendCall(uint32_t type, uint32_t sentSoFar, const host::Call& c) {
    const Sender* s = SenderOf(type);
    if (s == nullptr || (s->most != 0 && sentSoFar >= s->most)) return false;
    const bool command = c.routine == ZORA_ID_SoDraw || c.routine == ZORA_ID_SoAttr;
    const uint32_t code = command && !c.ints.empty() ? static_cast<uint32_t>(c.ints[0]) : kAnyCode;
    for (uint8_t i = 0; i < s->count; ++i) {
        const Sent& x = s->sends[i];
        if (x.routine == c.routine && (x.code == kAnyCode || x.code == code)) return true;
    }
    return false;
}

std::vector<size_t> AttributeCalls(const std::vector<uint32_t>& types, const std::vector<bool>& quiet,
                                   const std::vector<host::Call>& calls) {
    std::vector<size_t> owner(calls.size(), 0);
    if (types.empty()) return owner;
    const size_t last = types.size() - 1;
    std::vector<uint32_t> sent(types.size(), 0);
    size_t p = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const host::Call& c = calls[i];
        if (c.routine == ZORA_ID_SoSignalBreak || c.routine == 0) {
            // Break queries and the host's own steps come after the record
            // that ended the stretch.
            p = last;
        } else if (c.routine != ZORA_ID_SoFail) {
            // A report belongs where it was made; anything else moves on to
            // the first record that can still send it.
            size_t q = p;
            while (q < last && (quiet[q] || !CanSendCall(types[q], sent[q], c))) ++q;
            p = q;
        }
        owner[i] = p;
        ++sent[p];
    }
    return owner;
}

}  // namespace emfhost
