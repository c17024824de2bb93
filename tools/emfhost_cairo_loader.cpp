// emfhost_cairo_loader.cpp: the render plugin's cairo painters, made by
// emfhost_cairo.so, which is loaded from this plugin's folder the first
// time a PNG, a PDF or an SVG of outlines is drawn, and never unloaded (the
// font libraries keep process-wide caches made from its code).
#include <dlfcn.h>

#include <memory>
#include <string>

#include "emfhost_cairo.h"
#include "painter.h"
#include "search_path.h"

namespace zrender {
namespace {

using MakeFn = void* (*)(const void*, char*, unsigned long);

// Its own folder, wherever the render plugin was loaded from.
std::string OwnFolder() { return zpath::BinaryFolder(reinterpret_cast<const void*>(&PluginCairoPainter)); }

MakeFn Load(std::string* why) {
    static MakeFn make = nullptr;
    static std::string error;
    if (make != nullptr || !error.empty()) {
        *why = error;
        return make;
    }
    const std::string path = OwnFolder() + "/" EMFHOST_CAIRO_PLUGIN;
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* e = dlerror();
        error = "cannot load the cairo painter " + path + ": " + (e != nullptr ? e : "unknown error");
    } else {
        auto version = reinterpret_cast<int (*)()>(dlsym(h, "emfhost_cairo_interface"));
        make = reinterpret_cast<MakeFn>(dlsym(h, "emfhost_cairo_painter"));
        if (version == nullptr || version() != EMFHOST_CAIRO_INTERFACE || make == nullptr) {
            make = nullptr;
            error = "the cairo painter " + path + " is not one this renderer can use (another version?)";
        }
    }
    *why = error;
    return make;
}

}  // namespace

std::unique_ptr<Painter> PluginCairoPainter(const PainterSetup& setup, std::string* why) {
    const MakeFn make = Load(why);
    if (make == nullptr) return nullptr;
    char reason[512] = "";
    std::unique_ptr<Painter> painter(static_cast<Painter*>(make(&setup, reason, sizeof reason)));
    if (painter == nullptr) *why = reason[0] != 0 ? reason : "cannot make a cairo painter";
    return painter;
}

}  // namespace zrender
