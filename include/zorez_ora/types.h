/* SPDX-License-Identifier: MIT */
/* zorez_ora/types.h: the entry points as function-pointer types, the fixed
 * records of the image and transform routines, and the named values of the
 * output routines' arguments (SoCharAttr, SoProperty, GA_BRUSH styles,
 * SoFontFace families, image flags, gradient angles). Part of zorez_ora.h,
 * which defines HostIo and the other payloads and includes this file at its
 * end; included first, it brings zorez_ora.h in. */
#ifndef ZOREZ_ORA_TYPES_H
#define ZOREZ_ORA_TYPES_H

#include "zorez_ora.h"  /* beside this file when installed, on the include path in the tree */

/* ---- Entry points, for hosts that resolve them with dlsym ----------------- */
typedef void (*VwGetRtnsFn)(void** table, uint16_t count);
typedef void* (*VwAllocProcFn)(void);
typedef void (*VwFreeProcFn)(void* block);
typedef void (*VwLocalUpFn)(HostIo* io, void** streamOut, void* block);
typedef void (*VwLocalDownFn)(void* stream, HostIo** ioOut);
typedef void (*VwSetUserFn)(void* user1, void* user2, void* block);
typedef void (*VwSetSoRtnFn)(uint16_t id, void* routine, void* block);
typedef int32_t (*VwGetInfoFn)(void* out, uint16_t code);
typedef int32_t (*VwStreamOpenFn)(void* stream, intptr_t unused1, intptr_t unused2, void* fileInfo,
                                  void* block);
typedef int32_t (*VwStreamSectionFn)(void* stream, void* block);
typedef int32_t (*VwStreamReadFn)(void* stream, void* block);
typedef void (*VwStreamCloseFn)(void* stream, intptr_t unused, void* block);
typedef void (*VwGetDataFn)(void* buffer, void* block);
typedef void (*VwSetDataFn)(const void* buffer, void* block);
typedef int32_t (*VwDoSpecialFn)(void* stream, uint32_t base, void** result, uint32_t locator,
                                 intptr_t unused5, intptr_t unused6, void* block);
typedef int32_t (*VwStreamTellFn)(void);
typedef int32_t (*VwStreamSeekFn)(void);
typedef void (*VwStreamReadRecordFn)(void);
typedef void (*VwGetSectionDataFn)(void);
typedef void (*VwSetSectionDataFn)(void);
typedef void (*SODummyFn)(void);
typedef int32_t (*EmfSpecialCloseFn)(void* self);
typedef int32_t (*EmfSpecialReadFn)(void* self, void* buf, uint32_t count, uint32_t* delivered);
typedef int32_t (*EmfSpecialSeekFn)(void* self, uint32_t whence, int32_t offset);
typedef int32_t (*EmfSpecialTellFn)(void* self, uint32_t* position);
typedef int32_t (*EmfSpecialGetInfoFn)(void* self, uint32_t code, uintptr_t value);

/* ---- Payload of GC_TRANSFORM ---------------------------------------------- *
 * count 1 (44 bytes: the mapping block alone) or 2 (84 bytes: the world
 * block, then the mapping block). */
typedef struct ZoraTransform {
    uint32_t count;
    XformBlock blocks[2];
} ZoraTransform;
ZORA_STATIC_ASSERT(sizeof(ZoraTransform) == 84, "GC_TRANSFORM payload with two blocks");
ZORA_STATIC_ASSERT(offsetof(ZoraTransform, blocks) == 4, "transform blocks");

/* ---- SoImagePrepare: the 36-byte block the host may fill in --------------- *
 * Sent before SoSpecialRef; the module sends the same bytes again at offset
 * 160 of the image header. All zero but the last word, 0xFFFFFFFF. */
typedef struct ZoraImagePrepare {
    uint32_t words[8];
    uint32_t last; /* 0xFFFFFFFF */
} ZoraImagePrepare;
ZORA_STATIC_ASSERT(sizeof(ZoraImagePrepare) == 36, "SoImagePrepare block");

/* ---- SoImageHeader: the 196-byte header of an image object ---------------- */
typedef struct ZoraImageHeader {
    uint32_t size;                       /* 196 */
    uint32_t flags;                      /* 0x200 mirror vertically, 0x400 horizontally */
    uint32_t one8;                       /* 1 */
    uint32_t zero12;
    uint32_t format;                     /* 5009 */
    uint32_t height, width;              /* |biHeight|, |biWidth| of the bitmap */
    uint32_t zero28[2];
    int32_t srcY, srcX;                  /* the source rectangle, when it has an area */
    int32_t srcBottom;                   /* biHeight + ySrc - cySrc */
    uint32_t srcRight;                   /* |biWidth - (xSrc + cxSrc)| */
    uint32_t destHeight, destWidth;      /* of the destination, in logical units */
    uint32_t zero60[2];
    uint32_t one68, zero72[4], one88, zero92[4], one108, zero112[4], one128, zero132[2];
    uint32_t two140;                     /* 2 */
    uint32_t zero144[4];
    ZoraImagePrepare prepare;            /* 160: as SoImagePrepare sent it */
} ZoraImageHeader;
ZORA_STATIC_ASSERT(sizeof(ZoraImageHeader) == 196, "SoImageHeader record");
ZORA_STATIC_ASSERT(offsetof(ZoraImageHeader, format) == 16, "image format");
ZORA_STATIC_ASSERT(offsetof(ZoraImageHeader, srcY) == 36, "source rectangle");
ZORA_STATIC_ASSERT(offsetof(ZoraImageHeader, destHeight) == 52, "destination size");
ZORA_STATIC_ASSERT(offsetof(ZoraImageHeader, two140) == 140, "image header constant");
ZORA_STATIC_ASSERT(offsetof(ZoraImageHeader, prepare) == 160, "prepared block");

/* ---- SoPlaceObject: where an image object goes (188 bytes) ----------------- */
typedef struct ZoraPlacement {
    uint32_t one0, two4;  /* 1, 2 */
    int32_t x, y;         /* the destination's top-left corner, logical units */
    uint32_t zero16[14];
    uint32_t one72;       /* 1 */
    uint32_t width, height; /* the destination's size, logical units */
    uint32_t zero84[23];
    uint32_t one176;      /* 1 */
    uint32_t zero180[2];
} ZoraPlacement;
ZORA_STATIC_ASSERT(sizeof(ZoraPlacement) == 188, "SoPlaceObject record");
ZORA_STATIC_ASSERT(offsetof(ZoraPlacement, x) == 8, "placement corner");
ZORA_STATIC_ASSERT(offsetof(ZoraPlacement, width) == 76, "placement size");
ZORA_STATIC_ASSERT(offsetof(ZoraPlacement, one176) == 176, "placement tail");

/* ---- SoImageInfo: an image pattern brush's bitmap (1208 bytes) ------------- *
 * The bitmap itself is not in the record: bmiOffset and packedLength locate
 * the packed bitmap in the metafile for a host that reads it. */
typedef struct ZoraImageInfo {
    uint32_t size;        /* 1208 */
    uint32_t zero4;
    uint32_t one8;        /* 1 */
    uint32_t format;      /* 5009 */
    uint32_t height, width;
    uint32_t zero24[6];
    uint32_t height48, width52; /* the same sizes again */
    uint32_t zero56[25];
    uint32_t four156;     /* 4 */
    uint32_t zero160[128];
    uint32_t bmiOffset;   /* 672: the packed bitmap's offset in the metafile */
    uint32_t packedLength; /* 676: its length, info block and bits */
    uint8_t zero680[528];
} ZoraImageInfo;
ZORA_STATIC_ASSERT(sizeof(ZoraImageInfo) == 1208, "SoImageInfo record");
ZORA_STATIC_ASSERT(offsetof(ZoraImageInfo, height48) == 48, "image info sizes");
ZORA_STATIC_ASSERT(offsetof(ZoraImageInfo, four156) == 156, "image info constant");
ZORA_STATIC_ASSERT(offsetof(ZoraImageInfo, bmiOffset) == 672, "image info location");

/* ---- Named values of the output routines' arguments ---------------------- */
/* The code of SoSpecialRef: an image object's packed bitmap, read through
 * VwDoSpecial with the base and locator it gives. */
enum { ZORA_SPECIAL_REF_BITMAP = 256 };

/* The family of SoFontFace: the font's FF_* family (the high four bits of
 * lfPitchAndFamily) plus one; families past decorative count as any. */
enum {
    ZORA_FAMILY_ANY = 1,
    ZORA_FAMILY_ROMAN = 2,
    ZORA_FAMILY_SWISS = 3,
    ZORA_FAMILY_MODERN = 4,
    ZORA_FAMILY_SCRIPT = 5,
    ZORA_FAMILY_DECORATIVE = 6
};

/* Flags of SoImageHeader's second field: the bitmap is drawn mirrored
 * (its destination's size and the window extent have opposite signs). */
enum { ZORA_IMAGE_MIRROR_Y = 0x200, ZORA_IMAGE_MIRROR_X = 0x400 };

/* The angle of SoGradientBegin's header (its fourth field), in degrees: the
 * colours change from left to right (180) or from top to bottom (270). */
enum { ZORA_GRADIENT_ACROSS = 180, ZORA_GRADIENT_DOWN = 270 };

/* ---- Attribute, property and brush codes -------------------------------- */
enum AttributeCode {
#define ZORA_CHAR_ATTR(code, name) name = code,
#define ZORA_CHAR_STYLE(value, name) name = value,
#define ZORA_PROPERTY(code, name) name = code,
#define ZORA_BRUSH_STYLE(style, name) name = style,
#include "zorez_ora/attributes.def"
#undef ZORA_CHAR_ATTR
#undef ZORA_CHAR_STYLE
#undef ZORA_PROPERTY
#undef ZORA_BRUSH_STYLE
    ZORA_CHAR_ADVANCE_LOGICAL = 4 /* SoProperty(ZORA_PROPERTY_CHAR_ADVANCE)'s v1: logical units */
};
/* The third field of a ZORA_BRUSH_GRADIENT brush without its gradient. */
#define ZORA_NO_GRADIENT 0xFFFFFFFFu

#endif /* ZOREZ_ORA_TYPES_H */
