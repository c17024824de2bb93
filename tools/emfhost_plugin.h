/* SPDX-License-Identifier: MIT */
// emfhost_plugin.h: the renderer's plugin, emfhost_render.so. emfhost loads
// it (dlopen) only for render and images --png, so that the commands that
// only read metafiles start without cairo, Pango and their libraries. The
// plugin carries the renderer, emfhost render's command line and the PNG
// encoding of decoded bitmaps, behind these C entry points.
#ifndef ZORA_TOOLS_EMFHOST_PLUGIN_H
#define ZORA_TOOLS_EMFHOST_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's file name, and the version of this interface, which the
// plugin must report for emfhost to use it.
#define EMFHOST_RENDER_PLUGIN "emfhost_render.so"
#define EMFHOST_RENDER_INTERFACE 1

// Receives PNG bytes; nonzero on success.
typedef int (*emfhost_append_fn)(void* user, const unsigned char* data, size_t size);

int emfhost_render_interface(void);
// emfhost render with its arguments (argv[0] is "render") and the module
// named by emfhost's own --module ("" when none); the exit code.
int emfhost_render_main(int argc, char** argv, const char* module);
// emfhost render --help, as text.
const char* emfhost_render_help(void);
// A packed bitmap (`info` bytes of header and colours, then its bits)
// decoded and written as PNG through `append`; 0 on success, else nonzero
// with the reason in why (cut to whyLength bytes).
int emfhost_dib_to_png(const uint8_t* dib, size_t size, uint32_t info, emfhost_append_fn append, void* user,
                       char* why, size_t whyLength);

#ifdef __cplusplus
}
#endif

#endif  // ZORA_TOOLS_EMFHOST_PLUGIN_H
