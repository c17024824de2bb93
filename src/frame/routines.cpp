// SPDX-License-Identifier: MIT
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
