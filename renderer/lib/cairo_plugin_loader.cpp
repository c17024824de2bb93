// SPDX-License-Identifier: MIT
// cairo_plugin_loader.cpp: libzora_render's cairo painters, made by
// zora_cairo.so, loaded the first time a picture needs cairo and never
// unloaded (the font libraries keep process-wide caches made from its code).
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>

#include "cairo_plugin.h"
#include "painter.h"
#include "search_path.h"

namespace zrender {
namespace {

using MakeFn = void* (*)(const void*, char*, unsigned long);

// The folder of the library, or of the plugin the C API is built into.
std::string OwnFolder() { return zpath::BinaryFolder(reinterpret_cast<const void*>(&CairoPluginPainter)); }

struct Plugin {
    MakeFn make = nullptr;
    std::string error;
};

// The build tree has the plugin beside the library; an installed library
// lies in lib/ with its plugins in lib/zorez_ora/, beside the module.
Plugin Load() {
    Plugin p;
    const std::string dir = OwnFolder();
    const std::string places[] = {dir + "/" ZORA_CAIRO_PLUGIN, dir + "/zorez_ora/" ZORA_CAIRO_PLUGIN};
    const std::string* found = nullptr;
    for (const std::string& place : places)
        if (found == nullptr && access(place.c_str(), R_OK) == 0) found = &place;
    if (found == nullptr) {
        p.error = "cannot find the cairo painter " ZORA_CAIRO_PLUGIN ": looked for " + places[0] + " and " + places[1];
        return p;
    }
    void* h = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* e = dlerror();
        p.error = "cannot load the cairo painter " + *found + ": " + (e != nullptr ? e : "unknown error");
        return p;
    }
    auto version = reinterpret_cast<int (*)()>(dlsym(h, "zora_cairo_interface"));
    p.make = reinterpret_cast<MakeFn>(dlsym(h, "zora_cairo_painter"));
    if (version == nullptr || version() != ZORA_CAIRO_INTERFACE || p.make == nullptr) {
        p.make = nullptr;
        p.error = "the cairo painter " + *found + " is not one this library can use (another version?)";
    }
    return p;
}

}  // namespace

std::unique_ptr<Painter> CairoPluginPainter(const PainterSetup& setup, std::string* why) {
    static std::once_flag once;
    static Plugin plugin;
    std::call_once(once, [] { plugin = Load(); });
    if (plugin.make == nullptr) {
        *why = plugin.error;
        return nullptr;
    }
    char reason[512] = "";
    std::unique_ptr<Painter> painter(static_cast<Painter*>(plugin.make(&setup, reason, sizeof reason)));
    if (painter == nullptr) *why = reason[0] != 0 ? reason : "cannot make a cairo painter";
    return painter;
}

}  // namespace zrender
