// emfhost_cairo.cpp: the entry point of emfhost_cairo.so, the plugin that
// carries the cairo painter (PNG, PDF, SVG with glyph outlines) with
// cairo, Pango, fontconfig and their libraries. The render plugin loads it
// only when a picture needs it, so that SVG is written without them.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "emfhost_cairo.h"
#include "painter.h"

#define EMFHOST_EXPORT __attribute__((visibility("default")))

extern "C" {

EMFHOST_EXPORT int emfhost_cairo_interface(void) { return EMFHOST_CAIRO_INTERFACE; }

EMFHOST_EXPORT void* emfhost_cairo_painter(const void* setup, char* why, unsigned long whySize) {
    std::string reason;
    void* painter = nullptr;
    try {
        painter = zrender::MakeCairoPainter(*static_cast<const zrender::PainterSetup*>(setup), &reason).release();
    } catch (const std::bad_alloc&) {  // nothing may unwind into the render plugin's C call
        reason = "out of memory making the cairo painter";
    } catch (...) {
        reason = "the cairo painter failed";
    }
    if (painter == nullptr && why != nullptr && whySize > 0)
        std::snprintf(why, whySize, "%s", reason.empty() ? "cannot make a cairo painter" : reason.c_str());
    return painter;
}

}  // extern "C"
