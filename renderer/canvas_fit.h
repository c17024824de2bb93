/* SPDX-License-Identifier: MIT */
// canvas_fit.h: what the canvas keeps of the bitmaps it fitted to the page
// (canvas_fit.cpp), out of canvas.h so that its users need not know it.
#ifndef ZORA_RENDERER_CANVAS_FIT_H
#define ZORA_RENDERER_CANVAS_FIT_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "canvas.h"
#include "image_cache.h"
#include "image_fit.h"

namespace zrender {

// Fitted bitmaps by their bytes and fit, within 64 MB, and the region each
// was decoded from.
struct Canvas::Fitted {
    ImageCache images{size_t{64} << 20};
    std::unordered_map<uint64_t, FitRegion> regions;
    size_t decoded = 0;
};

}  // namespace zrender

#endif  // ZORA_RENDERER_CANVAS_FIT_H
