/* SPDX-License-Identifier: MIT */
/* render.h: libzora_render, the pictures of Enhanced Metafiles drawn from
 * what zorez_ora.so describes: SVG, PNG and PDF to a caller's write callback
 * or to a file, and 8-bit RGBA pixels into a caller's buffer.
 *
 * It draws a document of the host kit (host_kit.h): the caller loads the
 * module and opens the document, the renderer reads it to its end and
 * draws. SVG is written by the library itself and needs nothing more at
 * run time; PNG, PDF, pixels and SVG of glyph outlines are drawn with cairo
 * (text shaped by Pango), which the library loads from its plugin
 * zora_cairo.so the first time it is needed: found beside libzora_render.so
 * (the build tree), then in its folder's zorez_ora/ (installed, beside the
 * module).
 *
 *     zora_kit* kit;  zora_kit_load(NULL, &kit);
 *     zora_doc* doc;  zora_doc_new(kit, &doc);
 *     zora_doc_open_file(doc, "picture.emf");           (or _memory, _io)
 *     zora_render_options o;  zora_render_options_init(&o);
 *     o.dpi = 150;
 *     zora_render_file(doc, ZORA_FORMAT_AUTO, &o, "picture.png", NULL);
 *     zora_doc_free(doc);  zora_kit_free(kit);
 *
 * A document is drawn once: it must be opened and not yet read (to draw it
 * again, or in another format, open it again).
 *
 * Like the kit's, the API has only plain C types, opaque handles and
 * callbacks with a caller's `void* user` first, for any FFI (ctypes, cffi,
 * WebAssembly). Every function returning int returns a zora_result of
 * host_kit.h: zora_strerror names it and zora_last_message gives the
 * detail, kept per thread by the kit:
 *
 *   ZORA_KIT_E_ARGUMENT   a NULL document or pointer, an option out of range,
 *                         a pixel buffer too small, an unknown format
 *   ZORA_KIT_E_ORDER      the document is not open, did not open (not a
 *                         metafile), or has been read already
 *   ZORA_KIT_E_MODULE     the cairo painter's plugin cannot be loaded (the
 *                         message names where it was looked for and why)
 *   ZORA_KIT_E_MODULE_FAIL  the module failed, or sent no graphics header
 *   ZORA_KIT_E_NO_MEMORY  host memory, or memory for the picture, ran out
 *   ZORA_KIT_E_IO         the input cannot be read by offset (an _io
 *                         document without seek from the end or tell)
 *   ZORA_KIT_E_WRITE      the write callback failed, or the file cannot be
 *                         written (no file is left behind then)
 *   ZORA_KIT_E_OPEN, ZORA_KIT_E_NOT_EMF  zora_render_open_file's opening
 *
 * A damaged or truncated metafile still gives the picture of what it holds
 * (ZORA_KIT_OK): the result's input_failures say so.
 *
 * Threads, as the kit's (host_kit.h, "Threads"): different documents may be
 * drawn on different threads at the same time, any call of this header on
 * each; one document by one thread at a time. zora_render_version and
 * zora_render_options_init may be called from any thread. The library keeps
 * nothing between drawings but the plugin, loaded once by whichever thread
 * needs it first and never unloaded, and what the font libraries keep for
 * the process (fontconfig's configuration, made once; Pango's font map, one
 * per thread). Two drawings at once must not write one path: the temporary
 * beside it is named by the process alone.
 */
#ifndef ZOREZ_ORA_RENDER_H
#define ZOREZ_ORA_RENDER_H

#include <stddef.h>
#include <stdint.h>

#include "host_kit.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZORA_RENDER_API __attribute__((visibility("default")))
#define ZORA_RENDER_VERSION "1.0.0"

ZORA_RENDER_API const char* zora_render_version(void); /* ZORA_RENDER_VERSION of the library */

/* ---- Options ---------------------------------------------------------------- */
enum zora_render_format {
    ZORA_FORMAT_AUTO = 0, /* zora_render_file only: from the path's extension (.png, .svg, .pdf) */
    ZORA_FORMAT_PNG = 1,
    ZORA_FORMAT_SVG = 2,
    ZORA_FORMAT_PDF = 3
};

enum zora_svg_text {
    ZORA_SVG_TEXT = 0,    /* text runs as <text> elements: searchable, drawn by the viewer's fonts */
    ZORA_SVG_OUTLINES = 1 /* drawn with cairo: text as glyph outlines of the fonts found here */
};

enum zora_render_emfplus { ZORA_EMFPLUS_AUTO = 0, ZORA_EMFPLUS_OFF = 1 };
enum zora_render_area {
    ZORA_AREA_AUTO = 0,  /* the bounds when more than half of them lies outside the frame, else the frame */
    ZORA_AREA_FRAME = 1, /* the header's frame (rclFrame): the picture as its writer framed it */
    ZORA_AREA_BOUNDS = 2 /* the header's bounds (rclBounds): everything the file draws */
};

/* What could not be drawn faithfully, once per kind with how many times,
 * when the picture is done ("the module reported failure N" among them). */
typedef void (*zora_note_fn)(void* user, const char* what, uint32_t count);
/* Notes that are no flaw: which records drew a file with EMF+ (each note
   begins with ZORA_NOTE_DRAWN_FROM: "drawn from the EMF+ records ..." or
   "drawn from the GDI records ..."), and an EMF+ stream that stopped short
   (the GDI records draw from there). */
#define ZORA_NOTE_DRAWN_FROM "drawn from the "
#define ZORA_NOTE_EMFPLUS_DRAWN "drawn from the EMF+ records"
#define ZORA_NOTE_EMFPLUS_DAMAGED "EMF+: the records are damaged: the GDI records draw from there"


typedef struct zora_render_options {
    /* sizeof(zora_render_options) as the caller knows it, set by
       zora_render_options_init: a later library with more fields reads only
       the fields a caller built against an older header has. */
    uint32_t size;
    /* The picture's size. Pixels per inch of the frame's physical size
       (0: 96) times scale (default 1); or width and/or height in pixels
       (0: not given): one alone keeps the proportions, both make that size,
       and both with fit = 1 make the largest picture inside that box that
       keeps the proportions. Every picture is bounded to 16384 pixels a side
       and 64 megapixels (a larger one is made smaller, with a note).
       A PDF page has the frame's physical size in points whatever dpi and
       scale (they set the resolution of what is drawn as pixels); width
       and height are pixels at 96 an inch there (960 wide: 720 points).
       A PNG records its pixels per inch (dpi times scale; 96 with width or
       height). */
    double dpi;
    double scale;
    int32_t width, height;
    int32_t fit;
    /* Painted under the picture: 0xAARRGGBB, default 0xFFFFFFFF (white);
       alpha 0 leaves it transparent (PNG and pixels keep the alpha). */
    uint32_t background;
    /* SVG only: ZORA_SVG_TEXT (the default) or ZORA_SVG_OUTLINES. */
    int32_t svg_text;
    /* zora_render_open_file's answer to the module's option 112, its input
       buffer in KiB (default ZORA_KIT_DEFAULT_BUFFER_KB; -1: unanswered).
       A document opened otherwise has its own (zora_doc_set_option before
       opening). */
    int64_t buffer_kb;
    /* Called with each note when the picture is done; may be NULL. */
    zora_note_fn on_note;
    void* note_user;
    /* What the picture shows, a zora_render_area (default ZORA_AREA_AUTO,
       also for callers whose options end before it). The bounds are in the
       reference device's pixels, so a file whose header gives no device
       size always shows its frame. dpi and scale size the area shown as
       they size the frame. */
    int32_t area;
    /* A file's EMF+ records: ZORA_EMFPLUS_AUTO (the default, also for
       callers whose options end before it) draws them, and the GDI records
       only where EMF+ hands them the drawing; ZORA_EMFPLUS_OFF draws the
       GDI records alone, as the module describes them. */
    int32_t emfplus;
} zora_render_options;

/* The defaults above, and size. Every call takes NULL options as these. */
ZORA_RENDER_API void zora_render_options_init(zora_render_options* options);

/* What a drawing made, when asked for (a result pointer not NULL): set
 * size = sizeof(zora_render_result) before the call; the library fills the
 * fields that fit, with zeros when the call fails before drawing. */
typedef struct zora_render_result {
    uint32_t size;
    int32_t width, height;   /* the picture's pixels (0 when none was made) */
    uint32_t notes;          /* how many kinds of notes (on_note's calls) */
    uint32_t input_failures; /* the module's reports of malformed or truncated input */
    uint32_t other_failures; /* its other failure reports (memory) */
    int32_t area;            /* ZORA_AREA_FRAME or ZORA_AREA_BOUNDS: what the picture shows */
} zora_render_result;

/* ---- Drawing ------------------------------------------------------------------ */
/* Opens a document for drawing: zora_doc_new, the options' buffer_kb
 * answered, zora_doc_open_file. *out is freed with zora_doc_free; it is
 * NULL when the call fails (ZORA_KIT_E_OPEN, ZORA_KIT_E_NOT_EMF, ...). */
ZORA_RENDER_API int zora_render_open_file(zora_kit* kit, const char* path, const zora_render_options* options,
                                          zora_doc** out);

/* The size of the picture the options make of the document, from the
 * graphics header the module sent while opening: without reading the
 * document, so that a pixel buffer can be made first. */
ZORA_RENDER_API int zora_render_size(zora_doc* doc, const zora_render_options* options, int32_t* width,
                                     int32_t* height);

/* Receives the picture's bytes as they are made; returns 0, or non-zero to
 * stop (the drawing then fails with ZORA_KIT_E_WRITE). */
typedef int32_t (*zora_write_fn)(void* user, const void* data, size_t size);

/* Draws the document as ZORA_FORMAT_PNG, _SVG or _PDF into write. When the
 * module fails part way through (its read answers an error), the picture of
 * what it described has been written, and the failure is returned. */
ZORA_RENDER_API int zora_render_write(zora_doc* doc, int format, const zora_render_options* options,
                                      zora_write_fn write, void* user, zora_render_result* result);

/* The same into a file, written whole or not at all: under a temporary
 * name beside it (".NAME.PID.part", created exclusively, no link followed)
 * renamed to the path when the picture is complete. A failure leaves the
 * path as it was and nothing beside it; a link at the path is replaced by
 * the picture, its target left alone. The path is taken as it is ("-" is a file of that name).
 * ZORA_FORMAT_AUTO: the format the path's extension names. */
ZORA_RENDER_API int zora_render_file(zora_doc* doc, int format, const zora_render_options* options,
                                     const char* path, zora_render_result* result);

/* Draws into the caller's buffer: height rows of width pixels (the sizes
 * zora_render_size gives), top row first, each pixel 4 bytes R, G, B, A in
 * that order, 8 bits each, straight (not premultiplied) alpha, the values
 * the PNG would hold. Row y starts at rgba + y * stride (stride 0: width *
 * 4); the buffer holds `size` bytes, at least stride * (height - 1) + width
 * * 4 (ZORA_KIT_E_ARGUMENT otherwise, nothing drawn). Written only when the
 * drawing succeeds. */
ZORA_RENDER_API int zora_render_pixels(zora_doc* doc, const zora_render_options* options, void* rgba,
                                       size_t stride, size_t size, zora_render_result* result);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZOREZ_ORA_RENDER_H */
