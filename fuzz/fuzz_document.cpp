// SPDX-License-Identifier: MIT
// fuzz_document.cpp: a whole document through the real entry points. The
// first bytes steer the host (see fuzz_host.h); the rest is the metafile.
#include <cstddef>
#include <cstdint>

#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t control = size < kFuzzControlBytes ? size : kFuzzControlBytes;
    FuzzDocument(data, control, data + control, size - control);
    return 0;
}
