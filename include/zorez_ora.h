/* SPDX-License-Identifier: MIT */
/* zorez_ora.h: the binary boundary of the metafile filter module.
 *
 * A host loads zorez_ora.so with dlopen, finds the Vw... entry points by name
 * (or through VwGetRtns), and supplies the host functions below as dynamic
 * symbols of its own process. Everything here has C linkage and fixed-width
 * types so that any host with a C FFI can drive the module. Payload records
 * are little-endian packed sequences of 32-bit fields; the structs below match
 * them byte for byte on the little-endian machines the module is built for.
 * (include/zorez_ora/host_kit.h is a ready-made host that keeps all of the
 * below.)
 *
 * Call order, per document:
 *   1. VwGetRtns(table, ZORA_RTN_TABLE_SLOTS)      the entry table (optional)
 *   2. block = VwAllocProc()                       NULL: no host memory
 *   3. VwLocalUp(io, &stream, block)               stream NULL: no memory
 *      It asks UTGetGlobalOption(ZORA_OPTION_BUFFER_KB) for the size of its
 *      input buffer: have the answer ready before.
 *   4. VwSetSoRtn(id, fn, block) per routine, VwSetUser(u1, u2, block)
 *      TRAP: VwLocalUp resets every routine slot to SODummy. Routines set
 *      before it are silently lost and the host sees nothing; set them
 *      after it.
 *   5. VwStreamOpen(stream, 0, 0, fileInfo, block) ZORA_NOT_EMF, or 0 and
 *      fileInfo (at least ZORA_FILEINFO_MIN_SIZE bytes) filled
 *   6. VwStreamSection(stream, block)              header, palette, first attributes
 *   7. VwStreamRead(stream, block) until the document has finished
 *   8. VwStreamClose(stream, 0, block)             also after a failed open
 *   9. VwLocalDown(stream, &io), VwFreeProc(block)
 *
 * When a document has finished: VwStreamRead returns 0 when it stopped at a
 * break the host asked for (SoSignalBreak(10) answered non-zero), at the end
 * of the data, or after EMR_EOF. The document has ended when the host
 * answered SoSignalBreak(2) non-zero (the default of a host that installs no
 * SoSignalBreak); otherwise read again while the resume offset (the first
 * u32 of VwGetData's 248 bytes) moves: a read that leaves it where the one
 * before did has reached the end of the data. A non-zero result
 * (ZORA_NO_MEMORY) ends the document too. VwGetData / VwSetData copy the
 * state out and back in: reading goes on from a copied state, also an
 * earlier one.
 *
 * HostIo conventions: every entry returns 0 on success and non-zero on
 * failure; read sets *count to the bytes delivered, 0 at the end of the data
 * (not a failure). seek and seek64 take whence 0 (from the start), 1 (from
 * the position), 2 (from the end); seeking before the start fails, past the
 * end is allowed and reads there deliver nothing. tell and tell64 store the
 * position. getInfo is asked one thing: ZORA_IO_INFO_LARGE_OFFSETS (24),
 * answered 0 when seek64 and tell64 may be used (both non-NULL), non-zero
 * otherwise; the module then keeps to seek and tell. close is never called
 * by the module on the host's object.
 */
#ifndef ZOREZ_ORA_H
#define ZOREZ_ORA_H

/* The version of this interface. */
#define ZOREZ_ORA_VERSION_MAJOR 1
#define ZOREZ_ORA_VERSION_MINOR 0
#define ZOREZ_ORA_VERSION_PATCH 0
#define ZOREZ_ORA_VERSION "1.0.0"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define ZORA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZORA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#if defined(ZORA_BUILDING_MODULE)
#define ZORA_EXPORT __attribute__((visibility("default")))
#else
#define ZORA_EXPORT
#endif

/* ---- Sizes the host relies on (VwGetInfo codes 1 and 2) ---------------- */
enum {
    ZORA_RESUME_STATE_SIZE = 248, /* bytes copied by VwGetData / VwSetData */
    ZORA_EMF_STATE_SIZE = 2800,   /* the filter's per-document state */
    ZORA_RTN_TABLE_SLOTS = 36,    /* room VwGetRtns may write into */
    ZORA_FILE_TYPE_ID = 1564      /* identifier in EmfId and VwGetInfo(7) */
};

/* ---- Results ------------------------------------------------------------ */
enum {
    ZORA_OK = 0,
    ZORA_NOT_EMF = 9,       /* VwStreamOpen: not an Enhanced Metafile */
    ZORA_NO_MEMORY = 13,    /* host memory exhausted */
    ZORA_FAIL_INPUT = 9,    /* SoFail: malformed or truncated input */
    ZORA_FAIL_MEMORY = 30,  /* SoFail: no host memory in a record handler */
    ZORA_FAIL_WORKING = 461 /* SoFail: no working buffer; VwStreamRead returns 13 */
};

/* ---- Host functions the module imports ----------------------------------
 * Not defined by the module: undefined dynamic symbols of zorez_ora.so,
 * resolved at load time from the host process. */
uintptr_t SYSNativeAlloc(uint32_t size);
void* SYSNativeLock(uintptr_t handle);
void SYSNativeUnlock(uintptr_t handle);
uintptr_t SYSNativeReAlloc(uintptr_t handle, uint32_t size);
void SYSNativeFree(uintptr_t handle);
int32_t UTGetGlobalOption(uint32_t option, void* answer, uint32_t* size);

enum { ZORA_OPTION_BUFFER_KB = 112 };

/* ---- The host IO object ------------------------------------------------- */
typedef struct HostIo HostIo;
struct HostIo {
    int32_t (*close)(HostIo* self);                                      /* 0 */
    int32_t (*read)(HostIo* self, void* buf, uint32_t size, uint32_t* count); /* 1 */
    void* slot2;                                                         /* 2 */
    int32_t (*seek)(HostIo* self, uint32_t whence, int32_t offset);      /* 3 */
    int32_t (*tell)(HostIo* self, uint32_t* position);                   /* 4 */
    int32_t (*getInfo)(HostIo* self, uint32_t code, uintptr_t value);    /* 5 */
    void* slot6;                                                         /* 6 */
    int32_t (*seek64)(HostIo* self, uint32_t whence, int64_t position);  /* 7 */
    int32_t (*tell64)(HostIo* self, int64_t* position);                  /* 8 */
};
ZORA_STATIC_ASSERT(sizeof(HostIo) == 9 * sizeof(void*), "HostIo has nine slots");

enum { ZORA_IO_INFO_LARGE_OFFSETS = 24 }; /* getInfo code: may seek64/tell64 be used */

/* ---- Exported entry points ---------------------------------------------- */
ZORA_EXPORT void VwGetRtns(void** table, uint16_t count);
ZORA_EXPORT void* VwAllocProc(void);
ZORA_EXPORT void VwFreeProc(void* block);
ZORA_EXPORT void VwLocalUp(HostIo* io, void** streamOut, void* block);
ZORA_EXPORT void VwLocalDown(void* stream, HostIo** ioOut);
ZORA_EXPORT void VwSetUser(void* user1, void* user2, void* block);
ZORA_EXPORT void VwSetSoRtn(uint16_t id, void* routine, void* block);
ZORA_EXPORT int32_t VwGetInfo(void* out, uint16_t code);
ZORA_EXPORT int32_t VwStreamOpen(void* stream, intptr_t unused1, intptr_t unused2, void* fileInfo,
                                 void* block);
ZORA_EXPORT int32_t VwStreamSection(void* stream, void* block);
ZORA_EXPORT int32_t VwStreamRead(void* stream, void* block);
ZORA_EXPORT void VwStreamClose(void* stream, intptr_t unused, void* block);
ZORA_EXPORT void VwGetData(void* buffer, void* block);
ZORA_EXPORT void VwSetData(const void* buffer, void* block);
ZORA_EXPORT int32_t VwDoSpecial(void* stream, uint32_t base, void** result, uint32_t locator,
                                intptr_t unused5, intptr_t unused6, void* block);
ZORA_EXPORT int32_t VwStreamTell(void);
ZORA_EXPORT int32_t VwStreamSeek(void);
ZORA_EXPORT void VwStreamReadRecord(void);
ZORA_EXPORT void VwGetSectionData(void);
ZORA_EXPORT void VwSetSectionData(void);
ZORA_EXPORT void SODummy(void);

ZORA_EXPORT int32_t EmfSpecialClose(void* self);
ZORA_EXPORT int32_t EmfSpecialRead(void* self, void* buf, uint32_t count, uint32_t* delivered);
ZORA_EXPORT int32_t EmfSpecialSeek(void* self, uint32_t whence, int32_t offset);
ZORA_EXPORT int32_t EmfSpecialTell(void* self, uint32_t* position);
ZORA_EXPORT int32_t EmfSpecialGetInfo(void* self, uint32_t code, uintptr_t value);

ZORA_EXPORT extern const unsigned char EmfId[36];
ZORA_EXPORT extern const char* const version;

/* Slots of the entry table that VwGetRtns fills. */
enum {
    ZORA_RTN_STREAM_OPEN = 0,
    ZORA_RTN_STREAM_SECTION = 1,
    ZORA_RTN_STREAM_READ = 2,
    ZORA_RTN_STREAM_TELL = 3,
    ZORA_RTN_STREAM_SEEK = 4,
    ZORA_RTN_GET_INFO = 5,
    ZORA_RTN_GET_DATA = 6,
    ZORA_RTN_SET_DATA = 7,
    ZORA_RTN_LOCAL_UP = 8,
    ZORA_RTN_LOCAL_DOWN = 9,
    ZORA_RTN_ALLOC_PROC = 10,
    ZORA_RTN_FREE_PROC = 11,
    ZORA_RTN_SET_USER = 12,
    ZORA_RTN_SET_SO_RTN = 13,
    ZORA_RTN_STREAM_CLOSE = 14,
    ZORA_RTN_STREAM_READ_RECORD = 17,
    ZORA_RTN_DO_SPECIAL = 18
};

/* ---- Output routines ------------------------------------------------------
 * Each receives the block's user words 1 and 2 as its last two arguments. */
enum RoutineId {
#define ZORA_ROUTINE(id, name) ZORA_ID_##name = id,
#include "zorez_ora/routines.def"
#undef ZORA_ROUTINE
    ZORA_ROUTINE_ID_MAX = 148
};

typedef void (*SoEmitCharFn)(uint32_t code, void* u1, void* u2);
typedef void (*SoEmitSpecialFn)(uint32_t code, void* u1, void* u2);
typedef int32_t (*SoSignalBreakFn)(int32_t code, int32_t zero, void* u1, void* u2);
typedef void (*SoDeclareSectionFn)(int32_t a, int32_t b, int32_t c, void* u1, void* u2);
typedef void (*SoFailFn)(int32_t code, void* u1, void* u2);
typedef void (*SoPaletteBeginFn)(void* u1, void* u2);
typedef void (*SoPaletteColorFn)(int32_t r, int32_t g, int32_t b, void* u1, void* u2);
typedef void (*SoPaletteEndFn)(void* u1, void* u2);
typedef void (*SoFontFaceFn)(uint32_t family, const char* face, void* u1, void* u2);
typedef void (*SoGraphicsHeaderFn)(const void* header48, void* u1, void* u2);
typedef void (*SoDrawFn)(uint32_t code, uint32_t size, const void* payload, void* u1, void* u2);
typedef void (*SoAttrFn)(uint32_t code, uint32_t size, const void* payload, void* u1, void* u2);
typedef void (*SoImageInfoFn)(const void* record1208, void* u1, void* u2);
typedef void (*SoImageHeaderFn)(const void* header196, void* u1, void* u2);
typedef void (*SoObjectBeginFn)(uint32_t kind, uint32_t index, uint32_t zero, void* u1, void* u2);
typedef void (*SoObjectEndFn)(uint32_t kind, uint32_t index, void* u1, void* u2);
typedef void (*SoPlaceObjectFn)(uint32_t zero, uint32_t index, const void* placement188, void* u1,
                                void* u2);
typedef void (*SoCharSetFn)(uint32_t id, void* u1, void* u2);
typedef void (*SoMonoPatternFn)(uint32_t a, uint32_t b, uint32_t c, const void* pattern40,
                                uint32_t* idOut, void* u1, void* u2);
typedef void (*SoGradientBeginFn)(uint32_t code, const void* header20, uint32_t* idOut, void* u1,
                                  void* u2);
typedef void (*SoImagePrepareFn)(void* block36, void* u1, void* u2);
typedef void (*SoPropertyFn)(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3, void* u1,
                             void* u2);
typedef void (*SoCharAttrFn)(uint32_t code, uint32_t value, uint32_t flag, uint32_t zero, void* u1,
                             void* u2);
typedef void (*SoSpecialRefFn)(uint32_t code, uint32_t base, uint32_t locator, void* u1, void* u2);
typedef void (*SoSpecialRefEndFn)(void* u1, void* u2);

/* Codes of SoSignalBreak and SoEmitSpecial. */
enum {
    ZORA_BREAK_EOF = 2,     /* after EMR_EOF: a non-zero answer ends the document */
    ZORA_BREAK_RECORD = 10, /* after a record that offers a break */
    ZORA_SPECIAL_TAB = 1,
    ZORA_SPECIAL_LINE_BREAK = 5,
    ZORA_SPECIAL_END_OF_TEXT = 14
};

/* ---- Drawing command set ------------------------------------------------ */
enum DrawCode {
#define ZORA_DRAW(code, name, size) name = code,
#define ZORA_ATTR(code, name, size) name = code,
/* 791 is both GC_MOVE_TO and GA_CURRENT_POSITION; C enums allow equal values. */
#include "zorez_ora/commands.def"
#undef ZORA_DRAW
#undef ZORA_ATTR
    ZORA_DRAW_CODE_END_ = 0
};

enum {
    /* figure kinds of GC_POLY_BEGIN */
    ZORA_FIGURE_POLYLINE = 1,
    ZORA_FIGURE_POLYGON = 2,
    ZORA_FIGURE_BEZIER = 3,
    ZORA_FIGURE_POLYLINE_FROM_CP = 7,
    ZORA_FIGURE_BEZIER_FROM_CP = 9,
    /* GC_PATH_DRAW modes */
    ZORA_PATH_STROKE = 1,
    ZORA_PATH_FILL = 2,
    ZORA_PATH_STROKE_AND_FILL = 3,
    /* at most this many points travel in one GC_POLY_POINTS */
    ZORA_POINTS_PER_RUN = 128
};

typedef struct ZoraPoint {
    int32_t x, y;
} ZoraPoint;

typedef struct ZoraBox {
    int32_t left, top, right, bottom;
} ZoraBox;

/* Payload of GA_PEN. Styles: 0 solid, 1 dash, 2 dot, 3 dash-dot,
 * 4 dash-dot-dot, 5 null, 6 inside frame. */
typedef struct PenRecord {
    uint32_t style;
    int32_t widthX;
    int32_t widthY;
    uint32_t color;
} PenRecord;

/* Payload of GA_BRUSH. Styles: 0 solid, 1 hollow, 2 hatched,
 * 3 monochrome pattern, 8 image pattern. */
typedef struct BrushRecord {
    uint32_t style;
    uint32_t color;
    uint32_t hatch; /* hatch, pattern id or image index, by style */
} BrushRecord;

/* The 16-byte form of GA_BRUSH sent by gradient fills. */
typedef struct GradientBrushRecord {
    uint32_t style; /* 6 gradient, or 0 solid */
    uint32_t color;
    uint32_t gradientId; /* 0xFFFFFFFF when no gradient is defined */
    uint32_t zero;
} GradientBrushRecord;

/* Payload of GC_PATH_BEGIN. */
typedef struct PathHeader {
    uint32_t size; /* 24 */
    ZoraBox bounds;
    uint32_t zero;
} PathHeader;

/* One transform block of GC_TRANSFORM: flags 1 alone mean identity; otherwise
 * 0x04/0x08 translation x/y, 0x10/0x20 scale x/y, 0x40/0x80 first/second cross
 * coefficient. Fractions are FracPairs: signed 16-bit numerator in the high
 * half, 16-bit denominator in the low half; a field whose flag is clear takes
 * its identity value (scale 1, cross 0, translation 0).
 *
 * A host maps a point (x, y) through a block as
 *     x' = (x - ox) * sx + (y - oy) * c1 + ox + tx
 *     y' = (x - ox) * c2 + (y - oy) * sy + oy + ty
 * with (ox, oy) the origin, (tx, ty) the translation, sx and sy the scales,
 * c1 the first cross coefficient (the metafile's eM21) and c2 the second
 * (eM12). GC_TRANSFORM carries the world block first and the mapping block
 * second: a point goes through the world block, then the mapping block. */
typedef struct XformBlock {
    uint32_t flags;
    int32_t originX, originY;
    int32_t translateX, translateY;
    uint32_t scaleX, scaleY;
    uint32_t cross1, cross2;
    uint32_t reserved;
} XformBlock;

/* Payload of GC_TEXT_POSITION. */
typedef struct TextPosition {
    ZoraPoint point;
    uint32_t align;
    uint32_t count;
} TextPosition;

/* Payload of GC_TEXT_ROTATION. */
typedef struct TextRotation {
    ZoraBox box;
    uint32_t variant; /* 20 or 36 */
    int32_t width;
    int32_t orientation;
    ZoraPoint point;
    uint8_t zero[20];
} TextRotation;

/* The record of SoGraphicsHeader. */
typedef struct GraphicsHeader {
    uint32_t size; /* 48 */
    int32_t frameLeft, frameTop, frameRight, frameBottom;
    uint32_t resolutionX, resolutionY; /* pixels per inch, 0 when unknown */
    uint32_t one;                      /* 1 */
    uint32_t white;                    /* 0x00FFFFFF */
    uint8_t zero[12];
} GraphicsHeader;

/* Values of GA_CLIP_MODE. */
enum {
    ZORA_CLIP_OFF = 0,
    ZORA_CLIP_PATH = 1,
    ZORA_CLIP_AND = 0x11,
    ZORA_CLIP_OR = 0x12,
    ZORA_CLIP_XOR = 0x13,
    ZORA_CLIP_DIFF = 0x14
};

ZORA_STATIC_ASSERT(sizeof(PenRecord) == 16, "GA_PEN payload");
ZORA_STATIC_ASSERT(sizeof(BrushRecord) == 12, "GA_BRUSH payload");
ZORA_STATIC_ASSERT(sizeof(GradientBrushRecord) == 16, "gradient GA_BRUSH payload");
ZORA_STATIC_ASSERT(sizeof(PathHeader) == 24, "GC_PATH_BEGIN payload");
ZORA_STATIC_ASSERT(offsetof(PathHeader, bounds) == 4, "path bounds");
ZORA_STATIC_ASSERT(offsetof(PathHeader, zero) == 20, "path header tail");
ZORA_STATIC_ASSERT(sizeof(XformBlock) == 40, "transform block");
ZORA_STATIC_ASSERT(offsetof(XformBlock, translateX) == 12, "translation");
ZORA_STATIC_ASSERT(offsetof(XformBlock, scaleX) == 20, "scale");
ZORA_STATIC_ASSERT(offsetof(XformBlock, cross1) == 28, "cross");
ZORA_STATIC_ASSERT(offsetof(XformBlock, reserved) == 36, "reserved");
ZORA_STATIC_ASSERT(sizeof(TextPosition) == 16, "GC_TEXT_POSITION payload");
ZORA_STATIC_ASSERT(sizeof(TextRotation) == 56, "GC_TEXT_ROTATION payload");
ZORA_STATIC_ASSERT(offsetof(TextRotation, variant) == 16, "rotation variant");
ZORA_STATIC_ASSERT(offsetof(TextRotation, point) == 28, "rotation point");
ZORA_STATIC_ASSERT(sizeof(GraphicsHeader) == 48, "graphics header");
ZORA_STATIC_ASSERT(offsetof(GraphicsHeader, resolutionX) == 20, "resolution");
ZORA_STATIC_ASSERT(offsetof(GraphicsHeader, one) == 28, "header constant");
ZORA_STATIC_ASSERT(offsetof(GraphicsHeader, zero) == 36, "header tail");

/* FileInfo fields written by VwStreamOpen. */
enum {
    ZORA_FILEINFO_KIND_OFFSET = 0,    /* u32 6 */
    ZORA_FILEINFO_VERSION_OFFSET = 4, /* u32 0x00030100 */
    ZORA_FILEINFO_NAME_OFFSET = 24,   /* "Enhanced Windows Metafile" and a NUL */
    ZORA_FILEINFO_MIN_SIZE = 50
};

#include "zorez_ora/types.h"

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZOREZ_ORA_H */
