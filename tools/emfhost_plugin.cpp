// SPDX-License-Identifier: MIT
// emfhost_plugin.cpp: the entry points of emfhost_render.so (see
// emfhost_plugin.h). Nothing may unwind out of them into emfhost.
#include "emfhost_plugin.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "dib.h"
#include "emfhost.h"
#include "png_encode.h"

#define EMFHOST_EXPORT __attribute__((visibility("default")))

namespace {

void Say(const std::string& text, char* why, size_t whyLength) {
    if (why != nullptr && whyLength > 0) std::snprintf(why, whyLength, "%s", text.c_str());
}

}  // namespace

extern "C" {

EMFHOST_EXPORT int emfhost_render_interface(void) { return EMFHOST_RENDER_INTERFACE; }

EMFHOST_EXPORT int emfhost_render_main(int argc, char** argv, const char* module) {
    try {
        return emfhost::RenderMain(argc, argv, module != nullptr ? module : "");
    } catch (const std::bad_alloc&) {
        return emfhost::Report(emfhost::kNoMemory, "out of memory");
    }
}

EMFHOST_EXPORT const char* emfhost_render_help(void) {
    static const std::string help = emfhost::HelpOf(emfhost::kRenderLine);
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
        // zlib's default level: these are files of their own. libpng's
        // choice of filter for each row costs more than zlib does; past 4
        // megapixels (a bitmap of a few bytes may declare 64) every row is
        // filtered by the one above, which most bitmaps compress about as
        // well with.
        const bool large = int64_t{image.width} * image.height > (int64_t{1} << 22);
        const bool ok = zrender::EncodePng(
            image, [append, user](const unsigned char* d, size_t n) { return append(user, d, n) != 0; }, 6, &reason,
            large ? zrender::PngRows::Up : zrender::PngRows::Adaptive);
        if (!ok) Say(reason, why, whyLength);
        return ok ? 0 : 1;
    } catch (const std::bad_alloc&) {
        Say("out of memory", why, whyLength);
        return 1;
    }
}

}  // extern "C"
