/* SPDX-License-Identifier: MIT */
// public_render.h: a metafile file drawn through the rendering library's C
// API (zorez_ora/render.h), as a program draws one: the picture's pixels,
// size, notes and the module's failure reports, or the kit's result and
// message.
#ifndef ZORA_RENDERER_TESTS_PUBLIC_RENDER_H
#define ZORA_RENDERER_TESTS_PUBLIC_RENDER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dib.h"
#include "zorez_ora/render.h"

namespace zrender {

struct Drawn {
    int result = -1;    // the kit's zora_result
    std::string error;  // zora_last_message when result is not ZORA_KIT_OK
    int width = 0, height = 0;
    Image pixels;  // 0xAARRGGBB premultiplied, as cairo keeps the references
    std::map<std::string, int> notes;
    uint32_t inputFailures = 0, otherFailures = 0;
};

inline zora_render_options Options() {
    zora_render_options o;
    zora_render_options_init(&o);
    return o;
}

inline Drawn DrawFile(zora_kit* kit, const std::string& path, zora_render_options options = Options()) {
    Drawn d;
    options.on_note = [](void* user, const char* what, uint32_t count) {
        static_cast<Drawn*>(user)->notes[what] = static_cast<int>(count);
    };
    options.note_user = &d;
    zora_doc* doc = nullptr;
    d.result = zora_render_open_file(kit, path.c_str(), &options, &doc);
    int32_t w = 0, h = 0;
    if (d.result == ZORA_KIT_OK) d.result = zora_render_size(doc, &options, &w, &h);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    zora_render_result r{};
    r.size = sizeof r;
    if (d.result == ZORA_KIT_OK) d.result = zora_render_pixels(doc, &options, rgba.data(), 0, rgba.size(), &r);
    if (d.result != ZORA_KIT_OK) d.error = zora_last_message();
    zora_doc_free(doc);
    d.width = r.width, d.height = r.height;
    d.inputFailures = r.input_failures, d.otherFailures = r.other_failures;
    if (d.result != ZORA_KIT_OK) return d;
    d.pixels.width = w, d.pixels.height = h;
    d.pixels.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < d.pixels.pixels.size(); ++i) {
        const uint32_t a = rgba[4 * i + 3];
        auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
        d.pixels.pixels[i] = a << 24 | pre(rgba[4 * i]) << 16 | pre(rgba[4 * i + 1]) << 8 | pre(rgba[4 * i + 2]);
    }
    return d;
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_PUBLIC_RENDER_H
