/* SPDX-License-Identifier: MIT */
// canvas.h: the picture of a document, the renderer's device of the
// interpreter.
//
// A Canvas receives the output routine calls of one document (render.cpp
// hands it each call the host kit's callback receives) and passes them to
// the device-context interpreter (interp/interpreter.h), whose drawing
// events it has a Painter (painter.h) draw: the graphics header sizes the
// picture and makes the painter, figures are painted with the state they
// come with, text runs come placed and measured, and image objects are read
// and decoded here when they are placed. The canvas itself draws nothing
// and needs no graphics library; what cannot be drawn faithfully is counted
// by name in Notes().
//
// The painter is the caller's choice: CanvasSetup::painters makes the
// painters of the formats it serves (the cairo painter's plugin does PNG,
// PDF, pixels and SVG of outlines); SVG is written by the SVG painter,
// which needs nothing more.
#ifndef ZORA_RENDERER_CANVAS_H
#define ZORA_RENDERER_CANVAS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blit_record.h"
#include "device.h"
#include "dib.h"
#include "emfplus/mux.h"
#include "interpreter.h"
#include "paint_rules.h"
#include "painter.h"
#include "raster_group.h"
#include "zorez_ora.h"

namespace zrender {

// Makes a painter for the setup's format, or null with the reason.
using PainterFactory = std::unique_ptr<Painter> (*)(const PainterSetup& setup, std::string* why);

struct CanvasSetup {
    Format format = Format::Memory;
    WriteFn write;                 // where Png, Svg and Pdf go
    std::string name;              // the output's name in messages
    double dpi = 0;                // pixels per inch; 0: 96
    double scale = 1;              // multiplies the size
    int width = 0, height = 0;     // fit to these pixels when not 0
    uint32_t background = 0xFFFFFFFF;  // 0xAARRGGBB; alpha 0 leaves it transparent
    int maxSide = 16384;           // bound on the canvas
    int64_t maxPixels = int64_t{1} << 26;
    // Svg only: glyph outlines drawn by the painters' factory (the cairo
    // painter) in place of the SVG painter's <text> elements.
    bool svgOutlines = false;
    // The painters of Png, Pdf, Memory and SVG outlines; null: only SVG can
    // be drawn.
    PainterFactory painters = nullptr;
    // The answer to the module's option 112, its input buffer in KiB (-1:
    // the host kit's, 64).
    int64_t bufferKb = -1;
    // The area shown: the frame, the drawing's bounds, or the bounds when
    // the drawing lies mostly outside the frame. The bounds come from the
    // file's own header (RenderDocument reads it when `file` is not known).
    zinterp::Area area = zinterp::Area::Frame;
    zinterp::FileHeader file;
    // Draw a file's EMF+ records (the GDI records then draw only where EMF+
    // hands them the drawing); false: the GDI records, as the module says.
    bool emfPlus = true;
};

// Reads the packed bitmap announced by SoSpecialRef(ZORA_SPECIAL_REF_BITMAP, base, locator):
// the sub-stream's bytes and the offset of the bits in them; nullopt when
// the data cannot be had.
struct PackedBitmap {
    std::vector<uint8_t> bytes;
    size_t bitsOffset = 0;
};
using BitmapSource = std::function<std::optional<PackedBitmap>(uint32_t base, uint32_t locator)>;
// Reads `length` bytes of the metafile at `offset` (an image pattern brush's
// packed bitmap), cut at the end of the file; empty when there are none.
using FileReader = std::function<std::vector<uint8_t>(uint32_t offset, uint32_t length)>;

// The size in pixels of the picture a canvas with this setup makes of a
// graphics header (SoGraphicsHeader's 48-byte record), without drawing.
void PictureSize(const CanvasSetup& setup, const uint8_t* header48, int* width, int* height);

class Canvas : private zinterp::Device {
public:
    Canvas(CanvasSetup setup, BitmapSource bitmaps, FileReader file);
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Output routine calls, in the kit's uniform form or one routine each.
    int32_t Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes) {
        return plus_ ? plus_->Call(routine, ints, nints, bytes, nbytes) : interp_.Call(routine, ints, nints, bytes, nbytes);
    }
    // Draws the file's EMF+ records among its GDI records (emfplus/mux.h)
    // from the next call on: `read` reads the file, `resume` tells the
    // module's resume offset (the document is read a break at a time).
    void DrawEmfPlus(zemfplus::ReadAt read, zemfplus::ResumeAt resume);
    // The reading ended: the EMF+ records not yet drawn are drawn.
    void FinishEmfPlus() {
        if (plus_) plus_->Finish();
    }
    // What the EMF+ records drew, when they were read.
    std::optional<zemfplus::Summary> EmfPlus() const {
        return plus_ ? std::optional<zemfplus::Summary>(plus_->Result()) : std::nullopt;
    }
    void GraphicsHeader(const uint8_t* header48) { interp_.GraphicsHeader(header48); }
    void Draw(uint32_t code, uint32_t size, const uint8_t* payload) { interp_.Draw(code, size, payload); }
    void Attr(uint32_t code, uint32_t size, const uint8_t* payload) { interp_.Attr(code, size, payload); }
    void EmitChar(uint32_t code) { interp_.EmitChar(code); }
    void EmitSpecial(uint32_t code) { interp_.EmitSpecial(code); }
    void CharAttr(uint32_t code, uint32_t value, uint32_t flag) { interp_.CharAttr(code, value, flag); }
    void FontFace(uint32_t family, const char* face) { interp_.FontFace(family, face); }
    void CharSet(uint32_t id) { interp_.CharSet(id); }
    void Property(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3) { interp_.Property(code, v1, v2, v3); }
    uint32_t MonoPattern(const uint8_t* block40) { return interp_.MonoPattern(block40); }
    uint32_t GradientBegin(const uint8_t* header20) { return interp_.GradientBegin(header20); }
    void ObjectBegin(uint32_t kind, uint32_t index) { interp_.ObjectBegin(kind, index); }
    void ImageInfo(const uint8_t* record1208) { interp_.ImageInfo(record1208); }
    void ImageHeader(const uint8_t* header196) { interp_.ImageHeader(header196); }
    void SpecialRef(uint32_t code, uint32_t base, uint32_t locator) { interp_.SpecialRef(code, base, locator); }
    void PlaceObject(uint32_t index, const uint8_t* placement188) { interp_.PlaceObject(index, placement188); }

    // Writes the picture (Png, Svg, Pdf) through setup.write; false with
    // the reason. WriteFailed tells whether a write did.
    bool Finish(std::string* why);
    bool WriteFailed() const { return painter_ != nullptr && painter_->WriteFailed(); }
    bool Started() const { return painter_ != nullptr; }
    // Why the graphics header made no picture, or "".
    const std::string& SurfaceError() const { return surfaceError_; }
    // Whether that was for want of a painter (its plugin could not be loaded).
    bool NoPainter() const { return noPainter_; }
    // The drawn pixels (Format::Memory and Png): 0xAARRGGBB premultiplied.
    Image Pixels() const;
    // Figures and clip paths brought within the page's margin (confine.h).
    size_t ConfinedFigures() const { return confinedFigures_; }
    // Bitmaps decoded at the size the page shows them (image_fit.h); one
    // placed again alike is decoded once.
    size_t FittedImages() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether the picture shows the file's bounds rather than its frame.
    bool ShowsBounds() const { return (plus_ ? plus_->Gdi() : interp_).PageOf().bounds; }
    const std::map<std::string, int>& Notes() const { return notes_; }
    void Note(const std::string& what) override { ++notes_[what]; }

private:
    // The interpreter's events.
    bool Begin(const zinterp::Page& page, std::string* why) override;
    void Figure(const Path& path, bool fill, bool stroke, const zinterp::DrawState& state) override;
    void Pixel(Pt at, double unit, uint32_t color) override;
    void FloodFill(Pt at, const zinterp::DrawState& state) override;
    void Clip(uint32_t mode, const ClipPath& path) override;
    void Text(const zinterp::PlacedRun& run) override;
    void Picture(const zinterp::PictureRef& picture) override;
    void Embedded(const zinterp::EmbeddedPicture& picture) override;
    // An EMF+ picture decoded (PNG, JPEG, ARGB rows); empty when it cannot be.
    Image DecodeEmbedded(const zinterp::EmbeddedPicture& picture);
    // A texture brush's image, decoded once per image object within the
    // pattern budget; null when it cannot be.
    const Image* PlusTexture(const zinterp::EmbeddedPicture& picture, uint32_t* id);

    // The device context the paint rules resolve, with an image pattern's
    // pixels read and decoded when a fill first needs them.
    GdiStyle GdiOf(const zinterp::DrawState& state);
    struct CachedPattern;
    const CachedPattern* PatternImage(const zinterp::DrawState& state);
    // A bitmap larger than the page shows it, decoded at the size it is
    // shown, only its part on the page (image_fit.h; canvas_fit.cpp): true
    // with the image and its place (an empty image: none of it is on the
    // page), false when it is to be decoded whole.
    bool FitPicture(const zinterp::PictureRef& picture, Image* img, ImagePlace* place);
    Image LoadImage(const zinterp::PictureRef& picture);
    // The bitmap record's raster operation, read from the record's start,
    // and EMR_MASKBLT's mask, decoded (empty without one).
    zinterp::BlitRecord BlitOf(const zinterp::PictureRef& picture, Image* mask);
    // The image drawn as the bitmap record says (canvas_raster.cpp): by its
    // raster operation, or by EMR_MASKBLT's two where its mask chooses each.
    void DrawBlit(Image img, const ImagePlace& place, const zinterp::BlitRecord& blit, const Image& mask,
                  const zinterp::DrawState& state);
    // The image drawn by the raster operation dwRop; `masked`: only its
    // pixels that are not transparent.
    void DrawRaster(Image img, const ImagePlace& place, uint32_t dwRop, bool masked, const zinterp::DrawState& state);
    // Draws the images a vector picture holds to combine (raster_group.h):
    // before anything else is drawn over them.
    void DrawHeldImages();

    CanvasSetup setup_;
    BitmapSource bitmaps_;
    FileReader file_;
    std::unique_ptr<Painter> painter_;
    std::string surfaceError_;
    bool noPainter_ = false;
    int width_ = 0, height_ = 0;
    std::map<std::string, int> notes_;
    // The bitmaps fitted so far (canvas_fit.cpp); the figures and clips
    // confined to the margin.
    struct Fitted;
    std::unique_ptr<Fitted> fitted_;
    size_t confinedFigures_ = 0;
    // Image patterns as the picture needs them: decoded when a fill first
    // needs one (empty when it cannot be), cut to the part the page shows
    // when the tile is larger than the page, within a budget of pixels.
    struct CachedPattern {
        int32_t col = 0, row = 0;  // the tile's column and row at the pattern's origin
        int cols = 0, rows = 0;    // of the tile kept (0: the whole tile)
        int tileWidth = 0, tileHeight = 0;  // of the whole tile
        double startX = 0, startY = 0;      // where the cut tile is laid from, tile pixels past the origin
        Image image;
        uint32_t id = 0;           // for the painters' own forms: one per tile kept
    };
    std::map<uint32_t, CachedPattern> patternCache_;
    size_t patternPixels_ = 0;
    uint32_t nextPatternId_ = 1;
    RasterGroup held_;
    zinterp::Interpreter interp_;  // its events reach the members above
    std::map<uint32_t, std::pair<Image, uint32_t>> textures_;  // by image serial: the pixels, their pattern id
    size_t texturePixels_ = 0;
    std::unique_ptr<zemfplus::Mux> plus_;  // last, as interp_: the GDI and EMF+ records together
};

}  // namespace zrender

#endif  // ZORA_RENDERER_CANVAS_H
