/* SPDX-License-Identifier: MIT */
// routines.h: the output routine table and the calls into it.
//
// The host numbers its routines 1 to 148; the block keeps one slot per
// accepted id (all but 0, 119, 120 and ids above 148), in a fixed slot order
// of the module's own. Every slot holds a callable routine from VwLocalUp on
// (SODummy when the host installs nothing), so calls never test for presence.
// Each routine receives the block's two user words as its last arguments.
#ifndef ZORA_FRAME_ROUTINES_H
#define ZORA_FRAME_ROUTINES_H

#include <array>
#include <cstdint>

#include "frame/state.h"

namespace zora {

// Slot order of the routine table, by routine id.
inline constexpr std::array<uint8_t, kRoutineSlots> kSlotOrder = [] {
    std::array<uint8_t, kRoutineSlots> order{};
    int n = 0;
    auto add = [&](int from, int to) {
        for (int id = from; id <= to; ++id) order[static_cast<size_t>(n++)] = static_cast<uint8_t>(id);
    };
    add(1, 1);
    add(138, 139);
    add(129, 129);
    add(146, 146);
    add(131, 132);
    add(2, 26);
    add(135, 136);
    add(27, 30);
    add(113, 113);
    add(109, 112);
    add(31, 35);
    add(104, 104);
    add(36, 69);
    add(122, 122);
    add(70, 75);
    add(114, 114);
    add(76, 103);
    add(105, 108);
    add(115, 118);
    add(121, 121);
    add(123, 128);
    add(130, 130);
    add(133, 134);
    add(137, 137);
    add(140, 140);
    add(143, 143);
    add(141, 142);
    add(144, 145);
    add(147, 148);
    return order;
}();

inline constexpr uint8_t kNoSlot = 0xFF;

// The inverse: slot of each id 0..148, kNoSlot for ids that are not accepted.
inline constexpr std::array<uint8_t, ZORA_ROUTINE_ID_MAX + 1> kSlotOfId = [] {
    std::array<uint8_t, ZORA_ROUTINE_ID_MAX + 1> slot{};
    for (auto& s : slot) s = kNoSlot;
    for (size_t i = 0; i < kSlotOrder.size(); ++i) slot[kSlotOrder[i]] = static_cast<uint8_t>(i);
    return slot;
}();

constexpr bool SlotOrderIsComplete() {
    for (int id = 0; id <= ZORA_ROUTINE_ID_MAX; ++id) {
        const bool accepted = id >= 1 && id <= 148 && id != 119 && id != 120;
        if (accepted != (kSlotOfId[static_cast<size_t>(id)] != kNoSlot)) return false;
    }
    return true;
}
static_assert(SlotOrderIsComplete(), "each accepted routine id has exactly one slot");

// The routine installed for an id, as its function type.
template <typename Fn>
[[gnu::always_inline]] inline Fn Routine(const ProcBlock& pb, uint16_t id) {
    return reinterpret_cast<Fn>(pb.routines[kSlotOfId[id]]);
}

// ---- The output routines, one named call each --------------------------------
//
// The rest of the module reaches the host only through these, so a routine's
// argument order and the user words are spelled out once.

[[gnu::always_inline]] inline void EmfEmitChar(const ProcBlock& pb, uint32_t code) {
    Routine<SoEmitCharFn>(pb, ZORA_ID_SoEmitChar)(code, pb.user1, pb.user2);
}

[[gnu::always_inline]] inline void EmfEmitSpecial(const ProcBlock& pb, uint32_t code) {
    Routine<SoEmitSpecialFn>(pb, ZORA_ID_SoEmitSpecial)(code, pb.user1, pb.user2);
}

inline void EmfDeclareSection(const ProcBlock& pb, int32_t a, int32_t b, int32_t c) {
    Routine<SoDeclareSectionFn>(pb, ZORA_ID_SoDeclareSection)(a, b, c, pb.user1, pb.user2);
}

inline void EmfFail(const ProcBlock& pb, int32_t code) {
    Routine<SoFailFn>(pb, ZORA_ID_SoFail)(code, pb.user1, pb.user2);
}

inline void EmfPaletteBegin(const ProcBlock& pb) {
    Routine<SoPaletteBeginFn>(pb, ZORA_ID_SoPaletteBegin)(pb.user1, pb.user2);
}

inline void EmfPaletteColor(const ProcBlock& pb, int32_t r, int32_t g, int32_t b) {
    Routine<SoPaletteColorFn>(pb, ZORA_ID_SoPaletteColor)(r, g, b, pb.user1, pb.user2);
}

inline void EmfPaletteEnd(const ProcBlock& pb) {
    Routine<SoPaletteEndFn>(pb, ZORA_ID_SoPaletteEnd)(pb.user1, pb.user2);
}

inline void EmfFontFace(const ProcBlock& pb, uint32_t family, const char* face) {
    Routine<SoFontFaceFn>(pb, ZORA_ID_SoFontFace)(family, face, pb.user1, pb.user2);
}

inline void EmfGraphicsHeader(const ProcBlock& pb, const GraphicsHeader& header) {
    Routine<SoGraphicsHeaderFn>(pb, ZORA_ID_SoGraphicsHeader)(&header, pb.user1, pb.user2);
}

[[gnu::always_inline]] inline void EmfDraw(const ProcBlock& pb, uint32_t code, uint32_t size,
                                           const void* payload) {
    Routine<SoDrawFn>(pb, ZORA_ID_SoDraw)(code, size, payload, pb.user1, pb.user2);
}

[[gnu::always_inline]] inline void EmfAttr(const ProcBlock& pb, uint32_t code, uint32_t size,
                                           const void* payload) {
    Routine<SoAttrFn>(pb, ZORA_ID_SoAttr)(code, size, payload, pb.user1, pb.user2);
}

inline void EmfImageInfo(const ProcBlock& pb, const void* record1208) {
    Routine<SoImageInfoFn>(pb, ZORA_ID_SoImageInfo)(record1208, pb.user1, pb.user2);
}

inline void EmfImageHeader(const ProcBlock& pb, const void* header196) {
    Routine<SoImageHeaderFn>(pb, ZORA_ID_SoImageHeader)(header196, pb.user1, pb.user2);
}

inline void EmfObjectBegin(const ProcBlock& pb, uint32_t kind, uint32_t index) {
    Routine<SoObjectBeginFn>(pb, ZORA_ID_SoObjectBegin)(kind, index, 0, pb.user1, pb.user2);
}

inline void EmfObjectEnd(const ProcBlock& pb, uint32_t kind, uint32_t index) {
    Routine<SoObjectEndFn>(pb, ZORA_ID_SoObjectEnd)(kind, index, pb.user1, pb.user2);
}

inline void EmfPlaceObject(const ProcBlock& pb, uint32_t index, const void* placement188) {
    Routine<SoPlaceObjectFn>(pb, ZORA_ID_SoPlaceObject)(0, index, placement188, pb.user1, pb.user2);
}

inline void EmfCharSet(const ProcBlock& pb, uint32_t id) {
    Routine<SoCharSetFn>(pb, ZORA_ID_SoCharSet)(id, pb.user1, pb.user2);
}

inline void EmfMonoPattern(const ProcBlock& pb, uint32_t a, uint32_t b, uint32_t c,
                           const void* pattern40, uint32_t* idOut) {
    Routine<SoMonoPatternFn>(pb, ZORA_ID_SoMonoPattern)(a, b, c, pattern40, idOut, pb.user1, pb.user2);
}

inline void EmfGradientBegin(const ProcBlock& pb, uint32_t code, const void* header20, uint32_t* idOut) {
    Routine<SoGradientBeginFn>(pb, ZORA_ID_SoGradientBegin)(code, header20, idOut, pb.user1, pb.user2);
}

inline void EmfImagePrepare(const ProcBlock& pb, void* block36) {
    Routine<SoImagePrepareFn>(pb, ZORA_ID_SoImagePrepare)(block36, pb.user1, pb.user2);
}

inline void EmfProperty(const ProcBlock& pb, uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3) {
    Routine<SoPropertyFn>(pb, ZORA_ID_SoProperty)(code, v1, v2, v3, pb.user1, pb.user2);
}

inline void EmfCharAttr(const ProcBlock& pb, uint32_t code, uint32_t value, uint32_t flag) {
    Routine<SoCharAttrFn>(pb, ZORA_ID_SoCharAttr)(code, value, flag, 0, pb.user1, pb.user2);
}

inline void EmfSpecialRef(const ProcBlock& pb, uint32_t code, uint32_t base, uint32_t locator) {
    Routine<SoSpecialRefFn>(pb, ZORA_ID_SoSpecialRef)(code, base, locator, pb.user1, pb.user2);
}

inline void EmfSpecialRefEnd(const ProcBlock& pb) {
    Routine<SoSpecialRefEndFn>(pb, ZORA_ID_SoSpecialRefEnd)(pb.user1, pb.user2);
}

// Asks the host whether it wants control back (code 10 after a record that
// offers a break, 2 after EMR_EOF); only the low 16 bits of the answer count.
// A host that installs no SoSignalBreak cannot answer: SODummy returns no
// value. Rather than read whatever the call leaves behind, such a host is
// taken to want the whole document in one call: breaks are declined and the
// end-of-file record ends the document.
inline uint16_t EmfSignalBreak(const ProcBlock& pb, int32_t code) {
    void* slot = pb.routines[kSlotOfId[ZORA_ID_SoSignalBreak]];
    if (slot == reinterpret_cast<void*>(&SODummy)) return code == ZORA_BREAK_EOF ? 1 : 0;
    const int32_t answer = reinterpret_cast<SoSignalBreakFn>(slot)(code, 0, pb.user1, pb.user2);
    return static_cast<uint16_t>(answer);
}

// ---- Commands of a fixed size --------------------------------------------------
//
// The payload size of every fixed-size command comes from the command list:
// a payload of another size does not compile.

// The listed payload size of a drawing command or an attribute; -1 where it
// varies, -2 for a code the list does not have.
constexpr int32_t EmfDrawSize(uint32_t code) {
    switch (code) {
#define ZORA_DRAW(c, name, size) \
    case c:                      \
        return size;
#define ZORA_ATTR(c, name, size)
#include "zorez_ora/commands.def"
#undef ZORA_DRAW
#undef ZORA_ATTR
        default:
            return -2;
    }
}

constexpr int32_t EmfAttrSize(uint32_t code) {
    switch (code) {
#define ZORA_DRAW(c, name, size)
#define ZORA_ATTR(c, name, size) \
    case c:                      \
        return size;
#include "zorez_ora/commands.def"
#undef ZORA_DRAW
#undef ZORA_ATTR
        default:
            return -2;
    }
}

template <uint32_t Code, typename T>
[[gnu::always_inline]] inline void EmfDrawCmd(const ProcBlock& pb, const T& payload) {
    static_assert(EmfDrawSize(Code) == static_cast<int32_t>(sizeof(T)), "the command list's payload size");
    EmfDraw(pb, Code, sizeof(T), &payload);
}

// A command without payload.
template <uint32_t Code>
[[gnu::always_inline]] inline void EmfDrawCmd(const ProcBlock& pb) {
    static_assert(EmfDrawSize(Code) == 0, "the command list gives this command a payload");
    EmfDraw(pb, Code, 0, nullptr);
}

// A command whose payload is the listed number of bytes at `words`.
template <uint32_t Code>
[[gnu::always_inline]] inline void EmfDrawWords(const ProcBlock& pb, const int32_t* words) {
    static_assert(EmfDrawSize(Code) > 0 && EmfDrawSize(Code) % 4 == 0, "a fixed payload of whole words");
    EmfDraw(pb, Code, static_cast<uint32_t>(EmfDrawSize(Code)), words);
}

template <uint32_t Code, typename T>
[[gnu::always_inline]] inline void EmfAttrCmd(const ProcBlock& pb, const T& payload) {
    static_assert(EmfAttrSize(Code) == static_cast<int32_t>(sizeof(T)), "the command list's payload size");
    EmfAttr(pb, Code, sizeof(T), &payload);
}

// The commands with one u32 for payload.
template <uint32_t Code>
inline void EmfDrawU32(const ProcBlock& pb, uint32_t value) { EmfDrawCmd<Code>(pb, value); }

template <uint32_t Code>
inline void EmfAttrU32(const ProcBlock& pb, uint32_t value) { EmfAttrCmd<Code>(pb, value); }

}  // namespace zora

#endif  // ZORA_FRAME_ROUTINES_H
