// special_stream.cpp: the image sub-stream through which the host reads a
// bitmap's header and bits.
//
// No record announces an image yet, so no host has a reason to open one:
// VwDoSpecial declines with 13 and stores nothing, and the object entries
// answer as for an empty stream.
#include "zorez_ora.h"

extern "C" {

ZORA_EXPORT int32_t VwDoSpecial(void*, uint32_t, void**, uint32_t, intptr_t, intptr_t, void*) {
    return ZORA_NO_MEMORY;
}

ZORA_EXPORT int32_t EmfSpecialClose(void*) { return 0; }

ZORA_EXPORT int32_t EmfSpecialRead(void*, void*, uint32_t, uint32_t* delivered) {
    *delivered = 0;
    return 0;
}

ZORA_EXPORT int32_t EmfSpecialSeek(void*, uint32_t, int32_t) { return -8; }

ZORA_EXPORT int32_t EmfSpecialTell(void*, uint32_t* position) {
    *position = 0;
    return 0;
}

ZORA_EXPORT int32_t EmfSpecialGetInfo(void*, uint32_t, uintptr_t) { return -7; }

}  // extern "C"
