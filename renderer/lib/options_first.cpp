// SPDX-License-Identifier: MIT
// options_first.cpp: zora_render_options_init for programs linked before
// the options ended with area (ZORA_RENDER_1.0, render.map). Their options
// are the first version's: the defaults of those fields are written, and
// nothing past them, which is not theirs. Programs linked before the
// library had versions bind to it too, ZORA_RENDER_1.0 being the first.
// Only the shared library has it: emfhost's render plugin, which builds
// the C API in, is always built with the header it is built with.
#include <cstring>

#include "options_first.h"

extern "C" ZORA_RENDER_API void zora_options_init_first_version(zora_render_options* o) {
    if (o == nullptr) return;
    zora_render_options all;
    zora_render_options_init(&all);
    all.size = zrender::kFirstOptionsSize;
    std::memcpy(o, &all, zrender::kFirstOptionsSize);
}
__asm__(".symver zora_options_init_first_version,zora_render_options_init@ZORA_RENDER_1.0");

// The options of programs linked while they ended with area (ZORA_RENDER_1.1).
extern "C" ZORA_RENDER_API void zora_options_init_area_version(zora_render_options* o) {
    if (o == nullptr) return;
    zora_render_options all;
    zora_render_options_init(&all);
    all.size = zrender::kAreaOptionsSize;
    std::memcpy(o, &all, zrender::kAreaOptionsSize);
}
__asm__(".symver zora_options_init_area_version,zora_render_options_init@ZORA_RENDER_1.1");
