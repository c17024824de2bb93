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

// ---- Calls used all over the module ----------------------------------------

inline void EmfFail(const ProcBlock& pb, int32_t code) {
    Routine<SoFailFn>(pb, ZORA_ID_SoFail)(code, pb.user1, pb.user2);
}

inline void EmfDraw(const ProcBlock& pb, uint32_t code, uint32_t size, const void* payload) {
    Routine<SoDrawFn>(pb, ZORA_ID_SoDraw)(code, size, payload, pb.user1, pb.user2);
}

inline void EmfAttr(const ProcBlock& pb, uint32_t code, uint32_t size, const void* payload) {
    Routine<SoAttrFn>(pb, ZORA_ID_SoAttr)(code, size, payload, pb.user1, pb.user2);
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

}  // namespace zora

#endif  // ZORA_FRAME_ROUTINES_H
