/* SPDX-License-Identifier: MIT */
// state.h: the per-document block and the filter's state.
//
// A ProcBlock lives in host memory from VwAllocProc to VwFreeProc and holds
// everything a document needs: the module itself keeps no mutable data. Its
// first 2800 bytes are EmfState, and the first 248 of those are the
// ResumeState that the host copies out (VwGetData) and back in (VwSetData) to
// resume reading at an earlier break point. The ResumeState holds only plain
// values; the tables that grow with the document (objects, palettes, saved
// states) are keyed by file offsets instead, so re-reading earlier records
// stays consistent without saving them.
//
// The layouts are part of the host interface (the sizes, and the resume
// offset as the first u32 the host may look at), so every field's offset is
// pinned below.
#ifndef ZORA_FRAME_STATE_H
#define ZORA_FRAME_STATE_H

#include <cstddef>
#include <cstdint>

#include "frame/wrap.h"
#include "zorez_ora.h"

namespace zora {

struct InStream;  // input/stream.h: the document reads through it

// The identity transform block (flags 0x01: no scale, translation or cross
// terms), which world and mapping blocks start as.
inline constexpr XformBlock kIdentityXform = {0x01, 0, 0, 0, 0, 0x00010001, 0x00010001, 0x00000001, 0x00000001, 0};

// The state a host may save and restore: the resume offset and the drawing
// state at that point.
struct ResumeState {
    uint32_t resumeOffset;  // where the next VwStreamRead starts
    uint8_t textAlign;      // TA_ flags, low 8 bits
    uint8_t pad0[3];
    XformBlock worldXform;  // world transform block
    XformBlock mapXform;    // window-to-viewport mapping block
    uint8_t arcDirection;   // 1 counterclockwise, else clockwise
    uint8_t polyFillMode;
    uint8_t rop2;
    uint8_t mapMode;         // low 8 bits of the last EMR_SETMAPMODE
    ZoraPoint currentPos;    // current position, logical units
    uint32_t imageIndex;     // id of the next image object
    uint32_t textColor;      // colour form 0x00BBGGRR (+0x02000000 palette-relative)
    uint16_t unusedPoly[2];  // unused: keeps the offsets a saved state has
    uint16_t regionCount;    // rectangles of the region being sent
    uint16_t pad1;
    uint32_t bkColor;
    int32_t fontHeight;      // magnitude of lfHeight, 100 for 0
    int32_t fontOrientation; // tenths of a degree
    int32_t fontWeight;
    uint8_t fontItalic;
    uint8_t fontUnderline;
    uint8_t fontStrikeOut;
    uint8_t fontCharSet;
    uint8_t fontPitchAndFamily;
    char fontFace[33];       // low 8 bits of each UTF-16 unit, always NUL-terminated
    uint8_t pad2[2];
    // Bounds of the path being recorded. The 24-byte path header sent with
    // GC_PATH_BEGIN is these bounds between the constants 24 and 0, so only
    // the bounds are kept and the header is assembled when it is sent.
    ZoraBox pathBounds;
    ZoraBox textBounds;      // rclBounds of the text record being handled
    uint16_t inPath;         // a path is being recorded
    uint16_t bkMode;         // as EMR_SETBKMODE last set it, 0 before; sent again after opaque text
    uint16_t pathBroken;     // text ended the path: the next path draw sends nothing
    uint16_t pad3;
    ZoraPoint viewportExt;
    ZoraPoint viewportOrg;
    ZoraPoint windowExt;
    ZoraPoint windowOrg;
    uint16_t dcLevel;        // save level counter
    uint8_t pad4[2];
};

static_assert(sizeof(ResumeState) == ZORA_RESUME_STATE_SIZE, "the host copies exactly 248 bytes");
static_assert(offsetof(ResumeState, resumeOffset) == 0, "hosts read the resume offset first");
static_assert(offsetof(ResumeState, textAlign) == 4);
static_assert(offsetof(ResumeState, worldXform) == 8);
static_assert(offsetof(ResumeState, mapXform) == 48);
static_assert(offsetof(ResumeState, arcDirection) == 88);
static_assert(offsetof(ResumeState, mapMode) == 91);
static_assert(offsetof(ResumeState, currentPos) == 92);
static_assert(offsetof(ResumeState, imageIndex) == 100);
static_assert(offsetof(ResumeState, textColor) == 104);
static_assert(offsetof(ResumeState, unusedPoly) == 108);
static_assert(offsetof(ResumeState, regionCount) == 112);
static_assert(offsetof(ResumeState, bkColor) == 116);
static_assert(offsetof(ResumeState, fontHeight) == 120);
static_assert(offsetof(ResumeState, fontItalic) == 132);
static_assert(offsetof(ResumeState, fontFace) == 137);
static_assert(offsetof(ResumeState, pathBounds) == 172);
static_assert(offsetof(ResumeState, textBounds) == 188);
static_assert(offsetof(ResumeState, inPath) == 204);
static_assert(offsetof(ResumeState, viewportExt) == 212);
static_assert(offsetof(ResumeState, viewportOrg) == 220);
static_assert(offsetof(ResumeState, windowExt) == 228);
static_assert(offsetof(ResumeState, windowOrg) == 236);
static_assert(offsetof(ResumeState, dcLevel) == 244);

// One entry of the object table: the handle of a creating record and the file
// offset of that record's first byte. Handle 0 marks a free entry.
struct ObjectEntry {
    uint32_t handle;
    uint32_t offset;
};
static_assert(sizeof(ObjectEntry) == 8);

// One entry of the palette list (offsets of the creating and changing records).
struct PaletteEntry {
    uint32_t handle;
    uint16_t offsetCount;
    uint16_t offsetCapacity;
    uintptr_t offsetMemory;
    int32_t* offsets;
};

// The filter's whole per-document state. VwStreamOpen zeroes it.
struct EmfState {
    ResumeState r;

    // ---- working state, not restored by VwSetData ----
    uint32_t recordType;  // header of the record being handled, as read
    uint32_t recordSize;
    GraphicsHeader header;    // frame in device pixels (or 0.01 mm without a device)
    int32_t devicePx[2];      // szlDevice
    int32_t deviceMm[2];      // szlMillimeters
    InStream* inStream;
    uint32_t sectionReset;    // the GA_SECTION_RESET value, always 0
    uint32_t unusedWord;      // unused: keeps the offsets of the fields after it
    uint32_t setPixel[3];     // GC_SET_PIXEL payload while it is sent
    uint32_t pad5;
    ZoraPoint pointBuffer[ZORA_POINTS_PER_RUN];  // runs of GC_POLY_POINTS; shape payloads
    TextPosition textPosition;
    TextRotation textRotation;
    // object table
    uint32_t objectCount;
    uint32_t objectFirstFree;  // every entry below it is in use (entries are freed only at section start)
    uintptr_t objectTable;
    ObjectEntry* objects;     // locked for the document's lifetime
    // palette list and the colours of the palette selected last
    uintptr_t paletteList;
    PaletteEntry* palettes;
    uint16_t paletteCount;
    uint16_t pad7;
    uint32_t paletteColorCount;
    uint32_t paletteColors[256];
    // current brush and pen, as last sent
    BrushRecord brush;
    PenRecord pen;
    // working handles of EMR_POLYDRAW (points and type bytes)
    uintptr_t polyDrawPoints;
    uintptr_t polyDrawTypes;
    ZoraBox regionPrevious;   // EMR_FRAMERGN: the previous rectangle
    int32_t unusedValues[4];  // unused: keeps the offsets of the fields after it
    // saved device-context states
    uintptr_t savedDcList;
    uint16_t savedDcCount;
    uint8_t objectIndexOff;     // the heap could not hold the index: tables are searched
    uint8_t pad8[5];
    // Memo of the object table on the process heap (graphics/object_index.h).
    uint32_t* objectIndex;
    uint32_t objectIndexCapacity;
    uint32_t objectIndexUsed;
    // The run of records the loop has walked by their sizes without a break:
    // from chainFrom up to chainNext, where the next record begins.
    uint32_t chainFrom;
    uint32_t chainNext;
    // Memo of the last clean EMR_BEGINPATH look-ahead (graphics/paths.cpp).
    uint32_t scanBegin;   // the EMR_BEGINPATH record it was made for
    uint32_t scanChain;   // chainFrom when it was made
    uint32_t scanStop;    // the record that ended it
    uint32_t scanReports; // bytes missing where the bounds were read
    ZoraBox scanBounds;
    uint8_t scanValid;
    uint8_t paletteMemoValid;
    uint8_t pad9[2];
    // Bytes the readers found missing and reported, counted so that memos
    // can tell whether the reads they stand for reported anything.
    mutable uint32_t readerReports;
    // Memo of the last palette selection (graphics/palettes.cpp).
    uint32_t paletteMemoEntry;  // the palette list entry selected
    uint32_t paletteMemoUpTo;   // the selecting record's payload offset
    uint32_t paletteMemoNext;   // the next of its offsets to replay
    uint32_t pad10;
    // Memo of the bytes of recent creating records (graphics/object_index.h).
    struct CreationSlot* creations;
    uint8_t reserved[96];
};

static_assert(sizeof(EmfState) == ZORA_EMF_STATE_SIZE, "VwGetInfo reports 2800");
static_assert(offsetof(EmfState, r) == 0, "the resumable state leads");
static_assert(offsetof(EmfState, recordType) == ZORA_RESUME_STATE_SIZE);
static_assert(offsetof(EmfState, header) == 256);
static_assert(offsetof(EmfState, pointBuffer) % 8 == 0);

// Routine slots: one per accepted routine id, 1 to 118 and 121 to 148.
inline constexpr int kRoutineSlots = 146;

// The per-document block handed to the host.
struct ProcBlock {
    EmfState state;
    void* routines[kRoutineSlots];  // the host's output routines, SODummy by default
    void* user1;
    void* user2;
    uintptr_t ownHandle;            // host memory handle of this block
};
static_assert(offsetof(ProcBlock, state) == 0, "the state leads the block");
static_assert(offsetof(ProcBlock, routines) == ZORA_EMF_STATE_SIZE);

inline ProcBlock& Block(void* p) { return *static_cast<ProcBlock*>(p); }

// The frame's width and height in device pixels: the initial window and
// viewport extents.
inline ZoraPoint EmfFrameSize(const EmfState& st) {
    return {EmfSub32(st.header.frameRight, st.header.frameLeft),
            EmfSub32(st.header.frameBottom, st.header.frameTop)};
}

}  // namespace zora

#endif  // ZORA_FRAME_STATE_H
