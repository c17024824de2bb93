/* SPDX-License-Identifier: MIT */
// painter.h: what the canvas hands to the picture it draws on.
//
// The interpreter (interp/interpreter.h) keeps the device context
// (coordinates, pen, brush, colours, modes), collects figures in canvas
// pixels, decodes, places and measures text runs and places images; the
// Canvas (canvas.h) reads the images' pixels and has the paint rules
// (paint_rules.h) resolve each figure's style. A Painter makes the picture
// from that: it fills and strokes figures, clips, draws text runs, places
// images and writes the result. Two painters exist:
//
//   - the cairo painter (cairo_painter.cpp): PNG, PDF, pixels in memory, and
//     SVG with glyph outlines (--svg-outlines); text shaped by Pango;
//   - the SVG painter (svg_painter.cpp): SVG written directly, figures as
//     paths, text runs as <text> elements, images as embedded PNG; it needs
//     neither cairo nor Pango nor fontconfig, so that a vector picture costs
//     about what reading the metafile does.
//
// Everything a painter is given is already in canvas pixels (y down, the
// picture's top-left at 0, 0).
#ifndef ZORA_RENDERER_PAINTER_H
#define ZORA_RENDERER_PAINTER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dib.h"
#include "gdi.h"
#include "events.h"

namespace zrender {

namespace gdi = zcommon::gdi;

enum class Format { Png, Svg, Pdf, Memory };

// Receives the bytes of a PNG, SVG or PDF picture as they are written;
// false stops the writing (the picture then fails with a write error).
using WriteFn = std::function<bool(const unsigned char* data, size_t size)>;
// Counts an approximation or something not drawn, by its description.
using NoteFn = std::function<void(const std::string& what)>;

// ---- Figures and patterns ----------------------------------------------------------
// The interpreter's (interp/events.h): figures in canvas pixels, the
// patterns of the device context's brushes.

using zinterp::Affine;
using zinterp::ClipPath;
using zinterp::Gradient;
using zinterp::MonoTile;
using zinterp::Path;
using zinterp::PathOp;
using zinterp::Pt;

// ---- What a figure is drawn with ------------------------------------------------
// The device context's pen, brush and modes resolved by the paint rules
// (paint_rules.h): widths, dashes and patterns in canvas pixels, the raster
// operation turned into a colour or a blend. A painter draws these as they
// are. Colours are COLORREFs, 0x00BBGGRR.

// How a drawing combines with the pixels under it. Only pictures of pixels
// blend; vector pictures are given the colour the raster operation makes on
// the page instead, with Over.
enum class Blend { Over, Difference, Multiply, Lighten };
enum class LineCap { Butt, Round };
enum class LineJoin { Round, Miter };

struct StrokeSettings {
    bool on = false;             // false: the figure is not outlined
    double width = 1;            // canvas pixels
    std::vector<double> dashes;  // on, off, on, ... in canvas pixels; empty: solid
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
    bool hairline = false;       // one device pixel wide: the device's cosmetic line
    uint32_t color = 0;
    Blend blend = Blend::Over;
    double alpha = 1;  // the colour's opacity (EMF+ colours have one; GDI's are opaque)
};

struct FillSettings {
    // Solid: `color`. Hatch: lines of `color` one device pixel wide in tiles
    // of 8 device pixels, `hatch` (HS_*) saying which. Mono: the tile's clear
    // bits `color`, its set bits `bkColor`. Gradient: along the axis `from`
    // to `to`. Image: the image tiled. Patterns are laid from `origin`, a
    // pattern pixel `tileUnit` canvas pixels wide.
    enum class Paint { None, Solid, Hatch, Mono, Gradient, Image } paint = Paint::None;
    bool evenOdd = true;  // the fill rule; false: non-zero
    uint32_t color = 0, bkColor = 0;
    Blend blend = Blend::Over;
    uint32_t hatch = 0;
    Pt origin;
    double tileUnit = 1;
    const MonoTile* mono = nullptr;
    const Gradient* gradient = nullptr;
    Pt gradientFrom, gradientTo;
    const Image* image = nullptr;
    uint32_t imageId = 0;  // the same id for the same pattern image, so that a painter may keep its own form
    double alpha = 1;      // the paint's opacity
};

// The opaque background, drawn before the fill between the lines of a
// hatch, and before the outline between its dashes (the outline's line,
// solid), in `color`, always as a copy.
struct BackgroundPasses {
    bool underFill = false, underStroke = false;
    uint32_t color = 0xFFFFFF;
};

// The figure is filled, then outlined.
struct Style {
    FillSettings fill;
    StrokeSettings stroke;
    BackgroundPasses background;
};

// What a painter draws on, which the rules need: whether raster operations
// can blend with pixels, and the page's colour (0xAARRGGBB) vector pictures
// combine them with.
struct PaintTarget {
    bool pixels = false;
    uint32_t background = 0xFFFFFFFF;
};

// ---- Text -------------------------------------------------------------------------
// Runs come decoded, placed and measured by the interpreter: the painter
// draws them where they are, from their reference point, turned and
// aligned.

using zinterp::Glyph;
using TextRun = zinterp::PlacedRun;

// ---- Images ------------------------------------------------------------------------

// Where an image goes: turned by `turn` radians about the canvas origin,
// the box (left, top, width, height) receives the source rectangle
// (sx, sy, sw, sh) of the image, mirrored as the flags say.
struct ImagePlace {
    double turn = 0;
    double left = 0, top = 0, width = 0, height = 0;
    double sx = 0, sy = 0, sw = 0, sh = 0;
    bool mirrorX = false, mirrorY = false;
};

// How a bitmap record's image combines with the pixels under it: the
// ternary raster operation's truth table (raster_ops.h) over the brush, the
// image and the picture. The brush is resolved as a fill (its hatch's
// background included when the mode is opaque); a hollow brush is black.
// Only pictures of pixels are given these: a vector picture is handed the
// images of a place already combined into one with transparency
// (raster_group.h), as Picture.
struct RasterSettings {
    uint8_t table = 0xCC;  // SRCCOPY's
    FillSettings pattern;
    BackgroundPasses background;
    // The image's transparent pixels are outside it (EMR_MASKBLT's two
    // operations, each where its mask chooses it).
    bool masked = false;
};

// ---- The painter ----------------------------------------------------------------------

struct PainterSetup {
    Format format = Format::Memory;
    WriteFn write;       // where Png, Svg and Pdf go
    std::string name;    // the output's name in messages
    uint32_t background = 0xFFFFFFFF;  // 0xAARRGGBB; alpha 0 leaves it transparent
    NoteFn note;
    // Pdf: the page's size in points, the picture's physical size, over
    // which its pixels are spread (0: a point a pixel).
    double pageWidthPt = 0, pageHeightPt = 0;
    double dpi = 0;  // Png: the pixels per inch its pHYs chunk gives (0: none)
};

class Painter {
public:
    virtual ~Painter() = default;
    // Makes the picture of width x height pixels and paints the background;
    // false with the reason when it cannot be made.
    virtual bool Begin(int width, int height, std::string* why) = 0;
    // What it draws on (the rules resolve each figure's style for it).
    virtual PaintTarget Target() const = 0;
    // Fills and then strokes the figures, inside the clip.
    virtual void Figure(const Path& path, const Style& style) = 0;
    // One device pixel (unit x unit canvas pixels) at the floor of `at`.
    virtual void Pixel(Pt at, double unit, uint32_t color) = 0;
    // Fills the area of the colour found at `at` with `fill`'s colour
    // (nothing for Paint::None).
    virtual void FloodFill(Pt at, const FillSettings& fill) = 0;
    // Changes the clip: ZORA_CLIP_OFF, ZORA_CLIP_PATH (the clip becomes
    // `path`), ZORA_CLIP_AND, _OR, _XOR, _DIFF (combines it with `path`).
    virtual void Clip(uint32_t mode, const ClipPath& path) = 0;
    // Draws a text run.
    virtual void Text(const TextRun& run) = 0;
    virtual void Picture(const Image& image, const ImagePlace& place) = 0;
    // The image combined with the picture by a raster operation, every
    // pixel of the destination's box computed from the pattern, the image
    // and the pixel under it; the pixels outside the box stay as they are.
    // Pictures of pixels only (Target().pixels).
    virtual void RasterPicture(const Image& image, const ImagePlace& place, const RasterSettings& raster) = 0;
    // Writes the picture; false with the reason.
    virtual bool Finish(std::string* why) = 0;
    virtual bool WriteFailed() const = 0;
    // The drawn pixels (Png and Memory): 0xAARRGGBB premultiplied; empty otherwise.
    virtual Image Pixels() const = 0;
};

// The painters. Each is defined by the library that has what it needs: the
// SVG painter in the renderer's core, the cairo painter in its own, which
// a caller hands to the canvas as its painters (CanvasSetup::painters),
// linked in or loaded from the cairo painter's plugin.
std::unique_ptr<Painter> MakeSvgPainter(const PainterSetup& setup);
std::unique_ptr<Painter> MakeCairoPainter(const PainterSetup& setup, std::string* why);

}  // namespace zrender

#endif  // ZORA_RENDERER_PAINTER_H
