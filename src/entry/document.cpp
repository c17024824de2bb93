// SPDX-License-Identifier: MIT
// document.cpp: open, section start and close of a metafile document.
//
// A metafile is a document of one section. Open checks the EMF header and
// measures the picture; section start announces the section, the graphics
// header, a grey default palette and the default drawing attributes, and
// leaves the input at the header record, which the record loop skips; close
// gives back the document's host memory.
#include <cstring>

#include "frame/memory.h"
#include "frame/record_types.h"
#include "frame/routines.h"
#include "frame/wrap.h"
#include "graphics/emit.h"
#include "graphics/object_index.h"
#include "input/readers.h"

using namespace zora;

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kDefaultObjectTable = 128;   // nHandles 0

void FillFileInfo(void* fileInfo) {
    if (fileInfo == nullptr) return;
    auto* p = static_cast<unsigned char*>(fileInfo);
    const uint32_t kind = 6, ver = 0x00030100;
    std::memcpy(p + ZORA_FILEINFO_KIND_OFFSET, &kind, 4);
    std::memcpy(p + ZORA_FILEINFO_VERSION_OFFSET, &ver, 4);
    std::memcpy(p + ZORA_FILEINFO_NAME_OFFSET, "Enhanced Windows Metafile", 26);
}

// Quotient truncated toward zero, wrapping like the rest of the frame
// conversion; the divisor is never 0 here. Dividing in 64 bits keeps
// INT32_MIN / -1 defined (it wraps back to INT32_MIN).
int32_t Div32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) / b)); }

// Converts the frame from 0.01 mm to reference-device pixels, and derives the
// resolution, when the header gives both device sizes.
void MeasureFrame(EmfState& st) {
    GraphicsHeader& h = st.header;
    const int32_t px = st.devicePx[0], py = st.devicePx[1];
    const int32_t mx = st.deviceMm[0], my = st.deviceMm[1];
    const int32_t mx100 = EmfMul32(mx, 100), my100 = EmfMul32(my, 100);
    // A millimetre size whose 32-bit product with 100 is 0 would divide by
    // zero: it counts as a missing size.
    if (px == 0 || py == 0 || mx100 == 0 || my100 == 0) {
        h.resolutionX = h.resolutionY = 0;
        return;
    }
    h.resolutionX = static_cast<uint32_t>((int64_t{px} * 254 + 5) / (int64_t{mx} * 10));
    h.resolutionY = static_cast<uint32_t>((int64_t{py} * 254 + 5) / (int64_t{my} * 10));
    const int32_t mx50 = EmfMul32(mx, 50), my50 = EmfMul32(my, 50);
    h.frameLeft = Div32(EmfAdd32(EmfMul32(h.frameLeft, px), mx50), mx100);
    h.frameRight = Div32(EmfAdd32(EmfMul32(h.frameRight, px), mx50), mx100);
    h.frameTop = Div32(EmfAdd32(EmfMul32(h.frameTop, py), my50), my100);
    h.frameBottom = Div32(EmfAdd32(EmfMul32(h.frameBottom, py), my50), my100);
}

void SetStartingValues(EmfState& st) {
    ResumeState& r = st.r;
    r.dcLevel = 1;
    r.mapMode = 1;  // MM_TEXT
    r.windowExt = EmfFrameSize(st);
    r.viewportExt = r.windowExt;
    r.worldXform = kIdentityXform;
    r.mapXform = kIdentityXform;
    r.rop2 = 13;  // R2_COPYPEN
}

}  // namespace

extern "C" {

ZORA_EXPORT int32_t VwStreamOpen(void* stream, intptr_t, intptr_t, void* fileInfo, void* block) {
    ProcBlock& pb = Block(block);
    EmfState& st = pb.state;
    // The block starts all zero and close clears what it releases, so the
    // only heap memory the state can hold here is an index a host left
    // behind by opening again without closing.
    EmfIndexFree(st);
    std::memset(&st, 0, sizeof st);
    st.inStream = static_cast<InStream*>(stream);
    FillFileInfo(fileInfo);
    // A null stream means VwLocalUp found no process memory for it.
    if (st.inStream == nullptr) return ZORA_NO_MEMORY;

    if (EmfReadU32(pb) != EMR_HEADER) return ZORA_NOT_EMF;
    EmfSkip(pb, 20);                               // to rclFrame at 24
    st.header.frameLeft = EmfReadI32(pb);
    st.header.frameTop = EmfReadI32(pb);
    st.header.frameRight = EmfReadI32(pb);
    st.header.frameBottom = EmfReadI32(pb);
    if (EmfReadU32(pb) != kEmfSignature) return ZORA_NOT_EMF;
    EmfSkip(pb, 12);  // to nHandles at 56
    const uint32_t nHandles = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
    EmfSkip(pb, 14);  // to szlDevice at 72
    st.devicePx[0] = EmfReadI32(pb);
    st.devicePx[1] = EmfReadI32(pb);
    st.deviceMm[0] = EmfReadI32(pb);
    st.deviceMm[1] = EmfReadI32(pb);
    MeasureFrame(st);
    st.header.size = sizeof(GraphicsHeader);
    st.header.one = 1;
    st.header.white = 0x00FFFFFF;
    EmfSeek(st.inStream, 0, kSeekSet);

    st.objectCount = nHandles != 0 ? nHandles : kDefaultObjectTable;
    st.objects = static_cast<ObjectEntry*>(
        EmfAllocLocked(st.objectCount * static_cast<uint32_t>(sizeof(ObjectEntry)), &st.objectTable));
    if (st.objects == nullptr) {
        VwStreamClose(stream, 0, block);
        return ZORA_NO_MEMORY;
    }
    SetStartingValues(st);
    return ZORA_OK;
}

ZORA_EXPORT int32_t VwStreamSection(void* stream, void* block) {
    ProcBlock& pb = Block(block);
    EmfState& st = pb.state;
    EmfDeclareSection(pb, 6, 0, 0);
    st.inStream = static_cast<InStream*>(stream);
    st.sectionReset = 0;
    EmfGraphicsHeader(pb, st.header);

    // A grey ramp. Each component travels as the 8-bit value sign-extended,
    // so 128..255 arrive as -128..-1 when read as full-width integers.
    EmfPaletteBegin(pb);
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<int32_t>(static_cast<int8_t>(i));
        EmfPaletteColor(pb, c, c, c);
    }
    EmfPaletteEnd(pb);

    // The device's defaults, which a metafile draws with until it selects
    // its own: WHITE_BRUSH and BLACK_PEN (solid, one pixel wide).
    st.brush = BrushRecord{0, 0x00FFFFFF, 0};
    st.pen = PenRecord{0, 0, 0, 0};
    st.r.currentPos = ZoraPoint{0, 0};
    st.r.bkColor = 0x00FFFFFF;
    EmfAttrCmd<GA_BK_COLOR>(pb, st.r.bkColor);
    EmfAttrCmd<GA_TEXT_COLOR>(pb, st.r.textColor);
    EmfAttrCmd<GA_CURRENT_POSITION>(pb, st.r.currentPos);
    EmfAttrCmd<GA_SECTION_RESET>(pb, st.sectionReset);
    EmfSendBrush(pb);
    EmfSendPen(pb);

    for (uint32_t i = 0; st.objects != nullptr && i < st.objectCount; ++i) st.objects[i].handle = 0;
    st.objectFirstFree = 0;
    EmfIndexClear(st);
    st.r.arcDirection = 1;
    st.r.inPath = st.r.bkMode = st.r.pathBroken = 0;
    if (st.inStream != nullptr) {
        EmfSeek(st.inStream, 0, kSeekSet);
        st.r.resumeOffset = EmfTell(st.inStream);
    }
    return ZORA_OK;
}

ZORA_EXPORT void VwStreamClose(void*, intptr_t, void* block) { EmfReleaseDocument(Block(block)); }

}  // extern "C"
