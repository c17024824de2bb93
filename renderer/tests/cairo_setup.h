/* SPDX-License-Identifier: MIT */
// cairo_setup.h: the canvas setup of tests that draw in their own process,
// with the cairo painter linked in as the canvas's painters (emfhost hands
// the one its plugin loads).
#ifndef ZORA_RENDERER_TESTS_CAIRO_SETUP_H
#define ZORA_RENDERER_TESTS_CAIRO_SETUP_H

#include "canvas.h"

namespace zrender {

inline CanvasSetup CairoSetup() {
    CanvasSetup s;
    s.painters = MakeCairoPainter;
    return s;
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_CAIRO_SETUP_H
