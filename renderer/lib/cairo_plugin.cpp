// SPDX-License-Identifier: MIT
// cairo_plugin.cpp: the entry points of zora_cairo.so, the plugin that
// carries the cairo painter (PNG, PDF, pixels, SVG with glyph outlines)
// with cairo, Pango, fontconfig and their libraries.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "cairo_plugin.h"
#include "painter.h"

#define ZORA_CAIRO_EXPORT __attribute__((visibility("default")))

extern "C" {

ZORA_CAIRO_EXPORT int zora_cairo_interface(void) { return ZORA_CAIRO_INTERFACE; }

ZORA_CAIRO_EXPORT void* zora_cairo_painter(const void* setup, char* why, unsigned long whySize) {
    std::string reason;
    void* painter = nullptr;
    try {
        painter = zrender::MakeCairoPainter(*static_cast<const zrender::PainterSetup*>(setup), &reason).release();
    } catch (const std::bad_alloc&) {  // nothing may unwind into the library's C call
        reason = "out of memory making the cairo painter";
    } catch (...) {
        reason = "the cairo painter failed";
    }
    if (painter == nullptr && why != nullptr && whySize > 0)
        std::snprintf(why, whySize, "%s", reason.empty() ? "cannot make a cairo painter" : reason.c_str());
    return painter;
}

}  // extern "C"
