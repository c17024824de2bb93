/* SPDX-License-Identifier: MIT */
// cairo_painter.h: the painter that draws with cairo: PNG, PDF, pixels in
// memory, and SVG with glyph outlines. Text is shaped by Pango with
// fontconfig's faces. Its parts: cairo_surface.cpp (the surface, a PDF's
// page in points), cairo_painter.cpp (figures, pens, brushes and their
// patterns, pixels, images), cairo_clip.cpp (clipping), cairo_text.cpp
// (text runs), cairo_far.cpp (figures far beyond the picture).
#ifndef ZORA_RENDERER_CAIRO_PAINTER_H
#define ZORA_RENDERER_CAIRO_PAINTER_H

#include <cairo.h>
#include <pango/pango.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "painter.h"

namespace zrender {

// Figures far beyond the picture (cairo_far.cpp). BoundDashes replaces the
// current path of cr, when k's dashes along it would be far more than the
// picture can show, by its pieces inside cr's clip extents. ApplyPathNear
// makes `path` cr's path, a curve beyond the clip extents by more than
// `margin` (the widest a stroke reaches past its path) as its chord, none
// when margin is negative.
void BoundDashes(cairo_t* cr, const StrokeSettings& k);
void ApplyPathNear(cairo_t* cr, const Path& path, double margin);

class CairoPainter final : public Painter {
public:
    explicit CairoPainter(PainterSetup setup) : setup_(std::move(setup)) {}
    ~CairoPainter() override;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

    bool Begin(int width, int height, std::string* why) override;
    PaintTarget Target() const override { return {!Vector(), setup_.background}; }
    void Figure(const Path& path, const Style& style) override;
    void Pixel(Pt at, double unit, uint32_t color) override;
    void FloodFill(Pt at, const FillSettings& fill) override;
    void Clip(uint32_t mode, const ClipPath& path) override;
    void Text(const TextRun& run) override;
    void Picture(const Image& image, const ImagePlace& place) override;
    void RasterPicture(const Image& image, const ImagePlace& place, const RasterSettings& raster) override;
    bool Finish(std::string* why) override;
    bool WriteFailed() const override { return writeFailed_; }
    Image Pixels() const override;
    // The figures drawn through coverage masks so far.
    size_t DenseFigures() const { return denseFigures_; }

private:
    void Note(const std::string& what) const {
        if (setup_.note) setup_.note(what);
    }
    bool Vector() const { return setup_.format == Format::Svg || setup_.format == Format::Pdf; }

    // Figures (cairo_painter.cpp).
    // ApplyPathNear (cairo_far.cpp).
    static void ApplyPath(cairo_t* cr, const Path& path, double margin = 1);
    bool SetFillSource(cairo_t* cr, const FillSettings& f);
    cairo_pattern_t* PatternSource(const FillSettings& f);  // of a paint other than None and Solid
    static void SetBlend(cairo_t* cr, Blend blend);
    // The line's width, caps and joins, and its dashes when `dashes`.
    static void SetLine(cairo_t* cr, const StrokeSettings& k, bool dashes);
    cairo_pattern_t* HatchPattern(const FillSettings& f) const;
    cairo_pattern_t* MonoPatternSource(const FillSettings& f) const;
    cairo_pattern_t* ImagePatternSource(const FillSettings& f);
    // The surface of an image for vector output, shared by its pixels: a
    // new reference.
    cairo_surface_t* VectorImage(const Image& img);
    // A figure of many edges on pixels, through masks (cairo_dense.cpp);
    // false when cairo draws it directly.
    bool DenseFigure(const Path& path, const Style& style);
    cairo_pattern_t* GradientSource(const FillSettings& f) const;
    // A pattern that repeats the surface in device pixels from the brush origin.
    static cairo_pattern_t* TilePattern(cairo_surface_t* tile, const FillSettings& f);
    cairo_surface_t* ToSurface(const Image& img) const;
    // The image drawn at its place onto `cr`, clipped to its box.
    static void PlaceImage(cairo_t* cr, cairo_surface_t* image, const ImagePlace& at, cairo_filter_t filter);
    // Raster operations (cairo_raster.cpp): the rows [y0, y0 + h) of the
    // image's box from x0, w wide; false when its pixels cannot be had.
    bool RasterBand(cairo_surface_t* image, const ImagePlace& at, const RasterSettings& raster, int x0, int y0, int w,
                    int h);

    // Clipping (cairo_clip.cpp): an intersection of paths, kept as paths so
    // that vector output stays vector, and once a mode other than
    // intersection has been used, a mask of the canvas's size.
    void WithClip(const std::function<void(cairo_t*)>& draw);
    cairo_surface_t* ClipToMask() const;

    // Text (cairo_text.cpp).
    PangoLayout* RunLayout();
    const PangoFontDescription* RunFont(const TextRun& run);
    void ClearFonts();
    // Sets the advances of the first line's glyphs so that each character's
    // glyphs are drawn at xs[character] from the line's start; the first
    // glyph's position (where the line is to be drawn from).
    static double PlaceGlyphs(PangoLayout* layout, const std::vector<size_t>& starts, const std::vector<double>& xs);

    cairo_surface_t* PdfSurface();  // (cairo_surface.cpp)
    static cairo_status_t WriteOut(void* self, const unsigned char* data, unsigned int size);

    PainterSetup setup_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    bool writeFailed_ = false;
    int width_ = 0, height_ = 0;
    double pdfScaleX_ = 1, pdfScaleY_ = 1;  // points per picture pixel

    bool clipOn_ = false;
    std::vector<ClipPath> clipPaths_;
    cairo_surface_t* clipMask_ = nullptr;

    PangoLayout* layout_ = nullptr;  // every run is shaped in this one
    std::map<std::string, PangoFontDescription*> fonts_;  // by face, size and style
    std::map<uint32_t, cairo_surface_t*> patternCache_;   // image pattern brushes by id
    size_t patternPixels_ = 0;                            // the pixels of those surfaces
    size_t denseFigures_ = 0;
    // PDF and SVG outlines: the surfaces of images placed, by their pixels.
    static constexpr size_t kVectorImageBudget = size_t{64} << 20;
    std::map<uint64_t, cairo_surface_t*> vectorImages_;
    size_t vectorImageBytes_ = 0;
};

}  // namespace zrender

#endif  // ZORA_RENDERER_CAIRO_PAINTER_H
