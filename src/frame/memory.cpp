// SPDX-License-Identifier: MIT
// memory.cpp: host memory handles held locked by the document, and its
// process-heap memos.
#include "frame/memory.h"

#include <cstdlib>

#include "frame/routines.h"
#include "zorez_ora.h"

namespace zora {

// On return the handle is non-zero exactly when the pointer is non-null, so a caller may test
// either one.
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

// Expects a non-zero handle that is locked once. The block may move, so pointers into the old one
// must be replaced by the result; after a null result the old contents are gone too.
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

// The handle is cleared after its block is freed, so one stored inside its own block must be
// passed as a copy, as VwFreeProc does.
void EmfFreeLocked(uintptr_t& handle) {
    if (handle == 0) return;
    SYSNativeUnlock(handle);
    SYSNativeFree(handle);
    handle = 0;
}

// Leaves st.creations allocated; EmfIndexFree releases that as well.
void EmfIndexDrop(EmfState& st) {
    std::free(st.objectIndex);
    st.objectIndex = nullptr;
    st.objectIndexCapacity = 0;
    st.objectIndexUsed = 0;
}

void EmfIndexFree(EmfState& st) {
    EmfIndexDrop(st);
    std::free(st.creations);
    st.creations = nullptr;
}

void EmfReleaseDocument(ProcBlock& pb) {
    EmfState& st = pb.state;
    EmfFreeLocked(st.objectTable);
    st.objects = nullptr;
    st.objectCount = 0;
    st.objectFirstFree = 0;
    EmfIndexFree(st);
    if (st.paletteList != 0) {
        // The handles of the offset arrays are stored in the palette list itself, so they must be
        // freed before it.
        for (uint32_t i = 0; st.palettes != nullptr && i < st.paletteCount; ++i) {
            PaletteEntry& e = st.palettes[i];
            EmfFreeLocked(e.offsetMemory);
            e.offsets = nullptr;
        }
        EmfFreeLocked(st.paletteList);
    }
    st.palettes = nullptr;
    st.paletteCount = 0;
    st.paletteMemoValid = 0;
    EmfFreeLocked(st.polyDrawPoints);
    EmfFreeLocked(st.polyDrawTypes);
    // The saved-state list is locked only while an entry is used.
    if (st.savedDcList != 0) {
        SYSNativeFree(st.savedDcList);
        st.savedDcList = 0;
    }
    st.savedDcCount = 0;
}

// Releases first, so the tables are already empty when EmfFail runs.
void EmfMemoryFailed(ProcBlock& pb) {
    EmfReleaseDocument(pb);
    EmfFail(pb, ZORA_FAIL_MEMORY);
}

}  // namespace zora
