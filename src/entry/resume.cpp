// SPDX-License-Identifier: MIT
// resume.cpp: copying the resumable state out and back in.
//
// The host treats the 248 bytes as opaque and may restore any copy it kept;
// the bytes are taken as they are, but for the font's face name, which is
// NUL-terminated again: it goes to the host as a C string, and bytes that
// were never a copy of ours must not lengthen it past its 32 characters. A
// resume offset that is not a record boundary is read as a record header
// like any other.
#include <cstring>

#include "frame/state.h"

using namespace zora;

extern "C" {

ZORA_EXPORT void VwGetData(void* buffer, void* block) {
    std::memcpy(buffer, &Block(block).state.r, sizeof(ResumeState));
}

ZORA_EXPORT void VwSetData(const void* buffer, void* block) {
    ResumeState& r = Block(block).state.r;
    std::memcpy(&r, buffer, sizeof(ResumeState));
    r.fontFace[sizeof r.fontFace - 1] = 0;
}

}  // extern "C"
