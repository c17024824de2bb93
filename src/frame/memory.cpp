// memory.cpp: host memory handles held locked by the document.
#include "frame/memory.h"

#include "zorez_ora.h"

namespace zora {

void* EmfAllocLocked(uint32_t size, uintptr_t* handle) {
    *handle = SYSNativeAlloc(size);
    if (*handle == 0) return nullptr;
    void* p = SYSNativeLock(*handle);
    if (p == nullptr) {
        SYSNativeFree(*handle);
        *handle = 0;
    }
    return p;
}

void* EmfResizeLocked(uintptr_t* handle, uint32_t size) {
    SYSNativeUnlock(*handle);
    const uintptr_t grown = SYSNativeReAlloc(*handle, size);
    if (grown == 0) {
        SYSNativeFree(*handle);  // the old block survives a failed resize
        *handle = 0;
        return nullptr;
    }
    *handle = grown;
    void* p = SYSNativeLock(grown);
    if (p == nullptr) {
        SYSNativeFree(grown);
        *handle = 0;
    }
    return p;
}

}  // namespace zora
