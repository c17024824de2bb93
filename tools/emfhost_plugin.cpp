// emfhost_plugin.cpp: the entry points of emfhost_render.so (see
// emfhost_plugin.h). Nothing may unwind out of them into emfhost.
#include "emfhost_plugin.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "dib.h"
#include "emfhost.h"

#define EMFHOST_EXPORT __attribute__((visibility("default")))

namespace {

struct Sink {
    emfhost_append_fn append;
    void* user;
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* s = static_cast<Sink*>(closure);
    return s->append(s->user, data, length) != 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void Say(const std::string& text, char* why, size_t whyLength) {
    if (why != nullptr && whyLength > 0) std::snprintf(why, whyLength, "%s", text.c_str());
}

}  // namespace

extern "C" {

EMFHOST_EXPORT int emfhost_render_interface(void) { return EMFHOST_RENDER_INTERFACE; }

EMFHOST_EXPORT int emfhost_render_main(int argc, char** argv, const char* module) {
    try {
        return emfhost::RunRender(argc, argv, module != nullptr ? module : "");
    } catch (const std::bad_alloc&) {
        return emfhost::Report(emfhost::kNoMemory, "out of memory");
    }
}

EMFHOST_EXPORT const char* emfhost_render_help(void) {
    static const std::string help = emfhost::HelpOf(emfhost::RenderCommand());
    return help.c_str();
}

EMFHOST_EXPORT int emfhost_dib_to_png(const uint8_t* dib, size_t size, uint32_t info, emfhost_append_fn append,
                                      void* user, char* why, size_t whyLength) {
    try {
        std::string reason, note;
        zrender::Image image = zrender::DecodeDib(dib, size, info, &reason, &note);
        if (image.Empty()) {
            Say(reason, why, whyLength);
            return 1;
        }
        cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, image.width, image.height,
                                                                 image.width * 4);
        Sink sink{append, user};
        const cairo_status_t st = cairo_surface_write_to_png_stream(s, &Append, &sink);
        cairo_surface_destroy(s);
        if (st != CAIRO_STATUS_SUCCESS) Say(cairo_status_to_string(st), why, whyLength);
        return st == CAIRO_STATUS_SUCCESS ? 0 : 1;
    } catch (const std::bad_alloc&) {
        Say("out of memory", why, whyLength);
        return 1;
    }
}

}  // extern "C"
