// SPDX-License-Identifier: MIT
// fuzz_render.cpp: a metafile drawn as PNG, SVG and PDF and read as text,
// through the renderer's and the kit's C APIs in process, each output
// checked (render_check.h). The input is the metafile itself, no control
// bytes: the host is the kit as every caller has it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render_check.h"

namespace {

zora_kit* kit = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (zora_kit_load(ZORA_MODULE_PATH, &kit) != ZORA_KIT_OK) {
        std::fprintf(stderr, "fuzz_render: %s\n", zora_last_message());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string why = zfuzz::CheckRender(kit, data, size);
    if (!why.empty()) {
        std::fprintf(stderr, "fuzz_render: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
