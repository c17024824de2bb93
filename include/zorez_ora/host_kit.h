/* SPDX-License-Identifier: MIT */
/* host_kit.h: libzora_host, a ready-made host for zorez_ora.so.
 *
 * The module cannot run on its own: it imports six host functions (memory
 * handles and the option store) from the process that loads it, and must be
 * driven through its entry points in one order with a few traps on the way
 * (see zorez_ora.h). This library supplies the host functions, loads the
 * module, and drives each document in the right order, calling back
 * into the caller for every output routine the module calls.
 *
 * Made for foreign-function interfaces: only plain C types, opaque handles,
 * no varargs, no struct passed or returned by value, every callback taking a
 * caller's `void* user` first. Python ctypes, cffi, Rust or Go need no C of
 * their own.
 *
 * The order of a host's calls:
 *
 *     zora_kit* kit;   zora_kit_load(NULL, &kit);         (or a path)
 *     zora_doc* doc;   zora_doc_new(kit, &doc);
 *     zora_doc_on_all(doc, my_callback, my_data);         (or zora_doc_on)
 *     zora_doc_open_file(doc, "picture.emf");             (or _memory, _io)
 *     zora_doc_read_all(doc);                             (or zora_doc_step)
 *     zora_doc_free(doc);
 *     zora_kit_free(kit);
 *
 * Every function returning int returns a zora_result; zora_strerror names it
 * and zora_last_message() gives the detail of the last failure in this thread
 * (the dlerror text, the file's errno text, the module's answer). No C++
 * exception leaves the library: when the kit's own work finds no memory, the
 * call returns ZORA_KIT_E_NO_MEMORY (a function returning no result does
 * nothing more, one returning a string gives "").
 *
 * Threads. Documents are independent: different documents may be driven on
 * different threads at the same time, whichever kits they belong to, with
 * any call of this header (and of render.h) on each; one document is driven
 * by one thread at a time (the caller orders the calls on one document, its
 * images and its callbacks, e.g. by a lock of its own). A kit may be shared
 * by all threads: zora_doc_new on it is safe from any thread, and the kit is
 * freed when no thread uses it or its documents any more. The calls that
 * take no document (zora_strerror, zora_last_message, zora_kit_version,
 * zora_routine_name, zora_state_size, the process totals of "Host memory")
 * may be called from any thread at any time. The module keeps every
 * document's state in host memory: each document has host memory and an
 * option store of its own, and the kit makes them the current ones of the
 * thread around every call it makes into the module, so the module's host
 * functions, which name no document, serve the document being driven.
 * Callbacks run on the thread that made the call that runs them; "Inside
 * callbacks" below is about the calls of that thread.
 *
 * Handles. A zora_kit*, zora_doc* or zora_image* is an opaque number, never
 * a pointer to dereference. Once its object is freed (or, for an image, its
 * document closed) every call on it returns ZORA_KIT_E_ORDER with "the
 * document was freed" (the kit's, the image's) in zora_last_message, a free
 * or close of it does nothing, and a new object does not take its number
 * (short of 2^30 objects made and freed in one slot of the kit's tables).
 *
 * Inside callbacks. While the kit runs one of the caller's functions (an
 * output routine callback, a step callback, a read, seek or tell given to
 * zora_doc_open_io, a zora_text item callback), the calls that would enter
 * the module again or free what is running are refused, on any document:
 * zora_doc_open_file/_memory/_io, zora_doc_step, zora_doc_read_all,
 * zora_doc_read_all_to, zora_text, zora_doc_set_state and zora_doc_close
 * return ZORA_KIT_E_ORDER ("... is refused inside a callback"), and
 * zora_doc_free and zora_kit_free do nothing but set that message. Nothing
 * is deferred: the document reads on as if the call had not been made, and
 * is closed or freed by a call after the one that is running has returned.
 * Allowed inside: zora_doc_read_at, zora_doc_input_size,
 * zora_doc_graphics_header, zora_image_open/_read/_close (an image is read
 * inside the SoPlaceObject that places it), zora_doc_get_state,
 * zora_doc_resume_offset, zora_doc_finished, zora_doc_module_result,
 * zora_doc_set_option, zora_doc_on/_on_all/_on_step, zora_doc_new, and the
 * calls that ask the kit about itself.
 */
#ifndef ZOREZ_ORA_HOST_KIT_H
#define ZOREZ_ORA_HOST_KIT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZORA_KIT_API __attribute__((visibility("default")))
#define ZORA_KIT_VERSION "1.0.0"

/* ---- Results --------------------------------------------------------------- */
enum zora_result {
    ZORA_KIT_OK = 0,
    ZORA_KIT_E_ARGUMENT = 1,    /* a NULL handle or pointer, a size too small */
    ZORA_KIT_E_MODULE = 2,      /* the module cannot be loaded or lacks an entry point */
    ZORA_KIT_E_OPEN = 3,        /* the input cannot be opened */
    ZORA_KIT_E_NOT_EMF = 4,     /* the module says the input is not an Enhanced Metafile */
    ZORA_KIT_E_NO_MEMORY = 5,   /* host memory exhausted: the module's handles, or the kit's own */
    ZORA_KIT_E_ORDER = 6,       /* the call does not fit the document's stage, names a freed
                                   kit, document or image, or is refused inside a callback */
    ZORA_KIT_E_MODULE_FAIL = 7, /* the module answered an open or read with another error */
    ZORA_KIT_E_IMAGE = 8,       /* the module declined to open an image */
    ZORA_KIT_E_IO = 9,          /* the caller's IO callbacks (zora_doc_open_io) failed */
    ZORA_KIT_E_UNFINISHED = 10, /* zora_doc_read_all made ZORA_OPT_MAX_READS reads and the document
                                   has not finished: call it again to read on */
    ZORA_KIT_E_WRITE = 11       /* an output could not be written (libzora_render: a write
                                   callback refused the bytes, a file could not be made) */
};

ZORA_KIT_API const char* zora_strerror(int result);
/* The detail of the last failed call of this thread ("" when none). */
ZORA_KIT_API const char* zora_last_message(void);
ZORA_KIT_API const char* zora_kit_version(void); /* ZORA_KIT_VERSION of the library */

/* ---- The module ------------------------------------------------------------ */
typedef struct zora_kit zora_kit;

/* Loads zorez_ora.so (RTLD_NOW, after making this library's host functions
 * global so the module resolves against them, whatever mode the caller
 * loaded the kit with). path NULL: $ZOREZ_ORA_MODULE, else the module
 * installed beside this library (zorez_ora/zorez_ora.so). */
ZORA_KIT_API int zora_kit_load(const char* path, zora_kit** out);
/* Frees the kit's documents that are still alive (as zora_doc_free does,
 * their images with them), then unloads the module. Does nothing inside a
 * callback. */
ZORA_KIT_API void zora_kit_free(zora_kit* kit);
ZORA_KIT_API const char* zora_kit_module_path(const zora_kit* kit);
/* The module's `version` string and its 36-byte identification (EmfId). */
ZORA_KIT_API const char* zora_kit_module_version(const zora_kit* kit);
ZORA_KIT_API const unsigned char* zora_kit_module_id(const zora_kit* kit);

/* ---- One document ---------------------------------------------------------- */
typedef struct zora_doc zora_doc;

ZORA_KIT_API int zora_doc_new(zora_kit* kit, zora_doc** out);
/* Closes the document if it is open (its images with it), then frees it.
 * Does nothing inside a callback. */
ZORA_KIT_API void zora_doc_free(zora_doc* doc);

/* Settings, before the document is opened. */
/* The module reads its input in buffers of the size option 112 answers: a
   host whose reads go through IO calls pays per call, so the kit answers
   this many KiB unless told otherwise. */
#define ZORA_KIT_DEFAULT_BUFFER_KB 64
enum zora_doc_option {
    ZORA_OPT_BUFFER_KB = 1,    /* answer option 112 with this many KiB (default ZORA_KIT_DEFAULT_BUFFER_KB);
                                  -1: the query fails and the module keeps its own buffer */
    ZORA_OPT_LARGE_IO = 2,     /* 1: offer 64-bit seek and tell (default); 0: withhold them */
    ZORA_OPT_BREAK_ANSWER = 3, /* answer to SoSignalBreak(10) in zora_doc_read_all (default 0) */
    ZORA_OPT_EOF_ANSWER = 4,   /* answer to SoSignalBreak(2) (default 1: the document ends) */
    ZORA_OPT_MAX_READS = 5,    /* zora_doc_read_all stops after this many reads, with ZORA_KIT_E_UNFINISHED
                                  when the document has not finished (default 1000000) */
    ZORA_OPT_EMFPLUS = 6       /* zora_text: 1 reads the strings of a file's EMF+ records, and of its GDI
                                  records only where EMF+ hands them the drawing (default); 0: the GDI
                                  records' text, as the module sends it */
};
ZORA_KIT_API int zora_doc_set_option(zora_doc* doc, int option, int64_t value);

/* The uniform form of one output routine call: the routine id (the
 * ZORA_ID_... values of zorez_ora.h), its integer arguments in order (at most
 * four; user words and idOut pointers left out), and the bytes it points to:
 * the SoDraw/SoAttr payload, the fixed record of SoGraphicsHeader (48),
 * SoImageInfo (1208), SoImageHeader (196), SoPlaceObject (188), SoMonoPattern
 * (40), SoGradientBegin (20), SoImagePrepare (36), or SoFontFace's name
 * without its NUL; bytes NULL and nbytes 0 for the others. The pointers are
 * valid during the call only.
 *
 * The return value gives SoMonoPattern and SoGradientBegin the id to store
 * (0: the kit numbers them 1, 2, 3, ... per document, one count each) and is
 * ignored for every other routine; the kit answers SoSignalBreak itself (see
 * the options and zora_doc_step). */
typedef int32_t (*zora_call_fn)(void* user, uint32_t routine, const int32_t* ints, uint32_t nints,
                                const uint8_t* bytes, uint32_t nbytes);
/* One callback for one routine id, or for every routine that has none of its
 * own. NULL removes it. May be called before or after opening. */
ZORA_KIT_API int zora_doc_on(zora_doc* doc, uint32_t routine, zora_call_fn fn, void* user);
ZORA_KIT_API int zora_doc_on_all(zora_doc* doc, zora_call_fn fn, void* user);

/* The host's own steps, as they happen: ZORA_STEP_OPEN / SECTION with the
 * entry's result, ZORA_STEP_READ with VwStreamRead's result and the resume
 * offset after it, ZORA_STEP_CLOSE. */
enum zora_step { ZORA_STEP_OPEN = 1, ZORA_STEP_SECTION = 2, ZORA_STEP_READ = 3, ZORA_STEP_CLOSE = 4 };
typedef void (*zora_step_fn)(void* user, uint32_t step, int32_t result, uint32_t resume);
ZORA_KIT_API int zora_doc_on_step(zora_doc* doc, zora_step_fn fn, void* user);

/* Opening: makes the module's block and stream over the input, installs the
 * routines, then calls VwStreamOpen and VwStreamSection. Returns
 * ZORA_KIT_E_NOT_EMF for a file that is not a metafile. A document is opened
 * once. */
ZORA_KIT_API int zora_doc_open_file(zora_doc* doc, const char* path);
/* The bytes are copied: the caller may free them at once. */
ZORA_KIT_API int zora_doc_open_memory(zora_doc* doc, const void* bytes, size_t size);
/* The caller's IO. read returns 0 and *count (0 at the end) or non-zero on
 * failure; seek moves to offset from whence (0 start, 1 current, 2 end) and
 * returns 0 or non-zero; tell returns the position or -1, and may be NULL,
 * then the kit follows the position itself and a seek from the end fails.
 * One of them failing while the module opens or reads the document makes
 * that call (the open, zora_doc_step, zora_doc_read_all, zora_image_read)
 * return ZORA_KIT_E_IO, naming the function, where the module alone would
 * see data that is no metafile or ends early. The functions run as the
 * caller's code: see "Inside callbacks" above. */
typedef int32_t (*zora_read_fn)(void* user, void* buf, uint32_t size, uint32_t* count);
typedef int32_t (*zora_seek_fn)(void* user, int64_t offset, int32_t whence);
typedef int64_t (*zora_tell_fn)(void* user);
ZORA_KIT_API int zora_doc_open_io(zora_doc* doc, zora_read_fn read, zora_seek_fn seek,
                                  zora_tell_fn tell, void* user);

/* Reading: VwStreamRead until the document has finished (ZORA_KIT_OK), a
 * read fails, or ZORA_OPT_MAX_READS reads have left it unfinished
 * (ZORA_KIT_E_UNFINISHED). */
ZORA_KIT_API int zora_doc_read_all(zora_doc* doc);
/* One VwStreamRead that hands control back after `breaks` record breaks
 * (0: none, read on to the end of the data or of the document). *finished
 * (may be NULL) tells whether the document has finished. */
ZORA_KIT_API int zora_doc_step(zora_doc* doc, uint32_t breaks, int* finished);
/* A document has finished when SoSignalBreak(2) was answered non-zero, a
 * read failed, or a read left the resume offset where the one before did. */
ZORA_KIT_API int zora_doc_finished(const zora_doc* doc);
ZORA_KIT_API uint32_t zora_doc_resume_offset(const zora_doc* doc);
/* What the module's last answering entry (VwStreamOpen or VwStreamSection
 * while opening, VwStreamRead, VwDoSpecial) returned: its own result code. */
ZORA_KIT_API int32_t zora_doc_module_result(const zora_doc* doc);

/* The resumable state (ZORA_RESUME_STATE_SIZE, 248 bytes): copy it out after
 * a step and back in to read again from that point. Setting a state makes
 * the document unfinished again. */
ZORA_KIT_API size_t zora_state_size(void);
ZORA_KIT_API int zora_doc_get_state(zora_doc* doc, void* buffer, size_t size);
ZORA_KIT_API int zora_doc_set_state(zora_doc* doc, const void* buffer, size_t size);

/* Ends the document: its images closed, VwStreamClose, the stream and the
 * block given back. zora_doc_free does it too. ZORA_KIT_E_ORDER inside a
 * callback. */
ZORA_KIT_API int zora_doc_close(zora_doc* doc);

/* ---- Images ---------------------------------------------------------------- */
/* An image announced by SoSpecialRef(256, base, locator) is opened with those
 * two numbers, while the document is open (also inside a callback). Its bytes
 * are the packed bitmap: info block, then bits. It is read through the
 * document's stream: closing or freeing the document closes the image, and
 * its handle is refused after (ZORA_KIT_E_ORDER). */
typedef struct zora_image zora_image;
ZORA_KIT_API int zora_image_open(zora_doc* doc, uint32_t base, uint32_t locator, zora_image** out);
/* Reads up to size bytes; *count 0 at the end. */
ZORA_KIT_API int zora_image_read(zora_image* image, void* buf, uint32_t size, uint32_t* count);
ZORA_KIT_API void zora_image_close(zora_image* image);

/* The name of an output routine ("SoDraw", ...), "" for an id the module
 * never calls. */
ZORA_KIT_API const char* zora_routine_name(uint32_t routine);

/* ---- Text ------------------------------------------------------------------ */
/* The text of a document, as it is drawn: first every run (one text record's
 * characters, in drawing order), then every line in reading order (runs on
 * one baseline joined left to right, a space where the gap between them is
 * wider than a third of the font's height; lines top to bottom, turned runs'
 * lines after the horizontal ones). Positions are pixels of the rendered
 * picture at `dpi` (0: 96), x right and y down, the frame of emfhost render.
 * The strings are valid during the call only. */
enum zora_text_kind { ZORA_TEXT_RUN = 1, ZORA_TEXT_LINE = 2 };
typedef struct zora_text_item {
    uint32_t kind;     /* ZORA_TEXT_RUN or ZORA_TEXT_LINE */
    uint32_t index;    /* the run's or the line's number, from 0 */
    uint32_t line;     /* a run's line (UINT32_MAX: in none, it is blank); a line's index */
    uint32_t record;   /* the record that drew the run (a line: its first run), from 1; 0 unknown */
    const char* text;  /* UTF-8, NUL-terminated; control characters other than tab left out */
    double x, y;       /* where the baseline starts */
    double angle;      /* the baseline's direction, degrees counterclockwise on the picture */
    double width;      /* along the baseline */
    int32_t measured;  /* 1: width is the sum of the record's spacing array; 0: estimated */
    double height;     /* the font's height (a line: its largest) */
    const char* face;  /* the font's face name (a line: its first run's) */
    int32_t weight;    /* 400 or 700 (bold) */
    int32_t italic;    /* 0 or 1 */
    uint32_t color;    /* 0xRRGGBB */
} zora_text_item;
/* Returns 0 to go on, non-zero to stop (zora_text then returns
 * ZORA_KIT_E_ARGUMENT with "stopped by the callback"). */
typedef int32_t (*zora_text_fn)(void* user, const zora_text_item* item);
/* Reads an opened, unread document to its end and reports its text. The
 * document's own callbacks are not called meanwhile. Record numbers are
 * known for documents opened from a file or from memory (0 for _io).
 * Refused inside a callback; fn is a callback itself. Documents' texts may
 * be read on different threads at once (the text core keeps nothing between
 * calls, and each call converts code pages with converters of its own). */
ZORA_KIT_API int zora_text(zora_doc* doc, double dpi, zora_text_fn fn, void* user);

/* ---- Host memory ----------------------------------------------------------- */
/* Of the whole process: the handles the module holds now in all documents,
 * and those its freed documents never gave back (freeing a document frees
 * them, and they are still counted here); host memory misuse seen (a double
 * free, an unlock without a lock, ...): count and each line, the lines of
 * freed documents first, then those of the living ones in the order they
 * were made. A line stays valid for the rest of the process. Any thread. */
ZORA_KIT_API uint32_t zora_host_live_handles(void);
ZORA_KIT_API uint32_t zora_host_misuse_count(void);
ZORA_KIT_API const char* zora_host_misuse(uint32_t index);
/* Of one document: its handles live now (after zora_doc_close: those the
 * module never gave back), its misuse count and each line ("" past the end,
 * valid until the document is freed). 0 and "" for a freed document. */
ZORA_KIT_API uint32_t zora_doc_live_handles(const zora_doc* doc);
ZORA_KIT_API uint32_t zora_doc_misuse_count(const zora_doc* doc);
ZORA_KIT_API const char* zora_doc_misuse(const zora_doc* doc, uint32_t index);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Access for libraries built on the kit ---------------------------------- */
/* What a library that draws or reads a document (libzora_render,
 * include/zorez_ora/render.h) needs beyond the output routine calls. */
#ifdef __cplusplus
extern "C" {
#endif

/* Copies up to n bytes of the input from `offset` into buf without moving
 * the position the module reads from (also inside a callback); *got is the
 * number copied, fewer than n at the end of the input. An image pattern
 * brush is read this way, by its offset in the file. Documents opened with
 * _io are read through their seek and read functions and put back where
 * they were (ZORA_KIT_E_IO when that fails). */
ZORA_KIT_API int zora_doc_read_at(zora_doc* doc, uint64_t offset, void* buf, size_t n, size_t* got);
/* The input's size in bytes (for _io: needs seek from the end and tell). */
ZORA_KIT_API int zora_doc_input_size(zora_doc* doc, uint64_t* size);
/* The 48-byte record of SoGraphicsHeader the module sent while opening
 * (size at least 48). */
ZORA_KIT_API int zora_doc_graphics_header(const zora_doc* doc, void* out, size_t size);
/* Reads an opened, unread document to its end with every output routine
 * call going to fn alone, from the start of its section: the module's
 * section start is sent again, so that fn sees the graphics header and the
 * starting device context that went by while opening. The document's own
 * callbacks (zora_doc_on, _on_all, _on_step) step aside meanwhile and come
 * back after. ZORA_KIT_E_ORDER for a document already read or stepped, and
 * inside a callback. */
ZORA_KIT_API int zora_doc_read_all_to(zora_doc* doc, zora_call_fn fn, void* user);
/* Sets this thread's zora_last_message (NULL: "") and returns result: a
 * library on the kit reports its failures as the kit's results. */
ZORA_KIT_API int zora_kit_fail(int result, const char* message);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZOREZ_ORA_HOST_KIT_H */
