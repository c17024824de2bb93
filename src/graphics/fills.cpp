// SPDX-License-Identifier: MIT
// fills.cpp: EMR_EXTFLOODFILL and EMR_GRADIENTFILL.
//
// A gradient fill reaches the host one index set at a time: a rectangle set
// as a gradient the host defines (SoGradientBegin, its colour stops as
// SoProperty calls) and a GC_RECTANGLE filled with a brush naming it, a
// triangle set as a polygon filled solid with its first vertex's colour.
#include <cstdint>

#include "frame/memory.h"
#include "graphics/color.h"
#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

enum : uint32_t {
    kRectH = 0,       // GRADIENT_FILL_RECT_H
    kRectV = 1,       // GRADIENT_FILL_RECT_V
    kTriangle = 2,    // GRADIENT_FILL_TRIANGLE
    kVerticesAt = 36  // the TRIVERTEX array's offset in the record
};

enum : uint32_t {
    kGradientBegin = 178,  // SoGradientBegin code
    kGradientStop = ZORA_PROPERTY_GRADIENT_STOP,  // SoProperty: a colour stop (position 0 or 100, colour)
    kGradientEnd = ZORA_PROPERTY_GRADIENT_END,    // SoProperty: the definition is complete
    kGradientStyle = ZORA_BRUSH_GRADIENT,
    kNoGradient = ZORA_NO_GRADIENT
};

// A TRIVERTEX as kept in the vertex memory: its point and its colour.
struct Vertex {
    ZoraPoint p;
    uint32_t color;
    uint32_t unused;
};
static_assert(sizeof(Vertex) == 16, "16 bytes of vertex memory per TRIVERTEX");

// The high byte of each 16-bit channel makes the colour; Alpha is not used.
void ReadVertices(const ProcBlock& pb, Vertex* v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        v[i].p.x = EmfReadI32(pb);
        v[i].p.y = EmfReadI32(pb);
        const uint32_t red = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
        const uint32_t green = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
        const uint32_t blue = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
        EmfSkip(pb, 2);  // Alpha
        v[i].color = (red >> 8) | (green & 0xFF00u) | ((blue & 0xFF00u) << 8);
        v[i].unused = 0;
    }
}

struct Gradient {
    const Vertex* v;
    uint32_t count;  // vertices
    GradientBrushRecord brush;
    uint32_t header[5];  // the gradient header: 0, 0, 0, angle, 0
};

void RectangleSet(const ProcBlock& pb, Gradient& g, uint32_t ul, uint32_t lr) {
    EmfGradientBegin(pb, kGradientBegin, g.header, &g.brush.gradientId);
    EmfProperty(pb, kGradientStop, 0, g.v[ul].color, 0);
    EmfProperty(pb, kGradientStop, 100, g.v[lr].color, 0);
    EmfProperty(pb, kGradientEnd, 0, 0, 0);
    EmfAttr(pb, GA_BRUSH, sizeof g.brush, &g.brush);
    const ZoraBox box{g.v[ul].p.x, g.v[ul].p.y, g.v[lr].p.x, g.v[lr].p.y};
    EmfDrawCmd<GC_RECTANGLE>(pb, box);
}

void TriangleSet(const ProcBlock& pb, Gradient& g, const uint32_t (&i)[3]) {
    g.brush.color = g.v[i[0]].color;
    EmfAttr(pb, GA_BRUSH, sizeof g.brush, &g.brush);
    EmfPolyBegin(pb, ZORA_FIGURE_POLYGON, 3);
    const ZoraPoint points[3] = {g.v[i[0]].p, g.v[i[1]].p, g.v[i[2]].p};
    EmfDraw(pb, GC_POLY_POINTS, sizeof points, points);
    EmfPolyEnd(pb);
}

// Sends the index sets, at most `sets` of them, stopping where the data
// ends. A set that names a vertex beyond the array is passed over.
void SendSets(const ProcBlock& pb, Gradient& g, uint32_t mode, uint32_t sets) {
    const uint32_t width = mode == kTriangle ? 3u : 2u;
    for (uint32_t s = 0; s < sets; ++s) {
        const uint32_t before = EmfPosition(pb);
        uint32_t i[3] = {0, 0, 0};
        bool inside = true;
        for (uint32_t k = 0; k < width; ++k) {
            i[k] = EmfReadU32(pb);
            inside = inside && i[k] < g.count;
        }
        if (EmfPosition(pb) - before < 4 * width) return;  // the data ended
        if (!inside) continue;
        if (mode == kTriangle) {
            TriangleSet(pb, g, i);
        } else {
            RectangleSet(pb, g, i[0], i[1]);
        }
    }
}

}  // namespace

RecordResult EmfFloodFill(ProcBlock& pb) {
    uint32_t payload[3];
    payload[0] = EmfReadU32(pb);
    payload[1] = EmfReadU32(pb);
    payload[2] = EmfReadColor(pb, 0);
    EmfReadU32(pb);  // iMode: the host floods from the point in the colour either way
    EmfDrawCmd<GC_FLOOD_FILL>(pb, payload);
    return kNoBreak;
}

// A record with no vertices, a vertex array larger than the record or the
// data holds (or than 32 bits can size), an unknown mode, or no memory for
// the vertices is skipped silently: nothing is sent. Index sets beyond the
// record are reported once and not read; those inside are drawn.
RecordResult EmfGradientFill(ProcBlock& pb) {
    EmfState& st = pb.state;
    EmfSkip(pb, 16);  // rclBounds
    const uint32_t nVer = EmfReadU32(pb);
    const uint32_t nTri = EmfReadU32(pb);
    const uint32_t mode = EmfReadU32(pb);
    if (nVer == 0 || nVer > 0x0FFFFFFFu || mode > kTriangle) return kNoBreak;
    const uint32_t bytes = nVer * 16u;
    const uint32_t room = st.recordSize > kVerticesAt ? st.recordSize - kVerticesAt : 0;
    if (bytes > room || EmfAvailable(st.inStream, bytes) < bytes) return kNoBreak;
    uintptr_t handle = 0;
    auto* v = static_cast<Vertex*>(EmfAllocLocked(bytes, &handle));
    if (v == nullptr) return kNoBreak;
    ReadVertices(pb, v, nVer);

    Gradient g{v, nVer, GradientBrushRecord{kGradientStyle, 0, kNoGradient, 0},
               {0, 0, 0, mode == kRectH ? uint32_t{ZORA_GRADIENT_ACROSS} : uint32_t{ZORA_GRADIENT_DOWN}, 0}};
    if (mode == kTriangle) g.brush.style = ZORA_BRUSH_SOLID;
    const uint32_t width = mode == kTriangle ? 12u : 8u;
    uint32_t sets = nTri;
    if (sets > (room - bytes) / width) {
        EmfFail(pb, ZORA_FAIL_INPUT);
        sets = (room - bytes) / width;
    }
    SendSets(pb, g, mode, sets);
    EmfSendBrush(pb);
    EmfFreeLocked(handle);
    return kNoBreak;
}

}  // namespace zora
