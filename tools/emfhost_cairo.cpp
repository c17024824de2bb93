// emfhost_cairo.cpp: the entry point of emfhost_cairo.so, the plugin that
// carries the cairo painter (PNG, PDF, SVG with glyph outlines) with
// cairo, Pango, fontconfig and their libraries. The render plugin loads it
// only when a picture needs it, so that SVG is written without them.
#include <memory>
#include <new>
#include <string>

#include "emfhost_cairo.h"
#include "painter.h"

#define EMFHOST_EXPORT __attribute__((visibility("default")))

extern "C" {

EMFHOST_EXPORT int emfhost_cairo_interface(void) { return EMFHOST_CAIRO_INTERFACE; }

EMFHOST_EXPORT void* emfhost_cairo_painter(const void* setup) {
    try {
        std::string why;
        return zrender::MakeCairoPainter(*static_cast<const zrender::PainterSetup*>(setup), &why).release();
    } catch (...) {  // nothing may unwind into the render plugin's C call
        return nullptr;
    }
}

}  // extern "C"
