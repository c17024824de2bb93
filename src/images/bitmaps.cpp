// SPDX-License-Identifier: MIT
// bitmaps.cpp: bitmap records.
//
// The filter never touches pixels. A record that carries a device-independent
// bitmap becomes an image object: a fixed header describing the image, a
// reference the host can turn into a stream over the bitmap with VwDoSpecial
// (the record's first byte and the offset of its offBmiSrc field), and the
// placement of the object at the record's destination rectangle. The host may
// open the bitmap inside those routine calls and so move the input; the
// handler reads everything it needs first and seeks back to the record's end
// by absolute offset after its last call.
//
// The seven record types differ only in where their fields lie, so one table
// of field offsets drives them all. Records without a bitmap draw nothing,
// except the pattern raster operations of the three blit records that carry
// one, which fill their destination rectangle.
#include <cstddef>
#include <cstdint>

#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {
namespace {

// ---- Wire records -------------------------------------------------------------

// The image header handed to SoImageHeader (its constant fields are the
// host's; the filter sends them as they are) and the placement handed to
// SoPlaceObject: the layouts of the host interface, checked there.
using ImageHeader = ZoraImageHeader;
using Placement = ZoraPlacement;

constexpr uint32_t kImageKind = 0xA0090000;  // object kind of a bitmap record's image
constexpr uint32_t kSpecialImage = ZORA_SPECIAL_REF_BITMAP;      // SoSpecialRef: the data opens with VwDoSpecial
constexpr uint32_t kPatInvert = 0x005A0049;
constexpr uint32_t kPatCopy = 0x00F00021;
constexpr uint32_t kR2XorPen = 7;
constexpr uint32_t kR2CopyPen = 13;

// ---- Where each record keeps its fields ------------------------------------------

// The u32 fields a record may contribute, read raw; rules below give them
// their meaning.
enum Field : uint8_t {
    kX, kY, kCx, kCy, kRop, kXSrc, kYSrc, kCxSrc, kCySrc, kCbBmi, kCbBits, kScans,
    kLeft, kTop, kRight, kBottom, kFieldCount
};

// Destination sizes are logical, so their signs count: under a mapping whose
// y axis points up a blit of cy -67 is drawn upright, and one of +67 upside
// down. A size mirrors an axis when the mapping turns it round (MirrorFlags).
enum class SizeRule : uint8_t {
    kSigned,     // cx, cy: as read
    kBounds,     // placed at the origin with the size of rclBounds
    kScans,      // cx: cbBitsSrc / cScans, cy: cScans
};
enum class SrcRule : uint8_t { kNone, kMagnitude, kAsRead };

struct FieldAt {
    uint8_t offset;  // from the record's first byte
    Field field;
};

struct Layout {
    uint32_t type;
    SizeRule size;
    SrcRule src;
    bool patternFill;   // PATCOPY and PATINVERT fill the box without a bitmap
    uint8_t locator;    // offBmiSrc, followed by cbBmiSrc, offBitsSrc, cbBitsSrc
    uint8_t header;     // the BITMAPINFOHEADER after the fixed fields
    uint8_t fieldCount;
    FieldAt fields[12];  // in record order
};

constexpr Layout kLayouts[] = {
    {EMR_BITBLT, SizeRule::kSigned, SrcRule::kNone, true, 84, 100, 9,
     {{24, kX}, {28, kY}, {32, kCx}, {36, kCy}, {40, kRop}, {44, kXSrc}, {48, kYSrc},
      {88, kCbBmi}, {96, kCbBits}}},
    {EMR_STRETCHBLT, SizeRule::kSigned, SrcRule::kMagnitude, true, 84, 108, 11,
     {{24, kX}, {28, kY}, {32, kCx}, {36, kCy}, {40, kRop}, {44, kXSrc}, {48, kYSrc},
      {88, kCbBmi}, {96, kCbBits}, {100, kCxSrc}, {104, kCySrc}}},
    {EMR_MASKBLT, SizeRule::kSigned, SrcRule::kNone, false, 84, 128, 8,
     {{24, kX}, {28, kY}, {32, kCx}, {36, kCy}, {44, kXSrc}, {48, kYSrc}, {88, kCbBmi},
      {96, kCbBits}}},
    {EMR_PLGBLT, SizeRule::kBounds, SrcRule::kAsRead, false, 96, 140, 10,
     {{8, kLeft}, {12, kTop}, {16, kRight}, {20, kBottom}, {48, kXSrc}, {52, kYSrc},
      {56, kCxSrc}, {60, kCySrc}, {100, kCbBmi}, {108, kCbBits}}},
    {EMR_SETDIBITSTODEVICE, SizeRule::kScans, SrcRule::kAsRead, false, 48, 76, 9,
     {{24, kX}, {28, kY}, {32, kXSrc}, {36, kYSrc}, {40, kCxSrc}, {44, kCySrc}, {52, kCbBmi},
      {60, kCbBits}, {72, kScans}}},
    {EMR_STRETCHDIBITS, SizeRule::kSigned, SrcRule::kAsRead, false, 48, 80, 10,
     {{24, kX}, {28, kY}, {32, kXSrc}, {36, kYSrc}, {40, kCxSrc}, {44, kCySrc}, {52, kCbBmi},
      {60, kCbBits}, {72, kCx}, {76, kCy}}},
    {EMR_ALPHABLEND, SizeRule::kSigned, SrcRule::kMagnitude, true, 84, 108, 11,
     {{24, kX}, {28, kY}, {32, kCx}, {36, kCy}, {40, kRop}, {44, kXSrc}, {48, kYSrc},
      {88, kCbBmi}, {96, kCbBits}, {100, kCxSrc}, {104, kCySrc}}},
};

constexpr bool LayoutsInRecordOrder() {
    for (const Layout& l : kLayouts) {
        for (uint8_t i = 1; i < l.fieldCount; ++i)
            if (l.fields[i].offset <= l.fields[i - 1].offset) return false;
        if (l.fields[l.fieldCount - 1].offset >= l.header) return false;
    }
    return true;
}
static_assert(LayoutsInRecordOrder(), "fields are read forward, the bitmap header last");

const Layout* LayoutOf(uint32_t type) {
    for (const Layout& l : kLayouts)
        if (l.type == type) return &l;
    return nullptr;
}

// ---- The values of one record ------------------------------------------------------

// Sizes are kept in 64 bits so the magnitude of INT32_MIN stays positive for
// the mirror test; every field sent is the low 32 bits.
struct Image {
    uint32_t start;     // S: the record's first byte
    int32_t x, y;
    int64_t cx, cy;
    int32_t xSrc, ySrc;
    int64_t cxSrc, cySrc;
    uint32_t bmWidth, bmHeight;  // biWidth and biHeight as read
};

int32_t I32(uint32_t v) { return static_cast<int32_t>(v); }
int64_t Magnitude(uint32_t v) {
    const int64_t s = I32(v);
    return s < 0 ? -s : s;
}
uint32_t Low32(int64_t v) { return static_cast<uint32_t>(v); }

// Reads the listed fields in record order, stepping over the rest.
void ReadFields(const ProcBlock& pb, const Layout& l, uint32_t start, uint32_t (&v)[kFieldCount]) {
    for (uint8_t i = 0; i < l.fieldCount; ++i) {
        const FieldAt& f = l.fields[i];
        EmfSkip(pb, static_cast<int32_t>(start + f.offset - EmfPosition(pb)));
        v[f.field] = EmfReadU32(pb);
    }
}

void ApplySizeRule(const Layout& l, const uint32_t (&v)[kFieldCount], Image& im) {
    im.x = I32(v[kX]);
    im.y = I32(v[kY]);
    switch (l.size) {
        case SizeRule::kSigned:
            im.cx = I32(v[kCx]);
            im.cy = I32(v[kCy]);
            break;
        case SizeRule::kBounds:
            im.x = im.y = 0;
            im.cx = I32(v[kRight] - v[kLeft]);
            im.cy = I32(v[kBottom] - v[kTop]);
            break;
        case SizeRule::kScans:
            // cScans counts scan lines, so it is unsigned and never mirrors.
            // With no scan lines the width per line has no value: the record
            // is still placed, as an image of width 0, and nothing divides.
            im.cy = v[kScans];
            im.cx = v[kScans] != 0 ? v[kCbBits] / v[kScans] : 0;
            break;
    }
}

void ApplySrcRule(const Layout& l, const uint32_t (&v)[kFieldCount], Image& im) {
    im.xSrc = I32(v[kXSrc]);
    im.ySrc = I32(v[kYSrc]);
    switch (l.src) {
        case SrcRule::kNone:
            im.cxSrc = im.cySrc = 0;
            break;
        case SrcRule::kMagnitude:
            im.cxSrc = Magnitude(v[kCxSrc]);
            im.cySrc = Magnitude(v[kCySrc]);
            break;
        case SrcRule::kAsRead:
            im.cxSrc = I32(v[kCxSrc]);
            im.cySrc = I32(v[kCySrc]);
            break;
    }
}

// ---- Output -----------------------------------------------------------------------

// A size mirrors an axis when the mapping turns it round: when the signs
// of the size, the window extent and the viewport extent multiply to a
// negative number. Both extents count: a mapping with both negative keeps
// the axis's direction, and a bitmap of positive size is drawn upright.
// Zero in any of them mirrors nothing.
int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

bool Mirrors(int64_t size, int32_t windowExt, int32_t viewportExt) {
    return Sign(size) * Sign(windowExt) * Sign(viewportExt) < 0;
}

uint32_t MirrorFlags(const EmfState& st, const Image& im) {
    const ResumeState& r = st.r;
    uint32_t flags = 0;
    if (Mirrors(im.cy, r.windowExt.y, r.viewportExt.y)) flags |= ZORA_IMAGE_MIRROR_Y;
    if (Mirrors(im.cx, r.windowExt.x, r.viewportExt.x)) flags |= ZORA_IMAGE_MIRROR_X;
    return flags;
}

// The part of the header that is known before the host prepares it. The
// source rectangle is described only when it has an area; its far edges
// wrap in 32 bits like the record's own arithmetic would.
void FillHeaderStart(ImageHeader& h, const Image& im) {
    h = ImageHeader{};
    h.size = sizeof(ImageHeader);
    h.one8 = 1;
    h.format = 5009;
    h.height = Low32(Magnitude(im.bmHeight));
    h.width = Low32(Magnitude(im.bmWidth));
    h.prepare.last = 0xFFFFFFFF;
    if (im.cxSrc <= 0 || im.cySrc <= 0) return;
    const auto ySrc = static_cast<uint32_t>(im.ySrc), xSrc = static_cast<uint32_t>(im.xSrc);
    h.srcY = im.ySrc;
    h.srcX = im.xSrc;
    h.srcBottom = I32(im.bmHeight + ySrc - Low32(im.cySrc));
    h.srcRight = Low32(Magnitude(im.bmWidth - (xSrc + Low32(im.cxSrc))));
}

void FillHeaderEnd(ImageHeader& h, const EmfState& st, const Image& im) {
    h.destHeight = Low32(im.cy);
    h.destWidth = Low32(im.cx);
    h.flags = MirrorFlags(st, im);
    h.one68 = h.one88 = h.one108 = h.one128 = 1;
    h.two140 = 2;
}

Placement PlacementOf(const Image& im) {
    Placement p{};
    p.one0 = 1;
    p.two4 = 2;
    p.x = im.x;
    p.y = im.y;
    p.one72 = 1;
    p.width = Low32(im.cx);
    p.height = Low32(im.cy);
    p.one176 = 1;
    return p;
}

// Defines one image object and places it. Image pattern brushes draw their
// ids from the same counter, so the id is taken when the object is defined.
void EmfEmitImage(ProcBlock& pb, const Image& im, uint32_t locator) {
    EmfState& st = pb.state;
    const Placement placement = PlacementOf(im);
    EmfObjectBegin(pb, kImageKind, st.r.imageIndex);
    ImageHeader header;
    FillHeaderStart(header, im);
    EmfImagePrepare(pb, &header.prepare);
    EmfSpecialRef(pb, kSpecialImage, im.start, locator);
    EmfSpecialRefEnd(pb);
    FillHeaderEnd(header, st, im);
    EmfImageHeader(pb, &header);
    EmfObjectEnd(pb, kImageKind, st.r.imageIndex);
    const uint32_t id = st.r.imageIndex++;
    EmfPlaceObject(pb, id, &placement);
}

// PATCOPY fills with the brush colour through a solid pen of that colour;
// PATINVERT inverts through XOR. The record's box is (x, y) to (x + cx, y +
// cy), summed in 32 bits.
void EmfPatternFill(const ProcBlock& pb, const Image& im, uint32_t rop) {
    if (rop != kPatCopy && rop != kPatInvert) return;
    const EmfState& st = pb.state;
    // A negative size extends the box to the left or upwards of (x, y); the
    // box is sent with its edges in order.
    const int32_t x2 = I32(static_cast<uint32_t>(im.x) + Low32(im.cx));
    const int32_t y2 = I32(static_cast<uint32_t>(im.y) + Low32(im.cy));
    const ZoraBox box = {im.cx < 0 ? x2 : im.x, im.cy < 0 ? y2 : im.y, im.cx < 0 ? im.x : x2, im.cy < 0 ? im.y : y2};
    if (rop == kPatInvert) {
        EmfAttrU32<GA_ROP2>(pb, kR2XorPen);
        EmfDrawCmd<GC_RECTANGLE>(pb, box);
    } else {
        EmfAttrU32<GA_ROP2>(pb, kR2CopyPen);
        const PenRecord brushPen = {0, 1, 1, st.brush.color};
        EmfAttrCmd<GA_PEN>(pb, brushPen);
        EmfDrawCmd<GC_RECTANGLE>(pb, box);
        EmfSendPen(pb);
    }
    EmfAttrU32<GA_ROP2>(pb, st.r.rop2);
}

}  // namespace

RecordResult EmfBitmapRecord(ProcBlock& pb) {
    const EmfState& st = pb.state;
    const uint32_t start = EmfPosition(pb) - 8u;
    const uint32_t end = start + st.recordSize;
    const Layout* l = LayoutOf(st.recordType);
    if (l == nullptr) return kOfferBreak;  // the dispatch table sends only the seven types

    uint32_t v[kFieldCount] = {};
    ReadFields(pb, *l, start, v);
    Image im{};
    im.start = start;
    ApplySizeRule(*l, v, im);
    ApplySrcRule(*l, v, im);
    if (v[kCbBmi] + v[kCbBits] == 0) {
        // No bitmap: the header would belong to one, so it is not read.
        if (l->patternFill) EmfPatternFill(pb, im, v[kRop]);
    } else {
        EmfSkip(pb, static_cast<int32_t>(start + l->header + 4u - EmfPosition(pb)));  // biSize
        im.bmWidth = EmfReadU32(pb);
        im.bmHeight = EmfReadU32(pb);
        EmfEmitImage(pb, im, start + l->locator);
    }
    // The host may have read the bitmap meanwhile and moved the input.
    EmfSeek(st.inStream, static_cast<int32_t>(end), kSeekSet);
    return kOfferBreak;
}

}  // namespace zora
