/* SPDX-License-Identifier: MIT */
// emfhost_wire.h: the numbers the tools read in the module's calls and in
// the metafile's own records, named once: the codes of SoCharAttr and
// SoProperty, the pen and brush styles of GA_PEN and GA_BRUSH, the object
// kind of an image, the SoCharSet ids, and the record types and header
// fields the tools walk by themselves. The names of the record types are
// records.def's.
#ifndef ZORA_TOOLS_EMFHOST_WIRE_H
#define ZORA_TOOLS_EMFHOST_WIRE_H

#include <cstdint>

namespace emfhost::wire {

// Record types, by their names in records.def (EMR_HEADER, EMR_EOF, ...).
enum RecordType : uint32_t {
#define ZORA_RECORD(type, name) name = (type),
#include "zorez_ora/records.def"
#undef ZORA_RECORD
};

// The header record: its dSignature at offset 40 is " EMF".
constexpr uint32_t kEmfSignature = 0x464D4520;
// An EMR_COMMENT whose identifier (after its data size) is "EMF+" carries
// EMF+ drawing.
constexpr uint32_t kEmfPlusTag = 0x2B464D45;

// SoCharAttr(code, value, on): code 8 switches a style (value one of the
// kStyle... below), code 9 sets the size (value).
constexpr uint32_t kCharAttrStyle = 8;
constexpr uint32_t kCharAttrSize = 9;
constexpr uint32_t kStyleBold = 2;
constexpr uint32_t kStyleItalic = 3;
constexpr uint32_t kStyleUnderline = 4;
constexpr uint32_t kStyleStrikeOut = 12;

// SoProperty(code, ...): the spacing of the character just sent (its
// advance the third argument), a stop of the gradient being defined (at,
// colour), the end of that gradient.
constexpr uint32_t kPropertySpacing = 62;
constexpr uint32_t kPropertyGradientStop = 179;
constexpr uint32_t kPropertyGradientEnd = 180;

// GA_PEN styles, the metafile's PS_ styles: solid 0 .. inside-frame 6.
constexpr uint32_t kPenStyles = 7;
// GA_BRUSH styles (the module's, not the metafile's BS_ values).
constexpr uint32_t kBrushSolid = 0;
constexpr uint32_t kBrushHollow = 1;
constexpr uint32_t kBrushHatched = 2;
constexpr uint32_t kBrushMonoPattern = 3;
constexpr uint32_t kBrushGradient = 6;
constexpr uint32_t kBrushImagePattern = 8;
constexpr uint32_t kBrushStyles = 9;
// The hatches of kBrushHatched, the metafile's HS_ styles 0 .. 5.
constexpr uint32_t kHatches = 6;
// The 16-byte GA_BRUSH of a gradient fill with no gradient defined.
constexpr uint32_t kNoGradient = 0xFFFFFFFF;
// A GC_TRANSFORM block whose flags are this alone is the identity.
constexpr uint32_t kTransformIdentity = 1;

// SoObjectBegin's kind for an image (the others are patterns).
constexpr uint32_t kObjectImage = 0xA0090000;

// SoCharSet ids: 0x1PPP0000 | ... names code page PPP (1200: UTF-16), and
// kCharSetSymbol the symbol set.
constexpr uint32_t kCharSetCodePage = 1;  // the id's top four bits
constexpr uint32_t kCharSetSymbol = 0x20000100;
constexpr uint32_t kCodePageUtf16 = 1200;
constexpr uint32_t CodePageOf(uint32_t id) { return (id >> 16) & 0xFFF; }
constexpr bool IsCodePage(uint32_t id) { return (id >> 28) == kCharSetCodePage; }

// A packed bitmap's biCompression for the JPEG and PNG files it can carry.
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;

}  // namespace emfhost::wire

#endif  // ZORA_TOOLS_EMFHOST_WIRE_H
