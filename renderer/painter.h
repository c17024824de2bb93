// painter.h: what the canvas hands to the picture it draws on.
//
// The interpreter (interp/interpreter.h) keeps the device context
// (coordinates, pen, brush, colours, modes), collects figures in canvas
// pixels, decodes, places and measures text runs and places images; the
// Canvas (canvas.h) reads the images' pixels. A Painter makes the picture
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
#include "types.h"

namespace zrender {

enum class Format { Png, Svg, Pdf, Memory };

// Receives the bytes of a PNG, SVG or PDF picture as they are written;
// false stops the writing (the picture then fails with a write error).
using WriteFn = std::function<bool(const unsigned char* data, size_t size)>;
// Counts an approximation or something not drawn, by its description.
using NoteFn = std::function<void(const std::string& what)>;

// ---- Figures and the device context ---------------------------------------------
// The interpreter's (interp/types.h): figures in canvas pixels, the pen,
// brush and patterns of the device context.

using zinterp::Affine;
using zinterp::Brush;
using zinterp::ClipPath;
using zinterp::Gradient;
using zinterp::MonoTile;
using zinterp::Path;
using zinterp::PathOp;
using zinterp::Pen;
using zinterp::Pt;

// What a figure is drawn with. The brush's pattern, when it has one, is
// resolved by the canvas: `mono`, `gradient` or `image` is set for brush
// styles 3, 6 and 8 (and left null when the pattern is unknown, which
// draws the brush's colour).
struct Style {
    Pen pen;
    Brush brush;
    uint32_t bkColor = 0xFFFFFF, bkMode = 1, fillMode = 1, rop2 = 13;
    double unit = 1;   // canvas pixels per device pixel (pens and patterns scale by it)
    Pt brushOrigin;    // in canvas pixels, where patterns are laid from
    const MonoTile* mono = nullptr;
    const Gradient* gradient = nullptr;
    Pt gradientFrom, gradientTo;  // the gradient's axis, in canvas pixels
    const Image* image = nullptr;
    uint32_t imageId = 0;  // the same id for the same pattern image, so that a painter may keep its own form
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

// ---- The painter ----------------------------------------------------------------------

struct PainterSetup {
    Format format = Format::Memory;
    WriteFn write;       // where Png, Svg and Pdf go
    std::string name;    // the output's name in messages
    uint32_t background = 0xFFFFFFFF;  // 0xAARRGGBB; alpha 0 leaves it transparent
    NoteFn note;
};

class Painter {
public:
    virtual ~Painter() = default;
    // Makes the picture of width x height pixels and paints the background;
    // false with the reason when it cannot be made.
    virtual bool Begin(int width, int height, std::string* why) = 0;
    // Fills and then strokes the figures, inside the clip.
    virtual void Figure(const Path& path, bool fill, bool stroke, const Style& style) = 0;
    // One device pixel (unit x unit canvas pixels) at the floor of `at`.
    virtual void Pixel(Pt at, double unit, uint32_t color) = 0;
    // Fills the area of the colour found at `at` with the brush's colour.
    virtual void FloodFill(Pt at, const Style& style) = 0;
    // Changes the clip: ZORA_CLIP_OFF, ZORA_CLIP_PATH (the clip becomes
    // `path`), ZORA_CLIP_AND, _OR, _XOR, _DIFF (combines it with `path`).
    virtual void Clip(uint32_t mode, const ClipPath& path) = 0;
    // Draws a text run.
    virtual void Text(const TextRun& run) = 0;
    virtual void Picture(const Image& image, const ImagePlace& place) = 0;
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

// The colour a vector picture draws for a raster operation that combines
// the pen (or brush) with what lies under it, as if the figure lay on the
// bare page: exact on a blank page of a solid colour, the colour itself
// otherwise. `rgb` is 0xRRGGBB; the result too. R2_COPYPEN and the
// operations that ignore the page are not combined.
uint32_t VectorRopColor(uint32_t rop2, uint32_t rgb, uint32_t background, const NoteFn& note);
// The same for a pattern or gradient, which has no one colour to combine:
// the colour (0xRRGGBB) of the operations that ignore the pen (R2_BLACK,
// R2_WHITE, and R2_NOT drawn as black), or nullopt when the pattern is
// drawn as it is. R2_COPYPEN is not asked about.
std::optional<uint32_t> VectorRopOverPattern(uint32_t rop2, const NoteFn& note);

}  // namespace zrender

#endif  // ZORA_RENDERER_PAINTER_H
