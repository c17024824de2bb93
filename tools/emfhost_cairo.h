// emfhost_cairo.h: the cairo painter's plugin, emfhost_cairo.so, which the
// render plugin (emfhost_render.so) loads from its own folder when a
// picture is drawn with cairo. Both are built together: the painter crosses
// the boundary as a zrender::Painter made by the plugin and deleted through
// its virtual destructor.
#ifndef ZORA_TOOLS_EMFHOST_CAIRO_H
#define ZORA_TOOLS_EMFHOST_CAIRO_H

#define EMFHOST_CAIRO_PLUGIN "emfhost_cairo.so"
#define EMFHOST_CAIRO_INTERFACE 1

#ifdef __cplusplus
extern "C" {
#endif

int emfhost_cairo_interface(void);
// A new zrender::Painter for the zrender::PainterSetup, or null.
void* emfhost_cairo_painter(const void* setup);

#ifdef __cplusplus
}
#endif

#endif  // ZORA_TOOLS_EMFHOST_CAIRO_H
