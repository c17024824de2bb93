/* SPDX-License-Identifier: MIT */
// cairo_plugin.h: the cairo painter's plugin of libzora_render, zora_cairo.so.
//
// The library writes SVG itself; PNG, PDF, pixels and SVG of glyph outlines
// are drawn by the cairo painter, which brings cairo, Pango, fontconfig and
// their libraries. It lives in a plugin of its own so that a program that
// only writes SVG never loads them. Library and plugin are built together:
// the painter crosses between them as a zrender::Painter made by the plugin
// and deleted through its virtual destructor, under an interface number
// both must agree on.
#ifndef ZORA_RENDERER_LIB_CAIRO_PLUGIN_H
#define ZORA_RENDERER_LIB_CAIRO_PLUGIN_H

#define ZORA_CAIRO_PLUGIN "zora_cairo.so"
#define ZORA_CAIRO_INTERFACE 2  // 2: Painter::RasterPicture

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's two entry points.
int zora_cairo_interface(void);
// A new zrender::Painter for the zrender::PainterSetup, or null with the
// reason in why (at most whySize bytes with its NUL).
void* zora_cairo_painter(const void* setup, char* why, unsigned long whySize);

#ifdef __cplusplus
}

#include <memory>
#include <string>

namespace zrender {
class Painter;
struct PainterSetup;
// The library's painters for everything but SVG of text (the canvas's
// CanvasSetup::painters): made by zora_cairo.so, loaded the first time from
// beside libzora_render.so, else from its folder's zorez_ora/ (the
// installed layout, beside the module); null with the reason: where it was
// looked for, the loader's error or the plugin's own.
std::unique_ptr<Painter> CairoPluginPainter(const PainterSetup& setup, std::string* why);
}  // namespace zrender
#endif

#endif  // ZORA_RENDERER_LIB_CAIRO_PLUGIN_H
