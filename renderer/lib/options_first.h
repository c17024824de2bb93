/* SPDX-License-Identifier: MIT */
// options_first.h: the first version of zora_render_options, which every
// caller's options hold: the fields up to note_user.
#ifndef ZORA_RENDERER_LIB_OPTIONS_FIRST_H
#define ZORA_RENDERER_LIB_OPTIONS_FIRST_H

#include <cstddef>
#include <cstdint>

#include "zorez_ora/render.h"

namespace zrender {

constexpr uint32_t kFirstOptionsSize = offsetof(zora_render_options, note_user) + sizeof(void*);
// The second: up to area.
constexpr uint32_t kAreaOptionsSize = offsetof(zora_render_options, area) + sizeof(int32_t);

}  // namespace zrender

#endif  // ZORA_RENDERER_LIB_OPTIONS_FIRST_H
