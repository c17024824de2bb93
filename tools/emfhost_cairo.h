// emfhost_cairo.h: the cairo painter's plugin, emfhost_cairo.so, which the
// render plugin (emfhost_render.so) loads from its own folder when a
// picture is drawn with cairo. Both are built together: the painter crosses
// the boundary as a zrender::Painter made by the plugin and deleted through
// its virtual destructor.
#ifndef ZORA_TOOLS_EMFHOST_CAIRO_H
#define ZORA_TOOLS_EMFHOST_CAIRO_H

#define EMFHOST_CAIRO_PLUGIN "emfhost_cairo.so"
#define EMFHOST_CAIRO_INTERFACE 2

#ifdef __cplusplus
extern "C" {
#endif

int emfhost_cairo_interface(void);
// A new zrender::Painter for the zrender::PainterSetup, or null with the
// reason in why (at most whySize bytes with its NUL).
void* emfhost_cairo_painter(const void* setup, char* why, unsigned long whySize);

#ifdef __cplusplus
}

#include <memory>
#include <string>

namespace zrender {
class Painter;
struct PainterSetup;
// The render plugin's painters for PNG, PDF and SVG of outlines (the
// canvas's CanvasSetup::painters): made by emfhost_cairo.so, loaded from
// the render plugin's folder the first time; null with the reason, the
// plugin's own when it cannot make one.
std::unique_ptr<Painter> PluginCairoPainter(const PainterSetup& setup, std::string* why);
}  // namespace zrender
#endif

#endif  // ZORA_TOOLS_EMFHOST_CAIRO_H
