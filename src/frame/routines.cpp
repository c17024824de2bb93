// routines.cpp: installing output routines and the break query.
#include "frame/routines.h"

using namespace zora;

extern "C" {

// The default output routine: every slot the host leaves alone holds it.
ZORA_EXPORT void SODummy(void) {}

ZORA_EXPORT void VwSetSoRtn(uint16_t id, void* routine, void* block) {
    if (id > ZORA_ROUTINE_ID_MAX || kSlotOfId[id] == kNoSlot) return;
    Block(block).routines[kSlotOfId[id]] =
        routine != nullptr ? routine : reinterpret_cast<void*>(&SODummy);
}

}  // extern "C"

namespace zora {

// A host that installs no SoSignalBreak cannot answer: SODummy returns no
// value. Rather than read whatever the call leaves behind, such a host is
// taken to want the whole document in one call: breaks are declined and the
// end-of-file record ends the document.
uint16_t EmfSignalBreak(const ProcBlock& pb, int32_t code) {
    void* slot = pb.routines[kSlotOfId[ZORA_ID_SoSignalBreak]];
    if (slot == reinterpret_cast<void*>(&SODummy)) return code == ZORA_BREAK_EOF ? 1 : 0;
    const int32_t answer = reinterpret_cast<SoSignalBreakFn>(slot)(code, 0, pb.user1, pb.user2);
    return static_cast<uint16_t>(answer);
}

}  // namespace zora
