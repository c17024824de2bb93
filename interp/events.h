/* SPDX-License-Identifier: MIT */
// events.h: what the interpreter hands to the devices that consume it.
//
// Everything here is resolved from the module's output: figures are in
// picture pixels (y down, the picture's top-left at 0, 0), text runs are
// decoded, placed and measured, images are placed. What stays raw is the
// device context's GDI state a figure is drawn with (DrawState): the paint
// rules of a drawing device decide what it means for their picture.
#ifndef ZORA_INTERP_EVENTS_H
#define ZORA_INTERP_EVENTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "zorez_ora.h"

namespace zinterp {

using zcommon::Affine;
using zcommon::Pt;

// ---- Figures ------------------------------------------------------------------

struct PathOp {
    enum Kind { Move, Line, Curve, Close } kind;
    Pt p[3];
};
struct Path {
    std::vector<PathOp> ops;
    bool open = false;  // a figure has been started and not closed
};
struct ClipPath {
    Path path;
    bool evenOdd = true;
};

// ---- The device context's drawing attributes ------------------------------------
// Colours are COLORREFs, 0x00BBGGRR.

struct Pen {
    uint32_t style = 5;  // PS_SOLID 0 ... PS_NULL 5, PS_INSIDEFRAME 6
    int32_t width = 1;   // logical units
    uint32_t color = 0;
};
struct Brush {
    uint32_t style = 1, color = 0xFFFFFF, extra = 0;  // BS_*, colour, hatch / pattern / gradient
    bool fromGradientFill = false;  // the 16-byte form: fill only
};
// A monochrome pattern brush: set bits take the background colour.
struct MonoTile {
    int width = 8, height = 8;
    uint16_t rows[8] = {};  // the first byte of a row in the low half, its top bit leftmost
};
struct Gradient {
    uint32_t angle = 0;
    std::vector<std::pair<uint32_t, uint32_t>> stops;  // position 0-100, colour
};

// The device context a figure is drawn with. The brush's pattern is looked
// up: `mono` and `gradient` are set for brush styles 3 and 6 when the
// pattern is known; an image pattern (style 8) is named by `patternImage`,
// the index of its object, with where its packed bitmap lies in the file
// (when the module said), for the device to read when it needs the pixels.
// What an EMF+ figure is drawn with that the GDI device context has no word
// for (`on` set): colours with alpha, a pen's exact width, caps, joins and
// dashes in picture pixels, anti-aliasing. Off, the figure is GDI's.
struct PlusStyle {
    bool on = false;
    double penWidth = 1;  // picture pixels
    uint8_t penAlpha = 255, brushAlpha = 255;
    enum Cap : uint8_t { Flat, Round, Square } cap = Flat;
    enum Join : uint8_t { Miter, Bevel, RoundJoin } join = Miter;
    std::vector<double> dashes;  // on, off, ... picture pixels; empty: solid
    bool antialias = false;
    // A texture brush's image (brush style ZORA_BRUSH_IMAGE_PATTERN), tiled
    // from brushOrigin, an image pixel `unit` picture pixels.
    const struct EmbeddedPicture* texture = nullptr;
};

struct DrawState {
    PlusStyle plus;
    Pen pen;
    Brush brush;
    uint32_t bkColor = 0xFFFFFF, bkMode = 1, fillMode = 1, rop2 = 13;
    double unit = 1;   // picture pixels per device pixel (pens and patterns scale by it)
    Pt brushOrigin;    // in picture pixels, where patterns are laid from
    const MonoTile* mono = nullptr;
    const Gradient* gradient = nullptr;
    Pt gradientFrom, gradientTo;  // the gradient's axis, in picture pixels
    bool imagePattern = false;     // brush style 8
    uint32_t patternImage = 0;
    bool patternFound = false;
    uint32_t patternOffset = 0, patternLength = 0;
};

// ---- Text -------------------------------------------------------------------------

struct Glyph {
    std::string utf8;                // one character as drawn (a space for one without a glyph)
    std::optional<double> advance;  // picture pixels along the baseline, from the spacing array
    // The control character (tab included) that the space stands in for,
    // which keeps its place and advance but is no text; 0 for the others.
    uint8_t control = 0;
};

// A text run, decoded, placed and measured once for every device.
struct PlacedRun {
    std::vector<Glyph> glyphs;
    Pt at;               // the reference point, picture pixels (TA_UPDATECP runs: where the pen stands)
    double angle = 0;    // radians, clockwise on the picture
    double px = 12;      // em size, picture pixels
    uint32_t align = 0;  // TA_* bits: horizontal 6 (TA_RIGHT 2, TA_CENTER 6), vertical 24 (TA_BOTTOM 8, TA_BASELINE 24)
    std::string face;    // as the metafile names it
    std::string family;  // faces to draw it with, in order of preference, comma-separated
    // The CSS generic family a viewer without those faces falls back to
    // ("serif", "sans-serif", "monospace"); empty for symbol fonts, drawn
    // only from the faces that have their characters.
    std::string generic;
    bool bold = false, italic = false, underline = false, strike = false;
    uint32_t color = 0, bkColor = 0xFFFFFF, bkMode = 1;
    // The layout: the run's advance along the baseline, from the spacing
    // array when every character has one (`measured`), otherwise from the
    // metric-compatible faces' widths (face_metrics.h); `starts` holds each
    // character's start from the run's when they are known (a spacing array,
    // or a face whose every advance is known), and is empty otherwise.
    double width = 0;
    bool measured = false;
    std::vector<double> starts;
    // Where the baseline starts, after the alignment: the reference point
    // moved back along the baseline for right and centred runs and down or
    // up to the baseline from a top or bottom reference.
    Pt origin;
    // As sent, for a host that reads the codes again by another code page.
    std::vector<uint32_t> codes;
    uint32_t charSet = 0;
};

// ---- Images ------------------------------------------------------------------------

// Where an image goes: turned by `turn` radians about the picture's origin,
// the box (left, top, width, height) receives the source rectangle of the
// image, mirrored as the flags say. The source rectangle is as the header
// gives it (left and top offsets, what is cut from the right and bottom;
// all zero: the whole bitmap), for the device to clamp to the pixels it
// reads.
struct PictureRef {
    uint32_t index = 0;             // the image object
    uint32_t base = 0, locator = 0; // SoSpecialRef: where its packed bitmap lies
    double turn = 0;
    double left = 0, top = 0, width = 0, height = 0;
    int32_t xSrc = 0, ySrc = 0, rightCut = 0, bottomCut = 0;
    bool mirrorX = false, mirrorY = false;
    // The device context the record's raster operation combines with: its
    // brush is the operation's pattern. (Nothing of it is noted: most
    // images are copies that never look at the brush.)
    DrawState state;
};

// An image an EMF+ record carries itself: its bytes, encoded or as pixels
// of an EMF+ pixel format, and where the source rectangle's top-left,
// top-right and bottom-left corners go, in picture pixels.
struct EmbeddedPicture {
    enum Kind { Pixels, Png, Jpeg } kind = Pixels;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    int32_t width = 0, height = 0, stride = 0;
    uint32_t format = 0;  // Pixels: the EMF+ PixelFormat
    Pt corner[3];
    double sx = 0, sy = 0, sw = 0, sh = 0;
    uint32_t serial = 0;  // the same for the same image object, for a device's cache
};

// ---- The picture ---------------------------------------------------------------------

// What the file's own header (EMR_HEADER) says that the module's graphics
// header does not: rclBounds, the drawing's extent in device units (the
// reference device's pixels, inclusive), the reference device's size in
// pixels and millimetres (szlDevice, szlMillimeters), which make the frame's
// physical size exact where the graphics header's resolution is a whole
// number of pixels per inch, and rclFrame in 0.01 mm. A caller that reads
// the file's first bytes fills it (ReadFileHeader, page.h).
struct FileHeader {
    bool known = false;
    ZoraBox bounds{}, frame{};
    int32_t devicePx[2] = {0, 0}, deviceMm[2] = {0, 0};
};

// What the picture shows: the header's frame, the drawing's bounds, or the
// bounds when most of the drawing lies outside the frame (Auto).
enum class Area { Frame, Bounds, Auto };

// How large the picture is made from the graphics header.
struct PageSetup {
    double dpi = 0;                // pixels per inch; 0: 96
    double scale = 1;              // multiplies the size
    int width = 0, height = 0;     // fit to these pixels when not 0
    int maxSide = 0;               // bound on the picture's sides; 0: none
    int64_t maxPixels = 0;         // bound on its area; 0: none
    Area area = Area::Frame;
    FileHeader file;               // the file's own header, when the caller read it
};

struct Page {
    int width = 0, height = 0;  // pixels
    ZoraBox frame{};            // as the header gives it
    Affine device;              // frame units to picture pixels
    bool bounds = false;        // the picture shows the file's bounds, not the frame
    // The physical size of what the picture shows, in points (72 an inch):
    // a page of a paged format. With a width or height asked for in
    // pixels, those pixels at 96 an inch.
    double widthPt = 0, heightPt = 0;
    // The picture's pixels per inch: the dpi times the scale (less what the
    // size limits took), or 96 for a size asked for in pixels.
    double dpi = 96;
};

}  // namespace zinterp

#endif  // ZORA_INTERP_EVENTS_H
